#pragma once
// The shape being sketched with the finger: touch points become strokes by
// the current tool and the ortho, linear and continue modes; finished strokes
// are kept as segments for undo and redo; a ruler is measured by its own
// label; an area's segments close into a polygon whose surface is computed.
// Pure geometry: the canvas and the bottom bar hear of it through the sketch
// view handed in, the canvas layer and the selection overlay are reached
// through the objects context.

#include "context/QVSettings.h"
#include "document/QVRulerTextLayer.h"
#include "platform/LayerPath.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One stroke: a polyline and the text form of each of its points, in order.
class QVBezierPath {
 public:
  void addFirstPoint(QPointF p);
  void addNextPoint(QPointF p);
  void updateLastPoint(QPointF p);
  QPointF getLastPoint() const;
  void removeAll();
  // Moves the path without recording a point.
  void moveTo(QPointF p) { path_.moveTo(p); }

  const Path& path() const { return path_; }
  const QStringList& allPointsArray() const { return allPointsArray_; }
  QRectF bounds() const { return path_.boundingBox(); }

 private:
  Path path_;
  QStringList allPointsArray_;
};

class QVObjectsContext;

// Who shows the sketch: the canvas.
class QVShapePathView {
 public:
  virtual ~QVShapePathView() = default;
  // The temporary sketch layer shows this path.
  virtual void updateTempLayerPath(const Path& path) = 0;
  // The bottom bar enables undo, redo and accept.
  virtual void updateShapeButtonsEnableDisable(int nextSegmentNo, int nSegments) = 0;
};

class QVShapePath {
 public:
  // Both outlive the path; without a view nothing hears of the sketch.
  explicit QVShapePath(const QVObjectsContext& objects, QVShapePathView* view = nullptr);
  static std::unique_ptr<QVShapePath> initWithValues(const QVObjectsContext& objects,
                                                     QVShapePathView* view = nullptr) {
    return std::make_unique<QVShapePath>(objects, view);
  }

  void setPathStartPoint(QPointF p);
  const Path& addToShapePath(QPointF p);
  void createNewCurrentBezierPath();
  void updateNormalShapePath(QPointF p) { addPointToCurrentPath(p); }
  void addPointToCurrentPath(QPointF p);
  void addCurrentPathToAllPaths();
  void updateAllPaths();
  void showShape();
  const Path& getPath() const { return path_; }
  void newPath();
  bool isPathEmpty() const { return path_.isEmpty(); }
  QPointF getOrthoPointFrom(QPointF from, QPointF to) const;
  QPointF getGapCalculatedPoint(QPointF p) const;
  void isHideRulerTextLayer(bool hide);
  void updateRulerPath(QPointF p);
  void updateLinePath(QPointF p);
  void addPerpLinesAtStartAndEndPoints();
  const Path& getRulerPathForPerpLines(QPointF startPoint, QPointF endPoint);
  float closeCurrentPath();
  static float getPolygonArea(const QStringList& pointTexts);

  // A ruler's ticked path from its end points, without touching any sketch.
  static Path rulerPathForPerpLines(const QVObjectsContext& objects, QPointF startPoint, QPointF endPoint);
  // G ÷ k: how far a ruler or line ends short of the finger.
  static double endGap(const QVObjectsContext& objects);

  // Whether the points come from a finger, which hides what it touches: only
  // then do strokes keep the finger gap and rulers and lines end short of
  // the finger. A mouse or pen puts points where it points.
  bool isTouchInput() const { return isTouchInput_; }
  void setIsTouchInput(bool v) { isTouchInput_ = v; }
  // The turn of the view the gap points up in; without one, the settings'
  // view rotation (a view turned against the device).
  void setGapRotation(std::optional<double> r) { gapRotation_ = r; }

  bool isOrthoOn() const { return isOrthoOn_; }
  void setIsOrthoOn(bool v) { isOrthoOn_ = v; }
  bool isContinueOn() const { return isContinueOn_; }
  void setIsContinueOn(bool v) { isContinueOn_ = v; }
  bool isLinearOn() const { return isLinearOn_; }
  void setIsLinearOn(bool v) { isLinearOn_ = v; }
  const std::shared_ptr<QVRulerTextLayer>& rulerTextLayer() const { return rulerTextLayer_; }
  const QVBezierPath& currentBezierPath() const { return currentBezierPath_; }
  const Path& allBezierPaths() const { return allBezierPaths_; }
  const std::vector<QVBezierPath>& allBezierPathsArray() const { return allBezierPathsArray_; }
  qint32 userDefinedLength() const { return userDefinedLength_; }
  void setUserDefinedLength(qint32 v) { userDefinedLength_ = v; }
  int nextSegmentNo() const { return nextSegmentNo_; }
  void setNextSegmentNo(int n) { nextSegmentNo_ = n; }
  QPointF startPoint() const { return startPoint_; }
  void setStartPoint(QPointF p) { startPoint_ = p; }
  QPointF endPoint() const { return endPoint_; }
  void setEndPoint(QPointF p) { endPoint_ = p; }

 private:
  // The segments on display: 0 to nextSegmentNo - 1, kept inside the array.
  int segmentsOnDisplay() const;
  void reportButtons();
  void endShortOfFinger(QPointF p);
  void showHandles();

  const QVObjectsContext* objects_;
  QVShapePathView* view_;
  bool isOrthoOn_ = false;
  bool isContinueOn_ = false;
  bool isLinearOn_ = false;
  bool isTouchInput_ = true;
  std::optional<double> gapRotation_;
  std::shared_ptr<QVRulerTextLayer> rulerTextLayer_;
  QVBezierPath currentBezierPath_;
  Path allBezierPaths_;
  std::vector<QVBezierPath> allBezierPathsArray_;
  qint32 userDefinedLength_ = 0;
  int nextSegmentNo_ = 1;
  QPointF startPoint_;
  QPointF endPoint_;
  Path path_;  // on display
};
