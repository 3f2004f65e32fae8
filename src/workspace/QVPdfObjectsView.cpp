/*
 * Turns touches and gestures on one page into drawing objects, and lets the user select, move,
 * scale and turn them. Raw touches feed the sketch path, shown in a temporary layer until
 * accepting it adds a real shape; taps place or select objects; drags, pinches and rotations
 * change the selected one. The current command in the shared settings decides what a touch means,
 * and the selection lives in the shared container state. initializeOthers must run before any
 * touch or sketch, and attachToView after it, since that moves the recognizers to the page's
 * viewport.
 */
#include "workspace/QVPdfObjectsView.h"
#include "workspace/QVHelperDrawingFiles.h"
#include "workspace/QVHelperDrawingSettings.h"

#include "context/QVHelper.h"
#include "workspace/QVPdfContainerState.h"
#include "context/QVSettings.h"
#include "context/QVSymbolAllGroups.h"
#include "document/QVCameraLayer.h"
#include "document/QVObjectsContext.h"
#include "document/QVRulerTextLayer.h"
#include "document/QVShapeLayer.h"
#include "document/QVShapePath.h"
#include "document/QVSubSymbolsLayer.h"
#include "document/QVSymbolLayer.h"
#include "document/QVTextLayer.h"
#include "context/QVSymbolInfo.h"
#include "workspace/QVColorPickerVC.h"
#include "workspace/QVObjectKinds.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVPdfContainerVCCommands.h"

#include <QGraphicsView>
#include <cmath>

namespace {

QVSettings* settings() { return QVHelper::instance()->settings(); }
QVPdfContainerState* state() { return QVPdfContainerState::instance(); }
int command() { return settings()->currentCommand(); }
void setCommand(int c) { settings()->setCurrentCommand(c); }
void markChanged() { state()->setIsPdfDataUpdated(true); }

// With these tools one end of an existing ruler or line stays put while the other follows the
// finger.
bool isEditTool(int c) { return c == COMMAND_EDIT_RULER || c == COMMAND_EDIT_LINE; }
// These sketches may take several strokes, so lifting the finger only stores the stroke and the
// sketch stays open.
bool isShapeTool(int c) { return c == COMMAND_DRAW_SHAPE || c == COMMAND_MARK_SHAPE || c == COMMAND_DRAW_AREA; }
// These are complete after one drag, so lifting the finger accepts them.
bool isStrokeTool(int c) {
  return c == COMMAND_DRAW_RULER || c == COMMAND_EDIT_RULER || c == COMMAND_DRAW_LINE || c == COMMAND_EDIT_LINE;
}

// Without a symbol catalogue, or with an empty one, placed symbols cannot be moved, turned or
// copied.
bool symbolsFixed() {
  const QVSymbolAllGroups* g = QVHelper::instance()->symbolAllGroups();
  return !g || g->allSymbolsCount() < 1;
}

// Whether a point of the canvas lies in a visible handle of the overlay.
bool inHandle(const Layer* canvas, const Layer* handle, QPointF canvasPoint) {
  // A hidden handle cannot be grabbed, even when the point lies inside its old outline.
  if (!handle || !handle->isVisible()) return false;
  return handle->containsPoint(handle->convertPointFrom(canvasPoint, canvas));
}

}  // namespace

std::unique_ptr<QVPdfObjectsView> QVPdfObjectsView::initWithFrame(const QRectF& frame) {
  return std::make_unique<QVPdfObjectsView>(frame);
}

QVPdfObjectsView::QVPdfObjectsView(const QRectF& frame, QObject* parent)
    : QObject(parent), frame_(frame), layer_(std::make_shared<Layer>()) {
  layer_->setName(QStringLiteral("CANVAS_LAYER"));
  // With the anchor in the top-left corner, the position is the frame's corner and scaling leaves
  // that corner in place.
  layer_->setAnchorPoint(QPointF(0, 0));
  layer_->setBounds(QRectF(QPointF(0, 0), frame.size()));
  layer_->setPosition(frame.topLeft());
  layer_->setMasksToBounds(true);
  // A page holds thousands of objects, and a drag moves one of them.
  layer_->setCachesStillSublayers(true);
  host_ = std::make_unique<gesture::GestureHost>();
  // Touches stay off until they are switched on. This host has no viewport yet; attachToView
  // replaces it.
  host_->setUserInteractionEnabled(false);
}

QVPdfObjectsView::~QVPdfObjectsView() {
  // The context is shared, and another page's canvas may have registered since. Clearing the
  // pointer without this check would cut that canvas off.
  if (objects_ && objects_->canvasLayer() == layer_.get()) objects_->setCanvasLayer(nullptr);
  if (tempLayer_) tempLayer_->removeFromSuperlayer();
  if (shapePath_ && shapePath_->rulerTextLayer()) shapePath_->rulerTextLayer()->removeFromSuperlayer();
  // The host was given raw pointers to the recognizers, so it goes before they do.
  host_.reset();
}

