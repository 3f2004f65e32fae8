/*
 * Builds the path of the sketch under way from a start point and the points that follow it.
 * setPathStartPoint begins a stroke or segment, addToShapePath extends it as the current command
 * asks, and addCurrentPathToAllPaths keeps a finished stroke. Strokes live in three places that
 * must agree: allBezierPathsArray_ holds them singly for undo, allBezierPaths_ joins those on
 * display, and path_ adds the stroke in progress. nextSegmentNo_ decides how many kept strokes
 * count when showShape and closeCurrentPath rebuild from the array. Rulers and lines keep no
 * strokes and redraw path_ whole for each point.
 */
#include "document/QVShapePath.h"

#include "document/QVObjectsContext.h"
#include "document/QVSubSymbolsLayer.h"
#include "platform/NumberText.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;

bool isFreeStrokeTool(int c) {
  return c == COMMAND_DRAW_SHAPE || c == COMMAND_MARK_SHAPE || c == COMMAND_DRAW_AREA;
}
bool isRulerTool(int c) { return c == COMMAND_DRAW_RULER || c == COMMAND_EDIT_RULER; }
bool isLineTool(int c) {
  return c == COMMAND_DRAW_LINE || c == COMMAND_EDIT_LINE || c == COMMAND_ADJUST_POLYGONS;
}

QPointF pointOfText(const QString& t) { return num::parsePoint(t).value_or(QPointF()); }
}  // namespace

// QVBezierPath ------------------------------------------------------------

void QVBezierPath::addFirstPoint(QPointF p) {
  removeAll();
  path_.moveTo(p);
  allPointsArray_.append(num::pointText(p));
}

void QVBezierPath::addNextPoint(QPointF p) {
  path_.lineTo(p);
  allPointsArray_.append(num::pointText(p));
}

// Redraws the path from the recorded texts without the last one, then adds p. A lone first point
// is not replaced: it stays as the start and p becomes the second point.
void QVBezierPath::updateLastPoint(QPointF p) {
  if (allPointsArray_.size() > 1) {
    allPointsArray_.removeLast();
    path_.clear();
    for (qsizetype i = 0; i < allPointsArray_.size(); ++i) {
      const QPointF q = pointOfText(allPointsArray_[i]);
      if (i == 0) path_.moveTo(q);
      else path_.lineTo(q);
    }
  }
  addNextPoint(p);
}

QPointF QVBezierPath::getLastPoint() const {
  return allPointsArray_.isEmpty() ? QPointF() : pointOfText(allPointsArray_.last());
}

void QVBezierPath::removeAll() {
  path_.clear();
  allPointsArray_.clear();
}

// QVShapePath -------------------------------------------------------------

QVShapePath::QVShapePath(const QVObjectsContext& objects, QVShapePathView* view)
    : objects_(&objects), view_(view), rulerTextLayer_(QVRulerTextLayer::initWithValues(objects)) {
  rulerTextLayer_->setHidden(true);
}

// nextSegmentNo_ counts from 1, so with three kept segments and a value of 3, two are on display.
// The clamp is needed because setNextSegmentNo takes any number.
int QVShapePath::segmentsOnDisplay() const {
  const int n = int(allBezierPathsArray_.size());
  return std::clamp(nextSegmentNo_ - 1, 0, n);
}

void QVShapePath::reportButtons() {
  if (view_) view_->updateShapeButtonsEnableDisable(nextSegmentNo_, int(allBezierPathsArray_.size()));
}

void QVShapePath::setPathStartPoint(QPointF p) {
  const int command = objects_->currentCommand();
  if (isFreeStrokeTool(command)) {
    // Segments that undo took off the display go when a new stroke starts.
    while (!allBezierPathsArray_.empty() && int(allBezierPathsArray_.size()) >= nextSegmentNo_)
      allBezierPathsArray_.pop_back();
    // In continue mode the touch is replaced by the end of the last kept segment, so the strokes
    // join without a gap.
    if (isContinueOn_ && !allBezierPathsArray_.empty()) p = allBezierPathsArray_.back().getLastPoint();
    startPoint_ = p;
    currentBezierPath_.addFirstPoint(p);
  } else {
    startPoint_ = p;
    path_.moveTo(p);
  }
  isHideRulerTextLayer(!isRulerTool(command));
  if (command == COMMAND_EDIT_RULER && rulerTextLayer_->isUserDefinedLength())
    rulerTextLayer_->updateUserDefinedLength(userDefinedLength_);
}

