#pragma once
// The annotation canvas of one open page: its layer holds the page's objects
// (in drawing order, bottom first), the temporary sketch layer, the sketch's
// length label and the selection overlay. It turns touches into objects by
// the current tool (sketching, end-point editing, placing, copying) and runs
// the single and double tap, drag, pinch and rotation of the selection.
//
// Canvas coordinates are view points at the page's fit scale; zooming
// scales the whole layer (updateScale) about its top-left corner, which sits
// at the frame's origin in the coordinates of the layer's parent (the page
// view's content). Touches arrive in the coordinates of the view delivering
// them and are turned into canvas coordinates through the scene.

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <memory>

#include "platform/Gesture.h"
#include "platform/GestureHost.h"
#include "document/QVShapePath.h"
#include "platform/LayerShape.h"

class QGraphicsView;
class QVShapeLayer;
class QVTextLayer;
class QVCameraLayer;
class QVSymbolLayer;
class QVPdfContainerVCCommands;
class QVObjectsContext;

class QVPdfObjectsView : public QObject, public QVShapePathView {
  Q_OBJECT
 public:
  static std::unique_ptr<QVPdfObjectsView> initWithFrame(const QRectF& frame);
  explicit QVPdfObjectsView(const QRectF& frame, QObject* parent = nullptr);
  ~QVPdfObjectsView() override;

  void initializeOthers();
  void addGestureRecognizers();
  // Takes the touches, mouse and wheel of this view's viewport (the page
  // view); without one, tests feed gestureHost() in scene coordinates.
  void attachToView(QGraphicsView* view);

  // The canvas layer; the page view puts it into its scene.
  Layer* layer() const { return layer_.get(); }
  const std::shared_ptr<Layer>& layerPtr() const { return layer_; }
  QRectF frame() const { return frame_; }

  bool isUserInteractionEnabled() const { return userInteraction_; }
  void setUserInteractionEnabled(bool e);
  bool isFirstResponder() const { return firstResponder_; }
  void becomeFirstResponder() { firstResponder_ = true; }
  void resignFirstResponder() { firstResponder_ = false; }

  // Sketching.
  void startSketching();
  void acceptSketching();
  void cancelSketching();
  void addShape();
  QPointF startEditingObjectFromTappedLocation(QPointF point, QVShapeLayer* shapeLayer);
  bool isEditingObject(QPointF point, QVShapeLayer* shapeLayer) const;
  void updateTempLayerPath(const Path& path) override;
  void updateShapeButtonsEnableDisable(int nextSegmentNo, int nSegments) override;
  void updateScale(float pdfScale);

  // Placing.
  void addNormalText(QPointF point, const QString& text);
  std::shared_ptr<QVCameraLayer> addCamera(QPointF point);
  std::shared_ptr<QVSymbolLayer> addSymbol(QPointF point);
  void cloneObjectIfCopyObjectMode();

  // The touch road, in canvas coordinates.
  void touchesBegan(QPointF point);
  void touchesMoved(QPointF point);
  void touchesEnded(QPointF point);
  void touchesCancelled(QPointF point);

  // Gestures.
  void handleSingleTap(gesture::Recognizer& recognizer);
  // The hit test at a point in the coordinates of the canvas layer's parent.
  void lockDeleteHiliteUnhilite(QPointF pointInPageView);
  void handleDoubleTap(gesture::Recognizer& recognizer);
  void zoomToDoubleTappedPoint(QPointF pointInPageView);
  void handleMove(gesture::Recognizer& recognizer);
  void handleScale(gesture::Recognizer& recognizer);
  void handleRotate(gesture::Recognizer& recognizer);

  // Conversions.
  QTransform hostToCanvas() const;
  QPointF canvasToPageView(QPointF canvasPoint) const;
  QPointF pageViewToCanvas(QPointF pageViewPoint) const;

  // Properties.
  ShapeLayer* tempLayer() const { return tempLayer_.get(); }
  QVShapePath* shapePath() const { return shapePath_.get(); }
  gesture::TapRecognizer* tapGestureRecognizer() const { return tap_.get(); }
  gesture::TapRecognizer* doubleTapGestureRecognizer() const { return doubleTap_.get(); }
  gesture::PinchRecognizer* scaleGestureRecognizer() const { return pinch_.get(); }
  gesture::PanRecognizer* moveGestureRecognizer() const { return pan_.get(); }
  gesture::RotationRecognizer* rotationGestureRecognizer() const { return rotation_.get(); }
  gesture::GestureHost* gestureHost() const { return host_.get(); }
  QString currentTextValue() const { return currentTextValue_; }
  void setCurrentTextValue(const QString& t) { currentTextValue_ = t; }
  QString modifyingLineOrRulerId() const { return modifyingLineOrRulerId_; }
  void setModifyingLineOrRulerId(const QString& id) { modifyingLineOrRulerId_ = id; }
  float shapeScale() const { return shapeScale_; }
  QPointF firstPointForPolygonsMovement() const { return firstPointForPolygonsMovement_; }
  bool isSketchMode() const { return isSketchMode_; }
  // The ruler or line whose end is being dragged: hidden, and only removed
  // once its replacement is on the page.
  Layer* objectBeingEdited() const { return editedOriginal_.get(); }

  // The drawing screen's commands this canvas reports to (null: none, the
  // canvas on its own).
  void setCommands(QVPdfContainerVCCommands* c) { commands_ = c; }
  // The context the page's objects are made against (before
  // initializeOthers; unset: the shared drawing state's). The canvas links its
  // layer in while it lives.
  void setObjectsContext(QVObjectsContext* o) { objects_ = o; }
  QVObjectsContext& objects() const;

 private:
  QVPdfContainerVCCommands* screen() const { return commands_; }
  QVPdfContainerVCCommands* commands_ = nullptr;
  mutable QVObjectsContext* objects_ = nullptr;
  void placeOnTap(QPointF canvasPoint);
  void addOnTop(const std::shared_ptr<Layer>& object);
  void restoreEditedOriginal();
  void onTouch(gesture::TouchPhase phase, QPointF hostPoint);
  void setSketchLayerLook(double width, const QColor& color);

  QRectF frame_;
  std::shared_ptr<Layer> layer_;
  std::shared_ptr<ShapeLayer> tempLayer_;
  std::unique_ptr<QVShapePath> shapePath_;
  std::unique_ptr<gesture::TapRecognizer> tap_, doubleTap_;
  std::unique_ptr<gesture::PinchRecognizer> pinch_;
  std::unique_ptr<gesture::PanRecognizer> pan_;
  std::unique_ptr<gesture::RotationRecognizer> rotation_;
  std::unique_ptr<gesture::GestureHost> host_;
  QPointer<QGraphicsView> view_;
  QString currentTextValue_{""};
  QString modifyingLineOrRulerId_{""};
  float shapeScale_ = 1.0f;
  QPointF firstPointForPolygonsMovement_;
  bool isSketchMode_ = false;
  bool userInteraction_ = false;
  bool firstResponder_ = false;
  // The model of an end-point edit (never on the page) and the fixed end.
  std::shared_ptr<QVShapeLayer> clonedObject_;
  QPointF fixedEnd_;
  std::shared_ptr<Layer> editedOriginal_;
};