void QVPdfObjectsView::initializeOthers() {
  const float pdfScale = state()->pdfScale();
  // The page scale at this moment becomes the canvas's scale 1. A page scale of 2 stores 0.5, so
  // updateScale(2) yields 1 and updateScale(5) yields 2.5. A zero, negative or non-finite scale
  // falls back to 1.
  shapeScale_ = pdfScale > 0 && std::isfinite(pdfScale) ? 1.0f / pdfScale : 1.0f;
  firstPointForPolygonsMovement_ = QPointF();

  tempLayer_ = std::make_shared<ShapeLayer>();
  tempLayer_->setName(QStringLiteral("TEMP_LAYER"));
  tempLayer_->setBounds(layer_->bounds());
  tempLayer_->setPosition(layer_->bounds().center());
  tempLayer_->setLineCap(Qt::RoundCap);
  tempLayer_->setFillColor(Qt::transparent);
  tempLayer_->setStrokeColor(settings()->normalShapeColor());
  // The sketch layer stays out of sight until the first touch of a sketch reveals it.
  tempLayer_->setHidden(true);
  layer_->addSublayer(tempLayer_);

  shapePath_ = QVShapePath::initWithValues(objects(), this);
  // The page view is shown unturned in every orientation (the window turns
  // with the device), so the finger gap points up the page.
  shapePath_->setGapRotation(0.0);
  // The sketch's own length label hangs directly on the canvas, not on a shape; the tap code
  // relies on this to tell it from a finished ruler's label.
  layer_->addSublayer(shapePath_->rulerTextLayer());
  // The objects and the sketch find the open page's canvas here.
  objects().setCanvasLayer(layer_.get());
  objects().setFiles(QVHelperDrawingFiles::shared());
  objects().setDrawingSettings(QVHelperDrawingSettings::shared());

  addGestureRecognizers();
}

QVObjectsContext& QVPdfObjectsView::objects() const {
  // A canvas that was given no context takes the shared state's on first use.
  if (!objects_) objects_ = &state()->objects();
  return *objects_;
}

void QVPdfObjectsView::updateShapeButtonsEnableDisable(int next, int n) {
  // The call is dropped when the canvas runs without commands.
  if (auto* s = screen()) s->bottomBar()->updateShapeButtonsEnableDisable(next, n);
}

void QVPdfObjectsView::addGestureRecognizers() {
  tap_ = std::make_unique<gesture::TapRecognizer>(1);
  tap_->setHandler([this](gesture::Recognizer& r) { handleSingleTap(r); });
  doubleTap_ = std::make_unique<gesture::TapRecognizer>(2);
  doubleTap_->setHandler([this](gesture::Recognizer& r) { handleDoubleTap(r); });
  pinch_ = std::make_unique<gesture::PinchRecognizer>();
  pinch_->setHandler([this](gesture::Recognizer& r) { handleScale(r); });
  // Pinch, drag and rotation act on a selected object, so they start disabled.
  pinch_->setEnabled(false);
  pan_ = std::make_unique<gesture::PanRecognizer>();
  // A second finger pans the page instead.
  pan_->setMaximumNumberOfTouches(1);
  pan_->setHandler([this](gesture::Recognizer& r) { handleMove(r); });
  pan_->setEnabled(false);
  rotation_ = std::make_unique<gesture::RotationRecognizer>();
  rotation_->setHandler([this](gesture::Recognizer& r) { handleRotate(r); });
  rotation_->setEnabled(false);

  host_->addRecognizer(tap_.get());
  host_->addRecognizer(doubleTap_.get());
  host_->addRecognizer(pinch_.get());
  // The drag belongs to the drawing screen's view: it works whether or not
  // the canvas takes touches.
  host_->addRecognizer(pan_.get(), false);
  host_->addRecognizer(rotation_.get());
  // Raw touches go to the sketch beside the recognizers; onTouch sorts them by phase.
  host_->setTouchReceiver([this](gesture::TouchPhase ph, QPointF p) { onTouch(ph, p); });
}

// Moves the canvas to a view's viewport by building a complete new host and swapping it in. The
// recognizers themselves are kept, so their handlers and enabled states survive the move.
void QVPdfObjectsView::attachToView(QGraphicsView* view) {
  view_ = view;
  auto host = std::make_unique<gesture::GestureHost>(view ? view->viewport() : nullptr);
  // A new host knows nothing of earlier calls, so the remembered setting is applied again.
  host->setUserInteractionEnabled(userInteraction_);
  for (gesture::Recognizer* r : std::initializer_list<gesture::Recognizer*>{tap_.get(), doubleTap_.get(), pinch_.get(),
                                                                            rotation_.get()})
    if (r) host->addRecognizer(r);
  if (pan_) host->addRecognizer(pan_.get(), false);
  // The page's own pan sees the same touches, whether or not the canvas
  // takes them.
  if (auto* page = qobject_cast<QVPDFScrollView*>(view)) host->addRecognizer(page->panGestureRecognizer(), false);
  host->setTouchReceiver([this](gesture::TouchPhase ph, QPointF p) { onTouch(ph, p); });
  host->setConsumesEvents(true);
  // The old host is destroyed here, once the new one is fully set up.
  host_ = std::move(host);
}

void QVPdfObjectsView::setUserInteractionEnabled(bool e) {
  // Remembered as well as applied, because attachToView has to repeat it on the next host.
  userInteraction_ = e;
  host_->setUserInteractionEnabled(e);
}

// Maps viewport points to canvas points. It is worked out on each call because scrolling and
// zooming change it. For a canvas at the scene's origin, scaled by 2 and scrolled 100 pixels
// sideways, viewport (60, 100) is scene (160, 100) and so canvas (80, 50). A transform that cannot
// be inverted gives the identity.
QTransform QVPdfObjectsView::hostToCanvas() const {
  QTransform canvasToHost = layer_->sceneTransform();
  if (view_) canvasToHost = canvasToHost * view_->viewportTransform();
  return canvasToHost.inverted();
}