// The handles go beyond the segment's ends by the same distance endShortOfFinger takes off for
// touch. On a phone at zoom 1, a finger at (100, 0) from a start at (0, 0) ends the segment at
// (70, 0), and the handle lands back at (100, 0).
void QVShapePath::showHandles() {
  if (QVSubSymbolsLayer* o = objects_->subSymbolsLayer())
    o->showCircles(false, startPoint_, endPoint_, objects_->canvasLayer());
}

const Path& QVShapePath::addToShapePath(QPointF p) {
  const int command = objects_->currentCommand();
  if (isRulerTool(command)) {
    updateRulerPath(p);
    showHandles();
  } else if (isLineTool(command)) {
    updateLinePath(p);
    showHandles();
  } else {
    updateNormalShapePath(p);
  }
  return getPath();
}

void QVShapePath::createNewCurrentBezierPath() {
  currentBezierPath_ = QVBezierPath();
  currentBezierPath_.moveTo(startPoint_);
}

void QVShapePath::addPointToCurrentPath(QPointF p) {
  // Ortho and linear strokes stay one straight segment, because its far end is moved instead of
  // points being added. Ortho snaps after the gap is applied, so the shifted point still lies on
  // the axis.
  if (isOrthoOn_) currentBezierPath_.updateLastPoint(getOrthoPointFrom(startPoint_, getGapCalculatedPoint(p)));
  else if (isLinearOn_) currentBezierPath_.updateLastPoint(getGapCalculatedPoint(p));
  else currentBezierPath_.addNextPoint(p);  // free-hand strokes take the touch itself
  updateAllPaths();
}

void QVShapePath::addCurrentPathToAllPaths() {
  // Both sides must be zero to drop the stroke: a level one has no height and is still kept.
  const QRectF b = currentBezierPath_.bounds();
  if (b.width() == 0 && b.height() == 0) return;  // a tap, or nothing
  allBezierPaths_.append(currentBezierPath_.path());
  allBezierPathsArray_.push_back(currentBezierPath_);
  createNewCurrentBezierPath();
  ++nextSegmentNo_;
  reportButtons();
}

void QVShapePath::updateAllPaths() {
  path_ = allBezierPaths_;
  path_.append(currentBezierPath_.path());
}

// Redraws from the kept segments alone, so a stroke in progress is missing from path_ until
// updateAllPaths runs again.
void QVShapePath::showShape() {
  allBezierPaths_.clear();
  const int shown = segmentsOnDisplay();
  for (int i = 0; i < shown; ++i) allBezierPaths_.append(allBezierPathsArray_[size_t(i)].path());
  path_ = allBezierPaths_;
  if (view_) view_->updateTempLayerPath(path_);
  reportButtons();
}

// Drops the undo history as well, but leaves the start and end points, the modes and the label.
// The view is not told.
void QVShapePath::newPath() {
  path_.clear();
  allBezierPaths_.clear();
  allBezierPathsArray_.clear();
  currentBezierPath_.removeAll();
  nextSegmentNo_ = 1;
}

// Keeps the longer of the two offsets: from (0, 0), a point at (30, 10) becomes (30, 0). Equal
// offsets give a horizontal segment.
QPointF QVShapePath::getOrthoPointFrom(QPointF f, QPointF t) const {
  if (!isOrthoOn_) return t;
  const double dx = std::abs(f.x() - t.x());
  const double dy = std::abs(f.y() - t.y());
  return dx < dy ? QPointF(f.x(), t.y()) : QPointF(t.x(), f.y());
}

QPointF QVShapePath::getGapCalculatedPoint(QPointF p) const {
  if (!isTouchInput_) return p;
  const double g = objects_->fingerToPointGap() / objects_->zoomFactor();
  return objgeom::getPoint(p, gapRotation_.value_or(objects_->viewRotation()) - kPi / 2, g);
}

