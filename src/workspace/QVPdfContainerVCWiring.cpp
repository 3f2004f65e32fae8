// The drawing screen's object commands wired to its parts: each page view
// gets an annotation canvas, the toolbox and the bottom bar call the
// commands, the colour panel is made, and the commands reach the page view.
#include "workspace/QVPdfContainerVC.h"

#include "workspace/QVPdfContainerState.h"
#include "document/QVPlistPdfLayers.h"
#include "document/QVShapePath.h"
#include "workspace/QVBottomBarManager.h"
#include "workspace/QVColorPickerVC.h"
#include "workspace/QVDrawingCanvases.h"
#include "workspace/QVObjectCommandsTarget.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVPdfObjectsView.h"
#include "workspace/QVToolBarVC.h"
#include "workspace/rooms/QVPolygonInfoVC.h"
#include "workspace/rooms/QVRoomsOverlay.h"
#include "context/QVHelper.h"

#include <QDesktopServices>
#include <QPointer>
#include <vector>

// Finds the view behind a canvas layer. The result is null for a null layer and for a layer that
// none of the living canvases owns.
QVPdfObjectsView* QVDrawingCanvases::objectsViewOf(const Layer* layer) {
  if (!layer) return nullptr;
  // Each canvas is a child of its page view and dies with it, which leaves a null QPointer here.
  // These must be swept out before the loop below, which calls into each entry without a null
  // check.
  canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                 [](const QPointer<QVPdfObjectsView>& p) { return p.isNull(); }),
                  canvases_.end());
  for (const auto& c : canvases_)
    if (c->layer() == layer) return c;
  return nullptr;
}

std::shared_ptr<Layer> QVDrawingCanvases::makeCanvas(QVPDFScrollView& view, const QRectF&) {
  // The canvas covers the page at the fit scale; it lives as long as the
  // page view.
  const QRectF page(QPointF(0, 0), view.mediaBox().size() * double(view.fitScale()));
  // The page view becomes the parent and owns the canvas, so the list only watches it and must not
  // delete it.
  auto* canvas = new QVPdfObjectsView(page, &view);
  canvas->setCommands(commands_);
  canvas->setObjectsContext(&state_->objects());
  // The order matters: this call builds the sketch on the objects context and makes the
  // recognizers, so the context is handed over before it. Attaching comes after it, because a
  // canvas attached earlier would have no recognizers to register with the viewport.
  canvas->initializeOthers();
  canvas->attachToView(&view);
  canvases_.emplace_back(canvas);
  return canvas->layerPtr();
}

// A canvas works out its own scale. A layer without one is scaled straight from the page's: a
// pdfScale of 3 with a factor of 0.5 gives a transform of 1.5.
void QVDrawingCanvases::updateCanvasScale(Layer& layer, float pdfScale) {
  if (QVPdfObjectsView* c = objectsViewOf(&layer)) {
    c->updateScale(pdfScale);
  } else {
    const double k = double(pdfScale) * double(state_->pdfScaleToScale1());
    layer.setAffineTransform(QTransform::fromScale(k, k));
  }
}

QVDrawingCanvases* QVPdfContainerVC::canvasMaker() {
  // Made on first use with the commands as they are then. The raw pointers are kept, so the
  // commands must exist before the first call.
  if (!canvasMaker_) canvasMaker_ = std::make_unique<QVDrawingCanvases>(commands_.get(), state_.get());
  return canvasMaker_.get();
}

// ------------------------------------------------------------ the port

QVPdfObjectsView* QVPdfContainerVC::ScreenPort::canvas() const {
  // Resolved anew on each call, so after a page change the commands reach the canvas of the page
  // now open.
  return vc_->canvasMaker()->objectsViewOf(vc_->canvas());
}
QVBottomBarPort* QVPdfContainerVC::ScreenPort::bottomBar() const { return vc_->bottomBarPort_.get(); }
QVColorPickerVC* QVPdfContainerVC::ScreenPort::colorPicker() const { return vc_->colorPicker_; }
QVToolBarVC* QVPdfContainerVC::ScreenPort::toolBar() const { return vc_->toolBarVC_; }
QWidget* QVPdfContainerVC::ScreenPort::screenView() const { return vc_; }
QVPhotoExchangePort* QVPdfContainerVC::ScreenPort::photoExchange() const { return vc_->photoExchange_.get(); }