// The page view's coordinates are those of the canvas's parent layer, which is also what hitTest
// on the canvas layer takes.
QPointF QVPdfObjectsView::canvasToPageView(QPointF p) const { return layer_->mapToParent(p); }
QPointF QVPdfObjectsView::pageViewToCanvas(QPointF p) const { return layer_->mapFromParent(p); }

void QVPdfObjectsView::onTouch(gesture::TouchPhase phase, QPointF hostPoint) {
  const QPointF p = hostToCanvas().map(hostPoint);
  // Set before the phase is handled, so the sketch knows whether a finger or a pointer made the
  // point it is about to receive.
  shapePath_->setIsTouchInput(host_->inputSource() == gesture::InputSource::Touch);
  switch (phase) {
    case gesture::TouchPhase::Began:
      touchesBegan(p);
      break;
    case gesture::TouchPhase::Moved:
      touchesMoved(p);
      break;
    case gesture::TouchPhase::Ended:
      touchesEnded(p);
      break;
    case gesture::TouchPhase::Cancelled:
      touchesCancelled(p);
      break;
  }
}

void QVPdfObjectsView::updateTempLayerPath(const Path& path) {
  if (tempLayer_) tempLayer_->setPath(path);
}

void QVPdfObjectsView::updateScale(float pdfScale) {
  const double s = double(pdfScale) * double(shapeScale_);
  // A scale that cannot be used is ignored and the canvas keeps its last one.
  if (!std::isfinite(s) || s <= 0) return;
  layer_->setAffineTransform(QTransform::fromScale(s, s));
}

void QVPdfObjectsView::addOnTop(const std::shared_ptr<Layer>& object) { layer_->addSublayer(object); }

// This is more than a preview: addShape reads the width and colour back from the sketch layer, so
// whatever it shows at the end is what the finished shape gets.
void QVPdfObjectsView::setSketchLayerLook(double width, const QColor& color) {
  tempLayer_->setLineWidth(width);
  tempLayer_->setStrokeColor(color);
}

// Sketching -----------------------------------------------------------------

void QVPdfObjectsView::startSketching() {
  // Callers must set the command first, because it picks the look and the buttons below. The path
  // is emptied so that nothing of an earlier sketch carries over.
  isSketchMode_ = true;
  shapePath_->newPath();

  // The copy must be taken before the selection is cleared below. The two edit tools read the
  // original's colour, width and typed length from it.
  Layer* selected = state()->selectedObject().get();
  if (state()->selectedObjectType() == SELECTED_OBJECT_SHAPE && objkind::isRulerOrLine(selected))
    clonedObject_ = objkind::shape(selected)->clonedShape();
  else
    clonedObject_.reset();

  QVPdfContainerVCCommands* s = screen();
  if (s) s->unHighlightSelectedGeometry();
  // Clearing the selection switches the taps on again; a sketch has none.
  tap_->setEnabled(false);
  doubleTap_->setEnabled(false);
  // Without commands the sketch still runs, with the look the layer already has.
  if (!s) return;
  if (QVColorPickerVC* cp = s->colorPickerVC()) cp->show();
  // With the page held still, a drag draws instead of scrolling.
  s->screen().setPageScrollAndZoomEnabled(false);
  QVBottomBarPort* bar = s->bottomBar();
  bar->enableAllButtons();

  QVSettings* st = settings();
  QVColorPickerVC* cp = s->colorPickerVC();
  // A null colour leaves the panel's colour as it is, and without a panel the call does nothing.
  auto panel = [cp](const QColor* c, bool widthShown) {
    if (!cp) return;
    if (c) cp->setColorToColorPicker(*c);
    cp->viwLineWidth()->setVisible(widthShown);
  };
  QVRulerTextLayer* label = shapePath_->rulerTextLayer().get();
  const int cmd = command();
  switch (cmd) {
    case COMMAND_DRAW_SHAPE: {
      const QColor c = st->normalShapeColor();
      setSketchLayerLook(st->normalShapeWidthDefault(), c);
      panel(&c, true);
      bar->showDrawAndMarkShapeRelatedButtons();
      break;
    }
    case COMMAND_MARK_SHAPE: {
      const QColor c = st->markShapeColor();
      setSketchLayerLook(st->markShapeWidthDefault(), c);
      panel(&c, true);
      bar->showDrawAndMarkShapeRelatedButtons();
      break;
    }
    case COMMAND_DRAW_AREA: {
      const QColor c = st->areaShapeColor();
      setSketchLayerLook(st->areaShapeWidthDefault(), c);
      panel(&c, true);
      bar->showDrawAndMarkShapeRelatedButtons();
      // An area needs one connected outline, so continuing from stroke to stroke is forced on and
      // its switch is not offered. This comes after the shared button set so that it has the last
      // word.
      bar->setIsShowContinueOnOff(false);
      shapePath_->setIsContinueOn(true);
      break;
    }
    case COMMAND_DRAW_RULER: {
      const QColor c = st->rulerShapeColor();
      setSketchLayerLook(st->rulerShapeWidthDefault(), c);
      panel(&c, false);
      // The label is reused by every sketch, so a typed length left from an earlier ruler edit has
      // to be cleared.
      label->setIsUserDefinedLength(false);
      label->updateColor(c);
      bar->setIsShowOrthoOnOff(true);
      break;
    }
    case COMMAND_EDIT_RULER: {
      // An edited ruler keeps its own colour and width; the defaults serve only when there is no
      // copy to read them from.
      const QColor c = clonedObject_ ? clonedObject_->strokeColor() : st->rulerShapeColor();
      setSketchLayerLook(clonedObject_ ? clonedObject_->lineWidth() : st->rulerShapeWidthDefault(), c);
      panel(&c, false);
      if (clonedObject_ && clonedObject_->rulerTextLayer()) {
        const QVRulerTextLayer* model = clonedObject_->rulerTextLayer().get();
        // A length typed by the user is carried into the sketch, so that moving an end does not
        // turn it back into a measured one.
        label->setIsUserDefinedLength(model->isUserDefinedLength());
        label->setActualValue(model->actualValue());
        shapePath_->setUserDefinedLength(model->userDefinedLength());
      }
      label->updateColor(c);
      bar->setIsShowOrthoOnOff(true);
      break;
    }
    case COMMAND_DRAW_LINE: {
      const QColor c = st->lineShapeColor();
      setSketchLayerLook(st->lineShapeWidthDefault(), c);
      panel(&c, true);
      label->setIsUserDefinedLength(false);
      bar->setIsShowOrthoOnOff(true);
      break;
    }
    case COMMAND_EDIT_LINE: {
      const QColor c = clonedObject_ ? clonedObject_->strokeColor() : st->lineShapeColor();
      setSketchLayerLook(clonedObject_ ? clonedObject_->lineWidth() : st->lineShapeWidthDefault(), c);
      panel(&c, true);
      bar->setIsShowOrthoOnOff(true);
      break;
    }
    // This stroke only shows a movement and never becomes an object, so no colour or width is
    // offered for it.
    case COMMAND_ADJUST_POLYGONS:
      setSketchLayerLook(st->lineShapeWidthDefault(), Qt::blue);
      panel(nullptr, false);
      label->setIsUserDefinedLength(false);
      bar->setIsShowOrthoOnOff(false);
      break;
    default:
      break;
  }
  bar->showButtons();
}

