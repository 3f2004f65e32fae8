/*
 * Turns the rooms file beside the open drawing into locked area shapes on the canvas and keeps
 * their adjusted offset. Reading the file publishes the sorted room names, picks an outline per
 * room, converts its points to canvas coordinates and adds a coloured shape. The saved distances
 * are then applied to the imported shapes as a whole. A later drag moves the same shapes and adds
 * its distance to the saved totals. The canvas is asked for anew at each use, and without one
 * nothing is drawn or moved.
 */
#include "workspace/rooms/QVRoomsOverlay.h"

#include <QFileInfo>
#include <QSet>
#include <cmath>

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "workspace/QVPdfContainerState.h"
#include "context/QVSettings.h"
#include "document/QVShapeLayer.h"
#include "platform/Layer.h"
#include "workspace/QVPdfObjectsView.h"
#include "workspace/rooms/QVXmlReader.h"

namespace {

QString openDrawing() {
  const QVFolderInfo* f = QVHelper::instance()->currentfolderInfo();
  return f ? f->currentPdfPathFile() : QString();
}

// Takes components from 0 to 255 as doubles, so that halves such as 127.5 can be given.
QColor rgb(double r, double g, double b) { return QColor::fromRgbF(float(r / 255), float(g / 255), float(b / 255)); }

}  // namespace

// settings_ is built from drawing_, so drawing_ has to be declared before it in the class. An
// empty path source falls back to the helper's current drawing.
QVRoomsOverlay::QVRoomsOverlay(CanvasSource canvas, QVXmlPolygonsSettings::DrawingPath currentDrawing)
    : canvas_(std::move(canvas)),
      drawing_(currentDrawing ? std::move(currentDrawing) : QVXmlPolygonsSettings::DrawingPath(openDrawing)),
      settings_(drawing_) {}

// Replaces the last suffix: "a.b.pdf" gives "a.b.xml". The extra 1 removes the dot, and a path
// without a suffix just gets ".xml" added.
QString QVRoomsOverlay::getPolygonXmlFile(const QString& drawingPath) {
  if (drawingPath.isEmpty()) return QString();
  const QFileInfo info(drawingPath);
  QString base = drawingPath;
  if (!info.suffix().isEmpty()) base.chop(info.suffix().size() + 1);
  return base + QStringLiteral(".xml");
}

// Checks the disk on each call; a directory of that name does not count.
bool QVRoomsOverlay::hasRoomsFile() const {
  const QString file = getPolygonXmlFile(drawing_());
  return !file.isEmpty() && QFileInfo(file).isFile();
}

Layer* QVRoomsOverlay::canvasLayer() const {
  QVPdfObjectsView* c = canvas_ ? canvas_() : nullptr;
  return c ? c->layer() : nullptr;
}

QColor QVRoomsOverlay::getColor(const QStringList& roomNames, const QString& roomName) {
  static const QColor table[] = {
      rgb(0, 255, 255),    rgb(255, 0, 255),    rgb(255, 127.5, 0), rgb(127.5, 0, 127.5), rgb(221, 160, 221),
      rgb(30, 144, 255),   rgb(153, 50, 204),   rgb(0, 255, 0),     rgb(178, 34, 34),     rgb(188, 143, 143),
      rgb(65, 105, 225),   rgb(124, 252, 0),    rgb(250, 128, 114), rgb(0, 0, 255),       rgb(255, 127.5, 0),
      rgb(0, 0, 0),        rgb(127.5, 0, 127.5), rgb(0, 255, 255),  rgb(85, 85, 85),      rgb(0, 0, 0),
      rgb(0, 0, 255),
  };
  // The colour follows the name's position in the list, so callers must pass the same sorted list
  // to get matching colours. The table has 21 entries; a 22nd name, or one not in the list, gets
  // the orange also found at index 2.
  const qsizetype i = roomNames.indexOf(roomName);
  if (i < 0 || i >= qsizetype(std::size(table))) return rgb(255, 127.5, 0);
  return table[i];
}

std::optional<QPointF> QVRoomsOverlay::getScaledPoint(QPointF p, double s, double h) {
  // The scale divides: a scale that is no positive number draws nothing.
  if (!std::isfinite(s) || !(s > 0)) return std::nullopt;
  // Flips the y axis and divides by the scale: (100, 200) with scale 2 and height 1000 gives (50,
  // 400). A result that is not finite as a float is refused.
  const float x = float(p.x() / s), y = float((h - p.y()) / s);
  if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  return QPointF(x, y);
}

std::optional<QPointF> QVRoomsOverlay::getScaledPoint(QPointF point) const {
  const QVPdfContainerState* st = QVPdfContainerState::instance();
  QVPdfObjectsView* c = canvas_ ? canvas_() : nullptr;
  if (!st || !c) return std::nullopt;
  return getScaledPoint(point, st->userDrawingScale(), c->frame().height());
}

