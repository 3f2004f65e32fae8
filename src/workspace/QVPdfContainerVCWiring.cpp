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

#include <QDesktopServices>
#include <QPointer>
#include <vector>

QVPdfObjectsView* QVDrawingCanvases::objectsViewOf(const Layer* layer) {
  if (!layer) return nullptr;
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
  auto* canvas = new QVPdfObjectsView(page, &view);
  canvas->setCommands(commands_);
  canvas->setObjectsContext(&state_->objects());
  canvas->initializeOthers();
  canvas->attachToView(&view);
  canvases_.emplace_back(canvas);
  return canvas->layerPtr();
}

void QVDrawingCanvases::updateCanvasScale(Layer& layer, float pdfScale) {
  if (QVPdfObjectsView* c = objectsViewOf(&layer)) {
    c->updateScale(pdfScale);
  } else {
    const double k = double(pdfScale) * double(state_->pdfScaleToScale1());
    layer.setAffineTransform(QTransform::fromScale(k, k));
  }
}

QVDrawingCanvases* QVPdfContainerVC::canvasMaker() {
  if (!canvasMaker_) canvasMaker_ = std::make_unique<QVDrawingCanvases>(commands_.get(), state_.get());
  return canvasMaker_.get();
}

void QVPdfContainerVC::wireObjectCommands() {
  QVPdfContainerVCCommands::Hooks& h = commands_->hooks();
  h.canvas = [this] { return canvasMaker()->objectsViewOf(canvas()); };
  h.screenView = [this]() -> QWidget* { return this; };
  h.setPageScrollAndZoomEnabled = [this](bool enabled) {
    // While the page stands still the canvas keeps the mouse to itself, and
    // only two fingers or the middle button move the page.
    if (QVPdfObjectsView* c = objectsView()) c->gestureHost()->setConsumesEvents(!enabled);
    if (pdfScrollView_) pdfScrollView_->setScrollEnabled(enabled);
  };
  h.setPageScrollEnabled = [this](bool enabled) {
    if (pdfScrollView_) pdfScrollView_->setScrollEnabled(enabled);
  };
  h.pageZoomScale = [this] { return pdfScrollView_ ? double(pdfScrollView_->zoomScale()) : 1.0; };
  h.pageViewFrameSize = [this] { return pdfScrollView_ ? QSizeF(pdfScrollView_->size()) : QSizeF(size()); };
  h.zoomToRect = [this](QRectF rect, bool) {
    if (pdfScrollView_) pdfScrollView_->zoomToRect(rect);
  };

  if (!h.removeAllCurrentDrawingObjects)
    h.removeAllCurrentDrawingObjects = [this] {
      QVPlistPdfLayers::removeAllCurrentDrawingObjects(state_->objects());
    };
  if (!h.openUrl) h.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

  if (toolBarVC_) {
    commands_->setToolBarVC(toolBarVC_);
    QVPdfContainerVCCommands* c = commands_.get();
    toolBarVC_->actions() = {[c] { c->drawNormalShape(); }, [c] { c->markShape(); }, [c] { c->drawArea(); },
                             [c] { c->drawRuler(); },       [c] { c->drawLine(); },  [c] { c->drawText(); },
                             [c] { c->placeCamera(); }};
  }
  QVColorPickerVC* picker = QVColorPickerVC::newInstance(this);
  picker->hide();
  commands_->setColorPickerVC(picker);

  if (bottomBarManager_) {
    bottomBarPort_ = std::make_unique<QVBottomBarAdapter>(bottomBarManager_.get());
    commands_->setBottomBar(bottomBarPort_.get());
    bottomBarManager_->setTarget(new QVObjectCommandsTarget(commands_.get(), this));
    bottomBarManager_->setCurrentShapePath([this] {
      QVPdfObjectsView* v = objectsView();
      return v ? v->shapePath() : nullptr;
    });
  }
}