// Shows the hidden original again and lets go of it. Does nothing when no edit is under way or the
// replacement has already taken its place.
void QVPdfObjectsView::restoreEditedOriginal() {
  if (!editedOriginal_) return;
  editedOriginal_->setHidden(false);
  editedOriginal_.reset();
}

void QVPdfObjectsView::acceptSketching() {
  // Can be called without a sketch, for example when a touch ends with a stroke tool that never
  // started one.
  if (!isSketchMode_) return;
  // The old selection must go before addShape, which selects a new ruler or line; clearing it
  // afterwards would take that selection away again.
  if (QVPdfContainerVCCommands* s = screen()) s->unHighlightSelectedGeometry();
  if (!shapePath_->isPathEmpty()) {
    if (QVPdfContainerVCCommands* s = screen())
      if (s->subSymbolsLayer()) s->subSymbolsLayer()->hide();
    // addShape reads the command and the path, so both are reset only after it.
    addShape();
    shapePath_->newPath();
    updateTempLayerPath(shapePath_->getPath());
    tempLayer_->setHidden(true);
    setCommand(COMMAND_NONE);
  }
  // An edit that drew nothing keeps the original.
  restoreEditedOriginal();
  isSketchMode_ = false;
  tap_->setEnabled(true);
  doubleTap_->setEnabled(true);
}

void QVPdfObjectsView::cancelSketching() {
  // Unlike accepting, this has no guard and can also run when no sketch is open; it then just
  // resets the tool and the taps.
  isSketchMode_ = false;
  shapePath_->newPath();
  updateTempLayerPath(shapePath_->getPath());
  tempLayer_->setHidden(true);
  setCommand(COMMAND_NONE);
  // A rejected end-point edit puts the ruler or line back as it was.
  restoreEditedOriginal();
  if (QVPdfContainerVCCommands* s = screen()) {
    s->unHighlightSelectedGeometry();
    if (s->subSymbolsLayer()) s->subSymbolsLayer()->hide();
  }
  tap_->setEnabled(true);
  doubleTap_->setEnabled(true);
}

// Turns the sketch into an object on the page. It needs a path that is not empty and the sketch's
// command still in place.
void QVPdfObjectsView::addShape() {
  const int cmd = command();
  double area = 0;
  // Closing the outline changes the path and returns the enclosed area, so it must come before the
  // path is measured and copied into the shape.
  if (cmd == COMMAND_DRAW_AREA) area = shapePath_->closeCurrentPath();
  const int type = settings()->getCurrentShapeType();
  const Path& path = shapePath_->getPath();
  const QRectF bb = path.boundingBox();
  // The centre of the path's bounding box becomes the shape's position: a box at (10, 20), 40 wide
  // and 30 high, gives (30, 35).
  const QPointF centre(bb.x() + bb.width() / 2, bb.y() + bb.height() / 2);
  auto shape = QVShapeLayer::initWithPath(objects(), path, type, centre, true);
  shape->setShapeId(QVHelper::getUniqueId());
  shape->updateOtherInfoWithLineWidth(tempLayer_->lineWidth(), tempLayer_->strokeColor());
  // Both ends are stored apart from the path, because later end-point edits and the overlay start
  // from them.
  shape->setStartPoint(shapePath_->startPoint());
  shape->setEndPoint(shapePath_->endPoint());
  addOnTop(shape);
  if (cmd == COMMAND_DRAW_RULER || cmd == COMMAND_EDIT_RULER) {
    shape->addRulerTextWithShapePath(*shapePath_);
    if (shape->rulerTextLayer()) shape->rulerTextLayer()->updateColor(shape->strokeColor());
  }
  if (isEditTool(cmd)) {
    // The replacement takes over the original's id, so to anything that refers to the id it is
    // still the same ruler or line.
    shape->setShapeId(modifyingLineOrRulerId_);
    // The replacement is on the page: now the original goes.
    if (editedOriginal_) {
      editedOriginal_->removeFromSuperlayer();
      editedOriginal_.reset();
    }
  }
  // A new ruler or line is selected at once, so its end handles are ready for adjusting. Shapes
  // and areas are left unselected.
  if (isStrokeTool(cmd)) {
    state()->setSelectedObject(shape);
    state()->setSelectedObjectType(SELECTED_OBJECT_SHAPE);
    if (QVPdfContainerVCCommands* s = screen()) s->highlightSelectedGeometry();
  }
  if (cmd == COMMAND_DRAW_AREA) {
    shape->addAreaTextAtPosition(shape->position(), area);
    // The page view is shown unturned (the window turns with the device), so
    // the label stands upright unturned, as a portrait view would store it.
    shape->updateAreaFillColor(shape->strokeColor(), 0.0f, true);
  }
  markChanged();
}

