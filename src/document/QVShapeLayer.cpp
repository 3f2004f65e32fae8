/*
 * Keeps a drawn shape as a layer with a path, a placement and, for rulers and areas, a text label,
 * and carries it to and from its stored record. Loading has two steps: readRecord turns a map into
 * plain values, then initWithRecord builds the layer and places it according to its kind.
 * getDictionary goes the other way and reuses its last results while their inputs stay the same.
 * Rulers and lines are placed by startPoint_ and endPoint_; normal, mark and area shapes by
 * position, scale and rotation. The stroke colour must be set before an area label is made,
 * because the label copies it.
 */
#include "document/QVShapeLayer.h"

#include "document/QVObjectsContext.h"
#include "document/QVRecordValues.h"
#include "document/QVSubSymbolsLayer.h"
#include "document/QVShapePath.h"
#include "platform/NumberText.h"
#include "platform/Plist.h"

#include <QtEndian>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Stored points keep single precision, so dividing by the scale on reading
// and multiplying on writing gives back the same text.
QString storedPointText(QPointF p) {
  return '{' + num::shortest(float(p.x())) + ", " + num::shortest(float(p.y())) + '}';
}

QColor colorOfText(const QString& text) {
  const num::Rgba c = num::parseColor(text);
  return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a));
}

QString textOfColor(const QColor& color) {
  // An invalid colour is written as transparent, so the record still holds a colour text.
  const QColor c = color.isValid() ? color.toRgb() : QColor(Qt::transparent);
  return num::colorText(c.redF(), c.greenF(), c.blueF(), c.alphaF());
}

QColor withAlpha(const QColor& c, double a) {
  QColor r = c.toRgb();
  r.setAlphaF(float(a));
  return r;
}