void QVShapePath::isHideRulerTextLayer(bool hide) { rulerTextLayer_->setHidden(hide); }

double QVShapePath::endGap(const QVObjectsContext& objects) {
  return (objects.isIPhone() ? 30.0 : 50.0) / objects.zoomFactor();
}

// Snapping comes first, so the shortening runs along the snapped direction and the end stays on
// the axis.
void QVShapePath::endShortOfFinger(QPointF p) {
  const QPointF o = getOrthoPointFrom(startPoint_, p);
  const double a = objgeom::getAngle(startPoint_, o);
  endPoint_ = isTouchInput_ ? objgeom::getPoint(o, a, -endGap(*objects_)) : o;
}

void QVShapePath::updateRulerPath(QPointF p) {
  endShortOfFinger(p);
  newPath();
  path_.moveTo(startPoint_);
  path_.lineTo(endPoint_);
  addPerpLinesAtStartAndEndPoints();
  if (rulerTextLayer_->isUserDefinedLength())
    rulerTextLayer_->updateUserDefinedPositionAndRotation(startPoint_, endPoint_);
  else
    rulerTextLayer_->updateLengthAndRotation(startPoint_, endPoint_);
}

void QVShapePath::updateLinePath(QPointF p) {
  endShortOfFinger(p);
  newPath();
  path_.moveTo(startPoint_);
  path_.lineTo(endPoint_);
}

namespace {
void addTicks(const QVObjectsContext& objects, Path& path, QPointF s, QPointF e) {
  const double a = objgeom::getAngle(s, e);
  const double b = a + kPi / 2;
  // Half a tick, divided by the zoom to keep its size on screen: 2.5 canvas units either side at
  // zoom 2.
  const double h = 5.0 / objects.zoomFactor();
  for (QPointF end : {s, e}) {
    path.moveTo(objgeom::getPoint(end, b, h));
    path.lineTo(objgeom::getPoint(end, b + kPi, h));
  }
}
}  // namespace

void QVShapePath::addPerpLinesAtStartAndEndPoints() { addTicks(*objects_, path_, startPoint_, endPoint_); }

Path QVShapePath::rulerPathForPerpLines(const QVObjectsContext& objects, QPointF s, QPointF e) {
  Path p;
  p.moveTo(s);
  p.lineTo(e);
  addTicks(objects, p, s, e);
  return p;
}

const Path& QVShapePath::getRulerPathForPerpLines(QPointF s, QPointF e) {
  newPath();
  startPoint_ = s;
  endPoint_ = e;
  path_ = rulerPathForPerpLines(*objects_, s, e);
  return getPath();
}

// Works on the kept segments on display only, so the last stroke must have gone through
// addCurrentPathToAllPaths. With none the area is 0.
float QVShapePath::closeCurrentPath() {
  path_.clear();
  QStringList points;
  bool first = true;
  const int shown = segmentsOnDisplay();
  for (int i = 0; i < shown; ++i) {
    for (const QString& t : allBezierPathsArray_[size_t(i)].allPointsArray()) {
      const QPointF p = pointOfText(t);
      if (first) path_.moveTo(p);
      else path_.lineTo(p);
      first = false;
      // A continued segment starts where the last one ended, so A, B and B, C count as A, B, C in
      // the area.
      if (!points.contains(t)) points.append(t);
    }
  }
  path_.close();
  return getPolygonArea(points);
}

// Shoelace sum over the points in order, the last joined to the first. For (0, 0), (4, 0), (4, 3),
// (0, 3) the terms are 0, 12, 12 and 0, giving 12. The absolute value makes the drawing direction
// irrelevant, and one or two points give 0.
float QVShapePath::getPolygonArea(const QStringList& texts) {
  const qsizetype n = texts.size();
  if (n == 0) return 0;
  std::vector<QPointF> p;
  p.reserve(size_t(n));
  for (const QString& t : texts) p.push_back(pointOfText(t));
  double s = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const QPointF a = p[size_t(i)];
    const QPointF b = p[size_t((i + 1) % n)];
    const float xy = float(a.x()) * float(b.y());
    const float yx = float(a.y()) * float(b.x());
    s += double(xy) - double(yx);
  }
  return float(std::abs(s) / 2);
}