// Starts an end-point edit if the point is on one of the overlay's handles, and returns the end
// that stays fixed. For a ruler from (10, 10) to (90, 10), pressing the first handle returns (90,
// 10). A miss returns (0, 0), which could also be a real end, so callers must look at
// isSketchMode_ to tell whether an edit began.
QPointF QVPdfObjectsView::startEditingObjectFromTappedLocation(QPointF point, QVShapeLayer* shapeLayer) {
  QVPdfContainerVCCommands* s = screen();
  QVSubSymbolsLayer* overlay = s ? s->subSymbolsLayer() : nullptr;
  if (!overlay || !shapeLayer) return QPointF();
  bool found = false;
  QPointF fixed;
  if (inHandle(layer_.get(), overlay->circleLayer1(), point)) {
    fixed = shapeLayer->endPoint();
    found = true;
  }
  // When the handles overlap and both are hit, this one wins: the start stays and the end moves.
  if (inHandle(layer_.get(), overlay->circleLayer2(), point)) {
    fixed = shapeLayer->startPoint();
    found = true;
  }
  if (!found) return QPointF();
  // Set before startSketching, which chooses its look by the command.
  setCommand(shapeLayer->shapeType() == SHAPE_TYPE_RULER ? COMMAND_EDIT_RULER : COMMAND_EDIT_LINE);
  startSketching();
  return fixed;
}

// The same handle test without side effects, for asking before anything is started.
bool QVPdfObjectsView::isEditingObject(QPointF point, QVShapeLayer* shapeLayer) const {
  QVPdfContainerVCCommands* s = screen();
  QVSubSymbolsLayer* overlay = s ? s->subSymbolsLayer() : nullptr;
  if (!overlay || !shapeLayer) return false;
  return inHandle(layer_.get(), overlay->circleLayer1(), point) ||
         inHandle(layer_.get(), overlay->circleLayer2(), point);
}

// The touch road --------------------------------------------------------------

void QVPdfObjectsView::touchesBegan(QPointF point) {
  firstPointForPolygonsMovement_ = point;
  // Held as a shared pointer because starting an edit clears the selection, while the shape's id
  // is still read afterwards.
  std::shared_ptr<Layer> selected = state()->selectedObject();
  if (!isSketchMode_ && state()->selectedObjectType() == SELECTED_OBJECT_SHAPE &&
      objkind::isRulerOrLine(selected.get())) {
    QVShapeLayer* shape = objkind::shape(selected.get());
    // On a handle this switches sketch mode on, so the checks below see a running edit; elsewhere
    // the touch goes no further than this method's next guard.
    fixedEnd_ = startEditingObjectFromTappedLocation(point, shape);
    modifyingLineOrRulerId_ = shape->shapeId();
  }
  if (!isSketchMode_) return;
  const int cmd = command();
  // An edit grows from the fixed end, a new sketch from the finger.
  shapePath_->setPathStartPoint(isEditTool(cmd) ? fixedEnd_ : point);
  tempLayer_->setHidden(false);
  // A press has no length to show yet; the first movement brings the label back.
  shapePath_->isHideRulerTextLayer(true);
  if (isEditTool(cmd)) {
    // The line is drawn to the finger straight away, so it does not vanish between the press and
    // the first movement.
    updateTempLayerPath(shapePath_->addToShapePath(point));
    // The ruler or line being edited leaves the page's view; it is taken off
    // the page only when its replacement is added.
    if (std::shared_ptr<Layer> old = state()->previousSelectedObject()) {
      // Only an object still on this page may be hidden and later removed. One held from an
      // earlier edit is shown again first, or it would stay hidden.
      if (old->superlayer() == layer_.get()) {
        restoreEditedOriginal();
        editedOriginal_ = old;
        old->setHidden(true);
      }
    }
    // Cleared so that a later press does not take the same object for its original again.
    state()->setPreviousSelectedObject(nullptr);
  }
}

void QVPdfObjectsView::touchesMoved(QPointF point) {
  if (!isSketchMode_) return;
  updateTempLayerPath(shapePath_->addToShapePath(point));
  const int cmd = command();
  // Only rulers show a length while they are drawn.
  if (cmd == COMMAND_DRAW_RULER || cmd == COMMAND_EDIT_RULER) shapePath_->isHideRulerTextLayer(false);
}