qint32 toInt32(qint64 v) {
  // Clamps instead of wrapping: a stored 3000000000 becomes 2147483647, not a negative number.
  return qint32(std::clamp<qint64>(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

// Gives the number of points each stored element type carries: move and line one, quadratic curve
// two, cubic curve three, close none. The result -1 marks a type getShapePath skips. The numbers
// must agree with Path::Element::type, which getShapeData writes as it is.
int pointsOfType(qint64 type) {
  switch (type) {
    case 0:
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 4: return 0;
    default: return -1;
  }
}

}  // namespace

QVShapeLayer::QVShapeLayer(QVObjectsContext& objects) : QVAnnotationLayer(objects) {
  setName(getShapeName());
  setLineCap(Qt::RoundCap);
  // The fill stays transparent until updateAreaFillColor tints an area, so other kinds show just
  // their stroke unless a fill is set from outside.
  setFillColor(QColor(Qt::transparent));
  setOpacity(0.8);
  setLineWidth(lineWidthUserDefined_);
  getAllActionsToDisable();
}

std::shared_ptr<QVShapeLayer> QVShapeLayer::initWithValues(QVObjectsContext& objects) {
  return std::make_shared<QVShapeLayer>(objects);
}

double QVShapeLayer::minimumSide(const QVObjectsContext& objects) {
  return objects.isIPhone() ? 10.0 : 50.0 / 3.0;
}

std::shared_ptr<QVShapeLayer> QVShapeLayer::initWithPath(QVObjectsContext& objects, const Path& path,
                                                         int shapeType, QPointF position,
                                                         bool isSetPositionFromBounds) {
  auto l = initWithValues(objects);
  l->shapeType_ = shapeType;
  QRectF box = path.boundingBox();
  l->setBounds(box);
  l->setPath(path);
  l->setPosition(position);
  // A ruler keeps the exact box of its path. The minimum side below is for the other kinds.
  if (shapeType == SHAPE_TYPE_RULER) return l;
  // A thin shape gets a box it can be tapped in; only one side is raised.
  const double m = minimumSide(objects);
  // Raising a side keeps the left or top edge, so the centre moves: with a minimum of 10, a box 4
  // wide starting at x = 0 has its centre go from 2 to 5. The line case of initWithRecord makes up
  // for this shift. If both sides are too small, the width is the one raised.
  if (box.width() < m) box.setWidth(m);
  else if (box.height() < m) box.setHeight(m);
  l->setBounds(box);
  if (isSetPositionFromBounds) l->setPosition(box.center());
  return l;
}

void QVShapeLayer::updateOtherInfoWithLineWidth(double lineWidth, const QColor& color) {
  // This is the width before any correction for scale. highlight and unhighlight compute the
  // layer's line width from it, so it must not take over a corrected value.
  lineWidthUserDefined_ = float(lineWidth);
  setLineWidth(lineWidthUserDefined_);
  setStrokeColor(color);
}

// The old label leaves the layer tree before the new one enters, so the shape never shows two. A
// null label just removes the current one.
void QVShapeLayer::setLabel(std::shared_ptr<QVRulerTextLayer> label) {
  if (rulerTextLayer_) rulerTextLayer_->removeFromSuperlayer();
  rulerTextLayer_ = std::move(label);
  if (rulerTextLayer_) addSublayer(rulerTextLayer_);
}

// The area is in square canvas units, and the position is in the shape's own coordinates because
// the label becomes its sublayer.
void QVShapeLayer::addAreaTextAtPosition(QPointF position, double area) {
  auto label = QVRulerTextLayer::initWithAreaTextPosition(objects(), position, area);
  label->setTextColor(strokeColor());
  setLabel(std::move(label));
}

void QVShapeLayer::updateAreaFillColor(const QColor& color) {
  // The colour's own alpha is replaced by 0.3, so what lies under an area shows through its fill.
  if (shapeType_ == SHAPE_TYPE_AREA) setFillColor(withAlpha(color, 0.3));
}

void QVShapeLayer::updateAreaFillColor(const QColor& color, double rotation, bool isHidden) {
  if (shapeType_ != SHAPE_TYPE_AREA) return;
  updateAreaFillColor(color);
  if (rulerTextLayer_) {
    // Replaces the label's whole transform, so the rotation is absolute and repeated calls do not
    // add up.
    QTransform t;
    t.rotateRadians(rotation);
    rulerTextLayer_->setAffineTransform(t);
    rulerTextLayer_->setHidden(isHidden);
  }
}

// Makes a new label from the sketch's end points, so the sketch keeps its own. The sketch must
// have a label, since it is read without a check.
void QVShapeLayer::addRulerTextWithShapePath(const QVShapePath& shapePath) {
  const auto& sketchLabel = shapePath.rulerTextLayer();
  auto label = sketchLabel->isUserDefinedLength()
                   ? QVRulerTextLayer::initWithStartEndPointsForTextUnderline(
                         objects(), shapePath.startPoint(), shapePath.endPoint(),
                         sketchLabel->userDefinedLength())
                   : QVRulerTextLayer::initWithStartEndPoints(objects(), shapePath.startPoint(),
                                                              shapePath.endPoint());
  // The stroke colour replaces the orange that a typed label starts with.
  label->setTextColor(strokeColor());
  // A label made from a typed length has not measured anything and would hold 0, so the sketch's
  // value is copied. The typed number is copied too, so that a measured label keeps it.
  label->setActualValue(sketchLabel->actualValue());
  label->setUserDefinedLength(sketchLabel->userDefinedLength());
  setLabel(std::move(label));
}

void QVShapeLayer::addRulerTextAtStartPoint(QPointF s, QPointF e, bool isUserDefinedLength, qint32 length) {
  startPoint_ = s;
  endPoint_ = e;
  // The path is built from the end points, so they are set first. For kinds other than rulers this
  // call does nothing, and just the position and the label change.
  updateRulerPath();
  setPosition(objgeom::getMidPoint(s, e));
  setLabel(isUserDefinedLength
               ? QVRulerTextLayer::initWithStartEndPointsForTextUnderline(objects(), s, e, length)
               : QVRulerTextLayer::initWithStartEndPoints(objects(), s, e));
}

void QVShapeLayer::updateShapeScale(double factor) {
  // The factor multiplies the present scale, whereas updateShapeScaleTo sets it outright.
  scaleBy(factor);
  if (shapeType_ == SHAPE_TYPE_AREA) updateAreaText();
}

void QVShapeLayer::updateShapeScaleTo(double scale) {
  // The rotation is read before the transform is replaced and then added back. Without this,
  // setting a scale would turn the shape back to zero degrees.
  const double r = transformRotation();
  setAffineTransform(QTransform::fromScale(scale, scale));
  rotateBy(r);
}

void QVShapeLayer::updateShapeRotation(double angle) { rotateBy(angle); }

void QVShapeLayer::updateRulerPathAndText() {
  updateRulerPath();
  updateRulerText();
}

void QVShapeLayer::updateRulerPath() {
  if (shapeType_ != SHAPE_TYPE_RULER) return;
  // Built on its own, so a sketch on display stays as it is.
  const Path p = QVShapePath::rulerPathForPerpLines(objects(), startPoint_, endPoint_);
  // The bounds follow the new path at once, so box and path agree. The position is not touched;
  // addRulerTextAtStartPoint sets it to the midpoint.
  setPath(p);
  setBounds(p.boundingBox());
}

void QVShapeLayer::updateRulerText() {
  if (shapeType_ == SHAPE_TYPE_RULER && rulerTextLayer_)
    rulerTextLayer_->updateContentScaleAndOthers(startPoint_, endPoint_);
}

void QVShapeLayer::updateAreaText() {
  // Refits the label's size and bounds to the zoom. The area value and its text stay as they are.
  if (shapeType_ == SHAPE_TYPE_AREA && rulerTextLayer_) rulerTextLayer_->updateContentScaleAndOthers();
}

// These kinds can carry a scale in their transform, which would also thicken or thin the stroke.
// highlight and unhighlight divide the width by the scale for them.
bool QVShapeLayer::widthFollowsScale() const {
  return shapeType_ == SHAPE_TYPE_NORMAL || shapeType_ == SHAPE_TYPE_MARK || shapeType_ == SHAPE_TYPE_AREA;
}

void QVShapeLayer::highlight() {
  const double s = getScale();
  // With a user width of 3 and a scale of 2, the layer gets 3, which the transform shows as 6,
  // double the normal stroke. The check on s avoids a division by zero.
  if (widthFollowsScale() && s > 0) setLineWidth(lineWidthUserDefined_ / s * 2);
  setDepth(0.9);
  QVSubSymbolsLayer* overlay = objects().subSymbolsLayer();
  if (!overlay) return;
  // A shape placed from XML offers the way to its form in place of the usual controls, so the
  // method ends here.
  if (isPlacedFromXml_) {
    overlay->showGoToFormAtPosition(position());
    return;
  }
  overlay->showAtPosition(position(), isLocked(), SELECTED_OBJECT_SHAPE, shapeType_);
  // Rulers and lines are edited by their end points, so they also get circles there.
  if (shapeType_ == SHAPE_TYPE_RULER || shapeType_ == SHAPE_TYPE_LINE)
    overlay->showCirclesWithLockDelete(isLocked(), startPoint_, endPoint_, superlayer());
}

void QVShapeLayer::unhighlight() {
  const double s = getScale();
  // Undoes the doubling from highlight: a user width of 3 at scale 2 gives 1.5, shown as 3.
  if (widthFollowsScale() && s > 0) setLineWidth(lineWidthUserDefined_ / s);
  setDepth(0.1);
  if (QVSubSymbolsLayer* overlay = objects().subSymbolsLayer()) {
    overlay->hide();
    if (isPlacedFromXml_) overlay->hideGotoFormImage();
  }
}

void QVShapeLayer::updateObjectRotation(double angle) {
  // Rulers and lines take their direction from their end points, so a rotation of the layer would
  // pull the drawing away from them.
  if (shapeType_ != SHAPE_TYPE_RULER && shapeType_ != SHAPE_TYPE_LINE) updateShapeRotation(angle);
}

void QVShapeLayer::updateObjectScale(double factor) {
  // Areas are left out as well: scaling one would change its drawn size but not the value in its
  // label.
  if (shapeType_ == SHAPE_TYPE_NORMAL || shapeType_ == SHAPE_TYPE_MARK) updateShapeScale(factor);
}

void QVShapeLayer::updateForZoom() {
  // A ruler's path is built again from its end points, while an area just has its label refitted.
  if (shapeType_ == SHAPE_TYPE_RULER) updateRulerPathAndText();
  else if (shapeType_ == SHAPE_TYPE_AREA) updateAreaText();
}

// Records ------------------------------------------------------------------

double QVShapeLayer::getMovedValue(const QVObjectsContext& objects, double value) {
  // Converts a length in the writing device's canvas units to this canvas: with a ratio of 2, a
  // stored 3 becomes 6.
  return value * objects.storedToCanvasRatio();
}

QVariantList QVShapeLayer::getShapeData(const Path& path) {
  QVariantList data;
  data.reserve(qsizetype(path.elements().size()) + 1);
  data.append(true);  // every element of our paths has a storable type
  for (const Path::Element& e : path.elements()) {
    // Each point takes 8 bytes, x then y as little-endian floats, so a cubic curve fills 24 and a
    // close element none. getShapePath relies on this layout and on the path starting at index 1.
    QByteArray points(e.pointCount() * 8, '\0');
    char* out = points.data();
    for (int i = 0; i < e.pointCount(); ++i) {
      qToLittleEndian(float(e.points[size_t(i)].x()), out + i * 8);
      qToLittleEndian(float(e.points[size_t(i)].y()), out + i * 8 + 4);
    }
    QVariantMap element;
    element.insert(QStringLiteral("type"), qint64(e.type));
    element.insert(QStringLiteral("points"), points);
    data.append(element);
  }
  return data;
}

namespace {
// One element of "ShapeData": its "points" and "type", read in one pass.
bool readElement(const QVariant& v, const QByteArray*& points, std::optional<qint64>& type) {
  // The result points into v, so v must outlive the use of points. A missing key leaves points
  // null or type empty, and a value that is not a dictionary returns false.
  const QVariantMap* element = plist::dictValue(&v);
  if (!element) return false;
  points = nullptr;
  type.reset();
  for (auto it = element->cbegin(); it != element->cend(); ++it) {
    const QString& key = it.key();
    if (key == QLatin1StringView("points"))
      points = plist::dataValue(&it.value());
    else if (key == QLatin1StringView("type"))
      type = plist::integerValue(&it.value());
  }
  return true;
}
}  // namespace

std::optional<Path> QVShapeLayer::getShapePath(const QVObjectsContext& objects,
                                               const QVariantList& shapeData) {
  const double ratio = getMovedValue(objects, 1.0);
  Path path;
  // The first entry is not an element, hence one less. The lower limit of zero covers an empty
  // list.
  path.reserve(size_t(std::max<qsizetype>(0, shapeData.size() - 1)));
  for (qsizetype i = 1; i < shapeData.size(); ++i) {
    const QByteArray* bytes = nullptr;
    std::optional<qint64> type;
    if (!readElement(shapeData[i], bytes, type)) continue;
    const int n = type ? pointsOfType(*type) : -1;
    if (n < 0) continue;  // not a path element we know
    // Unknown elements are skipped, but a known one with too few bytes fails the whole path, as
    // does a coordinate that is not finite. A quadratic curve needs 16 bytes; extra bytes are
    // ignored.
    if ((bytes ? bytes->size() : 0) < n * 8) return std::nullopt;
    std::array<QPointF, 3> pts{};
    for (int k = 0; k < n; ++k) {
      const float x = qFromLittleEndian<float>(bytes->constData() + k * 8);
      const float y = qFromLittleEndian<float>(bytes->constData() + k * 8 + 4);
      if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
      pts[size_t(k)] = QPointF(double(x) * ratio, double(y) * ratio);
    }
    switch (*type) {
      case 0: path.moveTo(pts[0]); break;
      case 1: path.lineTo(pts[0]); break;
      case 2: path.quadTo(pts[0], pts[1]); break;
      case 3: path.cubicTo(pts[0], pts[1], pts[2]); break;
      case 4: path.close(); break;
    }
  }
  return path;
}

QVariantMap QVShapeLayer::getDictionary() const {
  const QPointF position = getPositionToScale1();
  const QColor color = strokeColor();
  // Scale and angle are narrowed to single precision, the same precision readRecord reads them
  // with, so saving a loaded shape does not change them.
  const double scale = double(float(getScale()));
  const double angle = double(float(getRotation()));
  const bool locked = isLocked();
  const QString version = objgeom::plistVersion();
  // The ruler or area label's values, where the kind stores them.
  const QVRulerTextLayer* label =
      rulerTextLayer_ && (shapeType_ == SHAPE_TYPE_RULER || shapeType_ == SHAPE_TYPE_AREA) ? rulerTextLayer_.get()
                                                                                         : nullptr;
  // Without a label these values fall back to zero or false, and their keys are not written.
  const qint64 userLength = label ? qint64(label->userDefinedLength()) : 0;
  const bool isUserLength = label && label->isUserDefinedLength();
  const double actualValue = label ? label->actualValue() : 0.0;
  const QPointF textPosition = label ? label->position() : QPointF();
  const bool isTextHidden = label && label->isHidden();
  const double textAngle = label ? double(float(label->getRotation())) : 0.0;

  // The path as it is stored, on its own: a moved or recoloured shape keeps
  // its stored path.
  RecordInputs pathInputs;
  // Element count, types and single-precision points identify the path, at the precision in which
  // getShapeData writes it.
  pathInputs << qint64(path().elements().size());
  for (const Path::Element& e : path().elements()) {
    pathInputs << int(e.type);
    for (int i = 0; i < e.pointCount(); ++i)
      pathInputs << float(e.points[size_t(i)].x()) << float(e.points[size_t(i)].y());
  }
  const QVariantList shapeData = storedShapeData_.get(pathInputs, [this] { return getShapeData(path()); });

  RecordInputs inputs;
  // Each value that can change the record must be among these inputs. A new key whose value is
  // left out here would keep its old content in the record while the other inputs stay equal.
  inputs << shapeId_ << position << pathInputs << color.isValid() << int(color.spec()) << color.rgba64().red() << color.rgba64().green()
         << color.rgba64().blue() << color.rgba64().alpha() << scale << angle << locked << qint64(shapeType_)
         << startPoint_ << endPoint_ << lineWidthUserDefined_ << version << (label != nullptr) << userLength
         << isUserLength << actualValue << textPosition << isTextHidden << textAngle;

  return storedRecord_.get(inputs, [&] {
    // Keys in their sorted order, each put at the end.
    QVariantMap d;
    // The end position is a hint to QMap. A key put out of order still lands in its place, but the
    // insertion costs more.
    auto put = [&d](const QString& key, const QVariant& value) { d.insert(d.cend(), key, value); };
    const bool ruler = label && shapeType_ == SHAPE_TYPE_RULER, area = label && shapeType_ == SHAPE_TYPE_AREA;
    // Rulers store this value too, but readRecord takes it for areas alone, since a ruler's length
    // follows from its end points.
    if (ruler || area) put(QStringLiteral("ActualValue"), actualValue);
    put(QStringLiteral("Angle"), angle);
    put(QStringLiteral("Color"), textOfColor(color));
    put(QStringLiteral("IsLocked"), locked);
    if (area) put(QStringLiteral("IsTextHidden"), isTextHidden);
    if (ruler) put(QStringLiteral("IsUserDefinedRulerLength"), isUserLength);
    put(QStringLiteral("LineWidthUserDefined"), double(lineWidthUserDefined_));
    put(QStringLiteral("Position"), storedPointText(position));
    put(QStringLiteral("RulerEndPoint"), num::pointText(endPoint_));
    put(QStringLiteral("RulerStartPoint"), num::pointText(startPoint_));
    put(QStringLiteral("Scale"), scale);
    put(QStringLiteral("ShapeData"), shapeData);
    put(QStringLiteral("ShapeId"), shapeId_);
    put(QStringLiteral("ShapeType"), qint64(shapeType_));
    if (area) {
      put(QStringLiteral("TextAngle"), textAngle);
      put(QStringLiteral("TextPosition"), storedPointText(textPosition));
    }
    if (ruler) put(QStringLiteral("UserDefinedRulerLength"), userLength);
    put(QStringLiteral("VersionInfo"), version);
    return d;
  });
}

namespace {
// The keys a shape record is read by, in sorted order.
enum ShapeKey : size_t {
  // These values index kShapeKeyNames, so a new key must go into both lists at the same sorted
  // place.
  kActualValue,
  kAngle,
  kColor,
  kIsLocked,
  kIsTextHidden,
  kIsUserDefinedRulerLength,
  kLineWidthUserDefined,
  kPosition,
  kRulerEndPoint,
  kRulerLength,
  kRulerStartPoint,
  kScale,
  kShapeData,
  kShapeId,
  kShapeType,
  kTextAngle,
  kUserDefinedRulerLength,
  // Comes last to give the number of keys, which sizes the name table and the field lookup.
  kShapeKeys
};
constexpr std::array<QStringView, kShapeKeys> kShapeKeyNames{u"ActualValue",
                                                             u"Angle",
                                                             u"Color",
                                                             u"IsLocked",
                                                             u"IsTextHidden",
                                                             u"IsUserDefinedRulerLength",
                                                             u"LineWidthUserDefined",
                                                             u"Position",
                                                             u"RulerEndPoint",
                                                             u"RulerLength",
                                                             u"RulerStartPoint",
                                                             u"Scale",
                                                             u"ShapeData",
                                                             u"ShapeId",
                                                             u"ShapeType",
                                                             u"TextAngle",
                                                             u"UserDefinedRulerLength"};

// A point stored in the writing device's canvas units, in this canvas's.
QPointF canvasPoint(const QVObjectsContext& objects, const QVariant* v, QStringView key) {
  const QPointF p = records::point(v, key);
  const double ratio = objects.storedToCanvasRatio();
  const auto x = records::scaledFloat(p.x(), ratio), y = records::scaledFloat(p.y(), ratio);
  // If one coordinate does not fit a float after scaling, the whole point becomes (0, 0), so a
  // half-read point cannot occur.
  if (!x || !y) {
    records::logOnce(QStringLiteral("point \"%1\" beyond single precision read as missing").arg(key));
    return QPointF();
  }
  return QPointF(*x, *y);
}
}  // namespace

std::shared_ptr<QVShapeLayer> QVShapeLayer::initWithDictionary(QVObjectsContext& objects,
                                                               const QVariantMap& d) {
  auto r = readRecord(objects, d);
  return r ? initWithRecord(objects, *r) : nullptr;
}

std::optional<QVShapeLayer::Record> QVShapeLayer::readRecord(const QVObjectsContext& objects,
                                                             const QVariantMap& d) {
  // Just values are collected here and no layer is made, so a failed record leaves nothing to
  // undo.
  const records::Fields<kShapeKeys> f(d, kShapeKeyNames);
  Record r;
  if (f[kShapeData] && plist::kindOf(*f[kShapeData]) == plist::Kind::Array) {
    // Read in place when it is a plain list (as every file gives it).
    const QVariantList* data = plist::arrayValue(f[kShapeData]);
    auto path = getShapePath(objects, data ? *data : f[kShapeData]->toList());
    // A damaged path is the one thing that rejects the record. A missing path is accepted and
    // leaves the shape with an empty one.
    if (!path) return std::nullopt;
    r.path = std::move(*path);
  }
  // The position stays in stored units here; initWithRecord converts it with
  // getPositionToPdfScale.
  r.position = records::point(f[kPosition], kShapeKeyNames[kPosition]);
  r.type = toInt32(plist::integerValue(f[kShapeType]).value_or(0));
  r.shapeId = plist::stringValue(f[kShapeId]);
  r.color = colorOfText(plist::stringValue(f[kColor]));
  r.lineWidth = records::realFloat(f[kLineWidthUserDefined], kShapeKeyNames[kLineWidthUserDefined], 0.0);
  // A negative width becomes 1, while a missing one stays 0.
  if (r.lineWidth < 0) r.lineWidth = 1.0;
  r.isLocked = plist::booleanValue(f[kIsLocked]);
  // Canvas lengths of the writing device, like the path.
  r.startPoint = canvasPoint(objects, f[kRulerStartPoint], kShapeKeyNames[kRulerStartPoint]);
  r.endPoint = canvasPoint(objects, f[kRulerEndPoint], kShapeKeyNames[kRulerEndPoint]);
  r.angle = records::realFloat(f[kAngle], kShapeKeyNames[kAngle], 0.0);
  // A missing or unusable scale would collapse the shape to nothing.
  r.scale = records::realFloat(f[kScale], kShapeKeyNames[kScale], 1.0);
  if (r.scale == 0) r.scale = 1.0;
  // Label values are read just for the kind that uses them, so other kinds keep the defaults of
  // Record.
  if (r.type == SHAPE_TYPE_RULER) {
    r.isUserDefinedLength = plist::booleanValue(f[kIsUserDefinedRulerLength]);
    r.userDefinedLength = toInt32(plist::integerValue(f[kUserDefinedRulerLength]).value_or(0));
  } else if (r.type == SHAPE_TYPE_AREA) {
    r.actualValue = records::realDouble(f[kActualValue], 0.0);
    r.rulerLength = records::realDouble(f[kRulerLength], 0.0);
    r.textAngle = records::realFloat(f[kTextAngle], kShapeKeyNames[kTextAngle], 0.0);
    r.isTextHidden = plist::booleanValue(f[kIsTextHidden]);
  }
  return r;
}

std::shared_ptr<QVShapeLayer> QVShapeLayer::initWithRecord(QVObjectsContext& objects, const Record& r) {
  const int t = r.type;
  // Position and box are provisional for rulers and lines, whose cases below place them again from
  // their end points.
  auto l = initWithPath(objects, r.path, t, getPositionToPdfScale(objects, r.position), false);
  l->pathRef_ = r.path;
  l->shapeId_ = r.shapeId;
  // A record without an id gets a new one, so the shape can still be told apart from others.
  if (l->shapeId_.isEmpty()) l->shapeId_ = objgeom::uniqueId();
  // Must come before the switch: the area label takes its colour from the stroke set here.
  l->updateOtherInfoWithLineWidth(r.lineWidth, r.color);
  l->setIsLocked(r.isLocked);
  l->startPoint_ = r.startPoint;
  l->endPoint_ = r.endPoint;

  switch (t) {
    case SHAPE_TYPE_RULER:
      l->addRulerTextAtStartPoint(l->startPoint_, l->endPoint_, r.isUserDefinedLength, r.userDefinedLength);
      // A typed label was just made in orange, so the stored colour is applied afterwards.
      l->rulerTextLayer_->updateColor(r.color);
      break;
    case SHAPE_TYPE_LINE: {
      // The box of a thin line was raised on one side at creation; the line
      // keeps lying on its end points when the position takes that offset.
      const QPointF offset = l->bounds().center() - r.path.boundingBox().center();
      l->setPosition(objgeom::getMidPoint(l->startPoint_, l->endPoint_) + offset);
      break;
    }
    case SHAPE_TYPE_AREA: {
      // Canvas units squared of the writing device.
      const double ratio = objects.storedToCanvasRatio();
      // An area scales with the square of the length ratio: with a ratio of 2, a stored 50 becomes
      // 200.
      double a = r.actualValue * ratio * ratio;
      if (!std::isfinite(a)) {
        records::logOnce(QStringLiteral("\"ActualValue\" beyond range read as missing"));
        a = 0;
      }
      if (a <= 0) {
        // Square metres, with the drawing scale the loader has already set.
        const double s = objects.userDrawingScale();
        // Reverses the metric formula of the label's text: 5 square metres at scale 100 give 5 /
        // 0.01 = 500 square canvas units. A drawing scale of zero gives a value that is not
        // finite, which the next line turns into 0.
        a = r.rulerLength / (s * s / 1000000.0);
        if (!std::isfinite(a)) a = 0;
      }
      l->addAreaTextAtPosition(r.path.boundingBox().center(), a);
      // The new layer has no rotation yet, so adding the stored angle after the scale gives
      // exactly that angle.
      l->updateShapeScaleTo(r.scale);
      l->updateShapeRotation(r.angle);
      // Runs after the label exists, because it also sets the label's rotation and visibility.
      l->updateAreaFillColor(r.color, r.textAngle, r.isTextHidden);
      break;
    }
    case SHAPE_TYPE_NORMAL:
    case SHAPE_TYPE_MARK:
      l->updateShapeScaleTo(r.scale);
      l->updateShapeRotation(r.angle);
      break;
    // Kinds not listed keep the converted position and ignore the stored scale and angle.
    default: break;
  }
  return l;
}

std::shared_ptr<QVShapeLayer> QVShapeLayer::clonedShape() const {
  auto c = initWithPath(objects(), path(), shapeType_, position(), false);
  // The copy gets its own id, so its record does not share one with the source.
  c->shapeId_ = objgeom::uniqueId();
  c->setIsLocked(isLocked());
  c->setPosition(position());
  c->setFillColor(fillColor());
  // Set before the labels below are made, since an area label copies the stroke colour.
  c->setStrokeColor(strokeColor());
  c->setAffineTransform(affineTransform());
  c->updateOtherInfoWithLineWidth(lineWidthUserDefined_, strokeColor());
  // A line's end points place it when its record is read back.
  c->startPoint_ = startPoint_;
  c->endPoint_ = endPoint_;
  if (rulerTextLayer_) {
    if (shapeType_ == SHAPE_TYPE_AREA) {
      c->addAreaTextAtPosition(rulerTextLayer_->position(), rulerTextLayer_->actualValue());
      c->rulerTextLayer_->setHidden(rulerTextLayer_->isHidden());
    } else if (shapeType_ == SHAPE_TYPE_RULER) {
      // Builds the ruler's path again and sets the position to the midpoint of the end points,
      // replacing what was copied above.
      c->addRulerTextAtStartPoint(startPoint_, endPoint_, rulerTextLayer_->isUserDefinedLength(),
                                  rulerTextLayer_->userDefinedLength());
    }
    if (c->rulerTextLayer_) {
      // A typed ruler label does not measure its segment when made, so the source's value is
      // carried over for the record. The typed number is copied for measured labels as well.
      c->rulerTextLayer_->setActualValue(rulerTextLayer_->actualValue());
      c->rulerTextLayer_->setUserDefinedLength(rulerTextLayer_->userDefinedLength());
    }
  }
  return c;
}