// The shape is marked, styled and hidden if need be before it joins the canvas. polygon->color
// must be set by then, since the fill is taken from it. Returns null without a canvas or a
// polygon.
std::shared_ptr<QVShapeLayer> QVRoomsOverlay::addXmlPolygonShape(const Path& path,
                                                                 const std::shared_ptr<QVPolygon>& polygon) {
  Layer* canvas = canvasLayer();
  if (!canvas || !polygon) return nullptr;
  const QVSettings* s = QVHelper::instance()->settings();
  const QRectF box = path.boundingBox();
  QVPdfObjectsView* view = canvas_();  // there: it gave the canvas layer
  auto shape = QVShapeLayer::initWithPath(view->objects(), path, SHAPE_TYPE_AREA, box.center(), true);
  // This mark is how movePolygons tells imported areas from other shapes.
  shape->setIsPlacedFromXml(true);
  shape->setIsLocked(true);
  shape->setPolygonInfoFromXml(polygon);
  shape->updateOtherInfoWithLineWidth(s ? s->areaShapeWidthDefault() : 1.0, QColor(0, 0, 255));
  shape->updateAreaFillColor(polygon->color, s ? s->viewRotation() : 0.0, true);
  // The settings' rooms switch applies to areas drawn while it is off too.
  if (s && !s->isShowXmlPolygons()) shape->setHidden(true);
  canvas->addSublayer(shape);
  return shape;
}

void QVRoomsOverlay::addPolygonsFromXml() {
  if (!hasRoomsFile()) return;
  addPolygons(QVXmlReader::initWithValues().readXmlInfo(getPolygonXmlFile(drawing_())));
}

// The names are gathered from all the rooms first, even those without a usable outline, because a
// colour depends on the complete sorted list. Expects a canvas without earlier imported areas, as
// the saved offset at the end would shift those again.
void QVRoomsOverlay::addPolygons(const QVPolygonGroups& rooms) {
  QStringList names;
  QSet<QString> seen;
  for (const auto& room : rooms.groups)
    if (!seen.contains(room->roomName)) {
      seen.insert(room->roomName);
      names << room->roomName;
    }
  QVHelper* h = QVHelper::instance();
  h->setUniqueRoomNamesArray(QVHelper::getSortedArrayOfStrings(names, true));
  const QStringList& sorted = h->uniqueRoomNamesArray();

  for (const auto& room : rooms.groups) {
    std::shared_ptr<QVPolygon> outline;
    // The first polygon of class "NTA" serves as the outline; a room without one is not drawn but
    // keeps its name in the list.
    for (const auto& p : room->polygons)
      if (p->areaInfo->areaClass == QLatin1String("NTA")) {
        outline = p;
        break;
      }
    if (!outline || outline->pointsArray.empty()) continue;
    Path path;
    bool ok = true;
    for (size_t i = 0; i < outline->pointsArray.size() && ok; ++i) {
      // One point that cannot be converted drops the whole outline, rather than drawing a
      // distorted one.
      const std::optional<QPointF> q = getScaledPoint(outline->pointsArray[i]);
      if (!q) ok = false;
      else if (i == 0) path.moveTo(*q);
      else path.lineTo(*q);
    }
    if (!ok) continue;
    if (outline->pointsArray.size() > 1) path.close();
    outline->color = getColor(sorted, room->roomName);
    addXmlPolygonShape(path, outline);
  }

  settings_.initializeSettingsFromPlist();
  const float dx = settings_.xDistance(), dy = settings_.yDistance();
  if (dx != 0 || dy != 0) movePolygons(dx, dy);
}

// Shifts relative to the present position and saves nothing; the callers keep the totals.
void QVRoomsOverlay::movePolygons(float xDistance, float yDistance) {
  Layer* canvas = canvasLayer();
  if (!canvas) return;
  const QPointF d(xDistance, yDistance);
  for (const std::shared_ptr<Layer>& l : canvas->sublayers())
    if (auto* shape = dynamic_cast<QVShapeLayer*>(l.get()); shape && shape->isPlacedFromXml())
      shape->setPosition(shape->position() + d);
}

// Meant for the end of a drag: the full distance from the first point is applied, so a second call
// with the same first point would add it again. With 5 saved, a drag from x = 100 to 112 moves the
// areas by 12 and saves 17.
void QVRoomsOverlay::adjustXmlPolygonsPositions(QPointF endPoint) {
  QVPdfObjectsView* c = canvas_ ? canvas_() : nullptr;
  if (!c) return;
  const QPointF first = c->firstPointForPolygonsMovement();
  const float dx = float(endPoint.x() - first.x()), dy = float(endPoint.y() - first.y());
  // Stops before anything moves, so a bad coordinate cannot reach the saved totals.
  if (!std::isfinite(dx) || !std::isfinite(dy)) return;
  movePolygons(dx, dy);
  settings_.setXDistance(settings_.xDistance() + dx);
  settings_.setYDistance(settings_.yDistance() + dy);
  settings_.saveSettingsToPlist();
}