void QVPdfObjectsView::touchesEnded(QPointF) {
  const int cmd = command();
  // The tools end differently: strokes are accepted, shape strokes are stored while the sketch
  // stays open, and the polygon adjustment reports its end point.
  if (isStrokeTool(cmd)) {
    acceptSketching();
  } else if (isShapeTool(cmd)) {
    if (isSketchMode_) shapePath_->addCurrentPathToAllPaths();
  } else if (cmd == COMMAND_ADJUST_POLYGONS) {
    // The end point and both flags are read first, because cancelSketching empties the path and
    // leaves sketch mode.
    const QPointF end = shapePath_->endPoint();
    const bool sketching = isSketchMode_;
    // A tap draws no line (its end point would be an earlier sketch's).
    const bool dragged = shapePath_->getPath().elements().size() > 1;
    cancelSketching();
    QVPdfContainerVCCommands* s = screen();
    // Called last, when the tool is closed and the sketch is gone from the page.
    if (sketching && dragged && s) s->screen().adjustXmlPolygonsPositions(end);
  }
}

void QVPdfObjectsView::touchesCancelled(QPointF) {
  // An interrupted shape stroke is kept as if the finger had been lifted, so the part already
  // drawn is not lost.
  if (isShapeTool(command()) && isSketchMode_) shapePath_->addCurrentPathToAllPaths();
}

// Placing -----------------------------------------------------------------

void QVPdfObjectsView::addNormalText(QPointF point, const QString& text) {
  auto t = QVTextLayer::initWithPosition(objects(), point, text);
  // Upright on the unturned page view in every orientation (see addShape).
  t->textId = QVHelper::getUniqueId();
  addOnTop(t);
  markChanged();
}

std::shared_ptr<QVCameraLayer> QVPdfObjectsView::addCamera(QPointF point) {
  // The caption is the number before it is raised: with the counter at 4 the camera reads 4 and
  // the next one gets 5.
  const long n = state()->cameraNumber();
  auto c = QVCameraLayer::initWithPosition(objects(), point, QVHelper::getStringFromNSInteger(n));
  c->cameraId = QVHelper::getUniqueId();
  addOnTop(c);
  state()->setCameraNumber(n + 1);
  markChanged();
  return c;
}

std::shared_ptr<QVSymbolLayer> QVPdfObjectsView::addSymbol(QPointF point) {
  const std::shared_ptr<QVSymbolInfo>& info = state()->selectedSymbolToPlace();
  // Without a chosen symbol nothing is added and no number is used up.
  if (!info) return nullptr;
  // The caption is the counter's value before the increment.
  const long n = state()->symbolTextNextNumber();
  state()->setSymbolTextNextNumber(n + 1);
  auto sym = QVSymbolLayer::initWithPosition(objects(), point, *info, QString::number(n));
  sym->symbolId = QVHelper::getUniqueId();
  // Upright on the unturned page view, like texts.
  addOnTop(sym);
  markChanged();
  return sym;
}

void QVPdfObjectsView::placeOnTap(QPointF p) {
  QVPdfContainerVCCommands* s = screen();
  // Placing tools work once: whichever way this method ends, the command is back to none.
  const int cmd = command();
  if (cmd == COMMAND_DRAW_TEXT) {
    // The whole text is compared without regard to case: "pacman" starts the screen's Pacman
    // instead of placing a text, while "pacman 2" is placed as usual.
    if (currentTextValue_.toUpper() == QStringLiteral("PACMAN")) {
      if (s) s->screen().startPacman();
    } else {
      addNormalText(p, currentTextValue_);
      markChanged();
    }
    // The text is used up, so another tap with the text tool cannot place it twice.
    currentTextValue_ = QStringLiteral("");
    if (s) s->unHighlightSelectedGeometry();
    setCommand(COMMAND_NONE);
    return;
  }
  std::shared_ptr<Layer> placed;
  if (cmd == COMMAND_CAMERA_PLACEMENT) placed = addCamera(p);
  if (cmd == COMMAND_PLACE_SYMBOL) placed = addSymbol(p);
  if (!placed) {
    setCommand(COMMAND_NONE);
    return;
  }
  // handleSingleTap has just emptied this list, so the new object is at index 0, the one
  // highlighted below.
  state()->objectsAtSelection().push_back(placed);
  markChanged();
  setCommand(COMMAND_NONE);
  if (s) s->highlightSelectedObjectAtIndex(0);
}

// Copies the selected object and selects the copy, so the drag that follows moves the copy and the
// original stays. The copy mode itself is checked by handleMove, not here.
void QVPdfObjectsView::cloneObjectIfCopyObjectMode() {
  std::shared_ptr<Layer> selected = state()->selectedObject();
  if (!selected) return;
  const int kind = objkind::kindOf(selected.get());
  if (kind == SELECTED_OBJECT_SYMBOL && symbolsFixed()) return;
  // Rulers and lines are not copied this way; dragging one in copy mode moves the original.
  if (kind == SELECTED_OBJECT_NONE || objkind::isRulerOrLine(selected.get())) return;
  std::shared_ptr<Layer> copy = objkind::clone(selected.get());
  if (!copy) return;
  objkind::unhighlight(selected.get());
  addOnTop(copy);
  objkind::highlight(copy.get());
  // The selected type needs no change, since the copy is of the same kind.
  state()->setSelectedObject(copy);
  markChanged();
}

// Gestures --------------------------------------------------------------------

