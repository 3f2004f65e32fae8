#pragma once
// How the annotation objects reach what is built above them: the selection
// overlay that highlighting shows, and the point mapping of the export. The
// drawing screen plugs these in; while nothing is plugged in, highlighting
// shows no overlay and the export maps canvas points unchanged.

#include <QPointF>
#include <functional>

class Layer;

// The selection decorations, as the objects drive them.
class QVSelectionOverlay {
 public:
  virtual ~QVSelectionOverlay() = default;
  virtual void showAtPosition(QPointF position, bool isLocked, int selectedObjectType) = 0;
  virtual void showAtPosition(QPointF position, bool isLocked, int selectedObjectType, int shapeType) = 0;
  // End handles of a ruler or line; the points are in fromLayer's coordinates.
  virtual bool showCircles(bool isLocked, QPointF startPoint, QPointF endPoint, const Layer* fromLayer) = 0;
  virtual bool showCirclesWithLockDelete(bool isLocked, QPointF startPoint, QPointF endPoint,
                                         const Layer* fromLayer) = 0;
  virtual void showGoToFormAtPosition(QPointF position) = 0;
  virtual void hideGotoFormImage() = 0;
  virtual void hide() = 0;
};

struct QVDocumentLinks {
  // The drawing screen's overlay, or null.
  static std::function<QVSelectionOverlay*()>& overlayProvider();
  static QVSelectionOverlay* overlay();
  // Canvas coordinates to the coordinates of the view the export renders.
  static std::function<QPointF(QPointF)>& canvasToExportViewMapper();
  static QPointF canvasToExportView(QPointF p);
};