void QVPdfContainerVC::ScreenPort::setPageScrollAndZoomEnabled(bool enabled) {
  // While the page stands still the canvas keeps the mouse to itself, and
  // only two fingers or the middle button move the page.
  if (QVPdfObjectsView* c = vc_->objectsView()) c->gestureHost()->setConsumesEvents(!enabled);
  if (vc_->pdfScrollView_) vc_->pdfScrollView_->setScrollEnabled(enabled);
}
// Unlike the call above, this leaves the canvas's hold on the mouse events as it was.
void QVPdfContainerVC::ScreenPort::setPageScrollEnabled(bool enabled) {
  if (vc_->pdfScrollView_) vc_->pdfScrollView_->setScrollEnabled(enabled);
}
bool QVPdfContainerVC::ScreenPort::canZoomToRect() const { return true; }
void QVPdfContainerVC::ScreenPort::zoomToRect(QRectF rect, bool) {
  if (vc_->pdfScrollView_) vc_->pdfScrollView_->zoomToRect(rect);
}
double QVPdfContainerVC::ScreenPort::pageZoomScale() const {
  return vc_->pdfScrollView_ ? double(vc_->pdfScrollView_->zoomScale()) : 1.0;
}
// Without a page view the whole screen's size stands in, so callers here do get a value.
std::optional<QSizeF> QVPdfContainerVC::ScreenPort::pageViewFrameSize() const {
  return vc_->pdfScrollView_ ? QSizeF(vc_->pdfScrollView_->size()) : QSizeF(vc_->size());
}

void QVPdfContainerVC::ScreenPort::startCamera() { vc_->startCamera(); }
void QVPdfContainerVC::ScreenPort::openSymbolForm() { emit vc_->symbolFormWanted(); }
void QVPdfContainerVC::ScreenPort::openLegend() { vc_->btnLegend_click(); }
// The shape passed in is not used; the info screen works from the selection overlay instead.
void QVPdfContainerVC::ScreenPort::openPolygonInfo(QVShapeLayer*) {
  QVPolygonInfoVC* info = QVPolygonInfoVC::newInstance();
  info->setSelectionOverlay(vc_->subSymbolsLayer_);
  QVHelper::navigateToView(info, vc_);
}
void QVPdfContainerVC::ScreenPort::logout() { vc_->logout(); }
void QVPdfContainerVC::ScreenPort::removeAllCurrentDrawingObjects() {
  QVPlistPdfLayers::removeAllCurrentDrawingObjects(vc_->state_->objects());
}
void QVPdfContainerVC::ScreenPort::adjustXmlPolygonsPositions(QPointF end) {
  if (vc_->rooms_) vc_->rooms_->adjustXmlPolygonsPositions(end);
}
void QVPdfContainerVC::ScreenPort::startPacman() { emit vc_->pacmanWanted(); }
void QVPdfContainerVC::ScreenPort::openUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

// ------------------------------------------------------------ wiring

void QVPdfContainerVC::wireObjectCommands() {
  if (toolBarVC_) {
    QVPdfContainerVCCommands* c = commands_.get();
    // The actions are matched by position, so their order must follow the toolbox's own list. Each
    // one holds the raw commands pointer, which has to stay valid as long as the toolbox can call
    // it.
    toolBarVC_->actions() = {[c] { c->drawNormalShape(); }, [c] { c->markShape(); }, [c] { c->drawArea(); },
                             [c] { c->drawRuler(); },       [c] { c->drawLine(); },  [c] { c->drawText(); },
                             [c] { c->placeCamera(); }};
  }
  QVColorPickerVC* picker = QVColorPickerVC::newInstance(this);
  // The panel starts hidden and is shown when a sketch starts.
  picker->hide();
  picker->setCommands(commands_.get());
  colorPicker_ = picker;

  if (bottomBarManager_) {
    bottomBarPort_ = std::make_unique<QVBottomBarAdapter>(bottomBarManager_.get());
    bottomBarManager_->setTarget(new QVObjectCommandsTarget(commands_.get(), this));
    // The canvas is looked up at each call rather than captured, since pages come and go. With no
    // canvas open the answer is null.
    bottomBarManager_->setCurrentShapePath([this] {
      QVPdfObjectsView* v = objectsView();
      return v ? v->shapePath() : nullptr;
    });
  }
}