void QVPdfObjectsView::handleSingleTap(gesture::Recognizer& recognizer) {
  if (isSketchMode_) return;
  // Emptied first, so that the list holds only what this tap finds.
  state()->objectsAtSelection().clear();
  const QPointF p = recognizer.locationIn(hostToCanvas());
  const int cmd = command();
  // With no text entered yet, a tap with the text tool selects like any other tap.
  if ((cmd == COMMAND_DRAW_TEXT && !currentTextValue_.isEmpty()) || cmd == COMMAND_CAMERA_PLACEMENT ||
      cmd == COMMAND_PLACE_SYMBOL) {
    placeOnTap(p);
    return;
  }
  // Hit testing starts from the canvas's parent, hence the conversion to page view coordinates.
  lockDeleteHiliteUnhilite(canvasToPageView(p));
  if (!state()->objectsAtSelection().empty())
    if (QVPdfContainerVCCommands* s = screen()) s->highlightSelectedObjectAtIndex(0);
}

// Works out what a tap hit, with markers and labels tested before objects. Markers run their
// command, while labels and objects fill the list from which the caller highlights the first
// entry.
void QVPdfObjectsView::lockDeleteHiliteUnhilite(QPointF pointInPageView) {
  QVPdfContainerVCCommands* s = screen();
  Layer* hit = layer_->hitTest(pointInPageView);
  // The markers act on the selection; without one they are empty ground.
  const bool selection = state()->selectedObject() && state()->selectedObjectType() != SELECTED_OBJECT_NONE;
  if (dynamic_cast<QVLockLayer*>(hit) && selection) {
    if (s) s->btnLockUnlock_click();
    return;
  }
  if (dynamic_cast<QVDeleteLayer*>(hit) && selection) {
    if (s) s->btnDelete_click();
    return;
  }
  if (auto* label = dynamic_cast<QVRulerTextLayer*>(hit)) {
    if (s) s->unHighlightSelectedGeometry();
    Layer* owner = label->superlayer();
    // A ruler's label stands for the ruler itself. The sketch's label has the canvas as its parent
    // and so selects nothing.
    if (objkind::shape(owner) && owner->superlayer() == layer_.get()) {
      // The parent link is a plain pointer, so the canvas's children are searched for the shared
      // pointer the list needs.
      for (const auto& sub : layer_->sublayers())
        if (sub.get() == owner) state()->objectsAtSelection().push_back(sub);
    }
    return;
  }
  if (dynamic_cast<QVGotoFormLayer*>(hit)) {
    if (s) s->screen().openPolygonInfo(objkind::shape(state()->selectedObject().get()));
    return;
  }
  // This runs before the object test, so a tap on empty ground clears the selection.
  if (s) s->unHighlightSelectedGeometry();
  if (!objkind::isObjectLayer(hit)) return;
  auto& list = state()->objectsAtSelection();
  // Shapes often overlap, so every visible object under the point is collected in layer order,
  // ready for cycling. If A, B and C were added in turn and the tap lies in A and C, the list is
  // A, C and A is highlighted first. Other kinds give just the one object hit.
  if (objkind::shape(hit)) {
    const QPointF canvasPoint = pageViewToCanvas(pointInPageView);
    for (const auto& sub : layer_->sublayers()) {
      // Objects switched off by kind are not candidates.
      if (!objkind::isObjectLayer(sub.get()) || sub->isHidden()) continue;
      if (!sub->mayContain(canvasPoint)) continue;  // far away: no mapping needed
      if (sub->containsPoint(sub->mapFromParent(canvasPoint))) list.push_back(sub);
    }
    return;
  }
  for (const auto& sub : layer_->sublayers())
    if (sub.get() == hit) list.push_back(sub);
}

void QVPdfObjectsView::handleDoubleTap(gesture::Recognizer& recognizer) {
  if (isSketchMode_) return;
  QVPdfContainerVCCommands* s = screen();
  Layer* selected = state()->selectedObject().get();
  // The selected object decides what happens, not what lies under the finger. With a text, camera
  // or symbol selected the method returns without zooming, even if nothing could be opened.
  switch (state()->selectedObjectType()) {
    case SELECTED_OBJECT_TEXT:
      if (s) {
        s->startEditingText();
        if (s->subSymbolsLayer()) s->subSymbolsLayer()->hide();
      }
      return;
    case SELECTED_OBJECT_CAMERA:
      // A locked camera does not open.
      if (s && !objkind::isLocked(selected)) s->startCamera();
      return;
    case SELECTED_OBJECT_SYMBOL:
      if (QVSymbolLayer* sym = objkind::symbol(selected))
        if (s && sym->symbolInfo && !sym->symbolInfo->formURL().isEmpty()) s->btnGoToForm_click();
      return;
    default:
      break;
  }
  // From a page scale of 12 upwards, a double tap no longer zooms in.
  if (settings()->isDoubleTapZoom() && state()->pdfScale() < 12.0f)
    zoomToDoubleTappedPoint(canvasToPageView(recognizer.locationIn(hostToCanvas())));
}

void QVPdfObjectsView::zoomToDoubleTappedPoint(QPointF point) {
  QVPdfContainerVCCommands* s = screen();
  if (!s || !s->screen().canZoomToRect()) return;
  // The page view is never turned by a transform here (the window turns with
  // the device), so its frame has the proportions of what it shows in every
  // orientation.
  const QSizeF frame = s->screen().pageViewFrameSize().value_or(frame_.size());
  const double zoom = s->screen().pageZoomScale();
  // Each double tap zooms in by half. With a 900 by 600 frame at zoom 2, z is 3 and the rectangle
  // is 300 by 200, centred on the tap; fitting it to the frame gives zoom 3.
  const double z = zoom * 1.5;
  // Written this way round so that a NaN is refused along with zero and negative values.
  if (!(z > 0)) return;
  const double w = frame.width() / z, h = frame.height() / z;
  s->screen().zoomToRect(QRectF(point.x() - w / 2, point.y() - h / 2, w, h), true);
}

void QVPdfObjectsView::handleMove(gesture::Recognizer& recognizer) {
  // The cast is valid because only the pan recognizer has this handler.
  auto& pan = static_cast<gesture::PanRecognizer&>(recognizer);
  std::shared_ptr<Layer> selected = state()->selectedObject();
  const int kind = objkind::kindOf(selected.get());
  if (kind == SELECTED_OBJECT_SYMBOL && symbolsFixed()) return;
  if (kind == SELECTED_OBJECT_NONE) return;
  QVSubSymbolsLayer* overlay = screen() ? screen()->subSymbolsLayer() : nullptr;
  switch (pan.state()) {
    case gesture::State::Began:
      if (state()->isCopyObjectMode()) cloneObjectIfCopyObjectMode();
      // Read again because copying may have replaced the selection.
      selected = state()->selectedObject();
      if (objkind::isRulerOrLine(selected.get())) {
        QVShapeLayer* shape = objkind::shape(selected.get());
        // A drag that begins on an end handle is an edit of that end, so the command becomes the
        // matching edit tool.
        if (isEditingObject(pan.locationIn(hostToCanvas()), shape))
          setCommand(shape->shapeType() == SHAPE_TYPE_RULER ? COMMAND_EDIT_RULER : COMMAND_EDIT_LINE);
      }
      break;
    case gesture::State::Changed: {
      const QPointF d = pan.translationIn(hostToCanvas());
      // The translation is set back to zero after each step, so d is only the latest movement.
      // Total movements of 5 and then 8 arrive as 5 and 3; without the reset the object would move
      // 13.
      pan.setTranslation(QPointF(), hostToCanvas());
      Layer* l = selected.get();
      objkind::movePosition(l, d);
      if (QVShapeLayer* shape = objkind::shape(l)) {
        if (objkind::isRulerOrLine(shape)) {
          // The ends are stored apart from the layer's position and must move with it, or a later
          // end-point edit would start from the old place.
          shape->setStartPoint(shape->startPoint() + d);
          shape->setEndPoint(shape->endPoint() + d);
          // The overlay sits halfway between the ends: (10, 10) and (90, 30) put it at (50, 20).
          if (overlay) overlay->movePositionTo(QVHelper::getMidPoint(shape->startPoint(), shape->endPoint()));
        } else if (overlay) {
          overlay->movePositionTo(shape->position());
        }
      } else if (objkind::text(l)) {
        // For a text the overlay follows the top-left corner of its frame, not its position.
        if (overlay) overlay->movePositionTo(l->frame().topLeft());
      } else if (overlay) {
        overlay->movePositionTo(l->position());
      }
      break;
    }
    case gesture::State::Ended:
    case gesture::State::Cancelled:
      // A drag taken away by the system still moved the object.
      markChanged();
      break;
    default:
      break;
  }
}

void QVPdfObjectsView::handleScale(gesture::Recognizer& recognizer) {
  auto& pinch = static_cast<gesture::PinchRecognizer&>(recognizer);
  if (pinch.state() != gesture::State::Changed) return;
  Layer* l = state()->selectedObject().get();
  bool applied = false;
  if (QVShapeLayer* shape = objkind::shape(l)) {
    // Rulers, lines and areas keep their size under a pinch.
    if (shape->shapeType() == SHAPE_TYPE_NORMAL || shape->shapeType() == SHAPE_TYPE_MARK) {
      shape->updateShapeScale(pinch.scale());
      applied = true;
    }
  } else if (QVTextLayer* t = objkind::text(l)) {
    // A hidden text is left alone.
    if (!t->isHidden()) {
      t->updateScale(pinch.scale());
      if (QVSubSymbolsLayer* overlay = screen() ? screen()->subSymbolsLayer() : nullptr)
        overlay->movePositionTo(t->frame().topLeft());
      applied = true;
    }
  }
  if (!applied) return;
  // Each factor is applied on top of the last, so the recognizer restarts from 1. Total scales of
  // 1.1 and then 1.21 arrive as 1.1 twice; without the reset the object would end at 1.331.
  pinch.setScale(1.0);
  markChanged();
}

// Runs in every state the recognizer reports. As the angle is set back to zero after use, a final
// call without new movement turns nothing further.
void QVPdfObjectsView::handleRotate(gesture::Recognizer& recognizer) {
  auto& rot = static_cast<gesture::RotationRecognizer&>(recognizer);
  Layer* l = state()->selectedObject().get();
  const int kind = objkind::kindOf(l);
  if (kind == SELECTED_OBJECT_SYMBOL && symbolsFixed()) return;
  if (kind == SELECTED_OBJECT_NONE) return;
  if (objkind::isRulerOrLine(l)) {
    // Rulers and lines do not turn. The angle is dropped, so it cannot build up and reach an
    // object later.
    rot.setRotation(0);
    return;
  }
  // Only the angle since the last call is added, for the same reason as the resets in handleMove
  // and handleScale.
  objkind::rotateBy(l, rot.rotation());
  rot.setRotation(0);
  markChanged();
}
