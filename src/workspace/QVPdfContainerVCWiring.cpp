// The drawing screen's object commands wired to its parts: each page view
// gets an annotation canvas, the toolbox and the bottom bar call the
// commands, the colour panel is made, and the commands reach the page view.
#include "workspace/QVPdfContainerVC.h"

#include "workspace/QVPdfContainerState.h"
#include "document/QVPlistPdfLayers.h"
#include "document/QVShapePath.h"
#include "workspace/QVBottomBarManager.h"
#include "workspace/QVColorPickerVC.h"
#include "workspace/QVObjectCommandsTarget.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVPdfObjectsView.h"
#include "workspace/QVToolBarVC.h"

#include <QDesktopServices>
#include <QPointer>
#include <vector>

namespace {

// The canvases alive, found by their layer.
std::vector<QPointer<QVPdfObjectsView>>& canvases() {
  static std::vector<QPointer<QVPdfObjectsView>> list;
  return list;
}

QVPdfObjectsView* objectsViewOf(const Layer* layer) {
  if (!layer) return nullptr;
  auto& list = canvases();
  list.erase(std::remove_if(list.begin(), list.end(), [](const QPointer<QVPdfObjectsView>& p) { return p.isNull(); }),
             list.end());
  for (const auto& c : list)
    if (c->layer() == layer) return c;
  return nullptr;
}

// The drawing screen's canvases: an annotation canvas for each page view.
class ObjectsCanvasMaker : public QVPDFScrollView::CanvasMaker {
 public:
  std::shared_ptr<Layer> makeCanvas(QVPDFScrollView& view, const QRectF&) override {
    // The canvas covers the page at the fit scale; it lives as long as the
    // page view.
    const QRectF page(QPointF(0, 0), view.mediaBox().size() * double(view.fitScale()));
    auto* canvas = new QVPdfObjectsView(page, &view);
    canvas->initializeOthers();
    canvas->attachToView(&view);
    canvases().emplace_back(canvas);
    return canvas->layerPtr();
  }
  void updateCanvasScale(Layer& layer, float pdfScale) override {
    if (QVPdfObjectsView* c = objectsViewOf(&layer)) {
      c->updateScale(pdfScale);
    } else {
      const double k = double(pdfScale) * double(QVPdfContainerState::instance()->pdfScaleToScale1());
      layer.setAffineTransform(QTransform::fromScale(k, k));
    }
  }
};

}  // namespace

// Makes each page view's annotation canvas (QVPdfContainerVC.cpp).
QVPDFScrollView::CanvasMaker* drawingCanvasMaker() {
  static ObjectsCanvasMaker maker;  // it holds no state of its own
  return &maker;
}

void QVPdfContainerVC::wireObjectCommands() {
  makeCurrent();

  QVPdfContainerVCCommands::Hooks& h = QVPdfContainerVCCommands::hooks();
  h.canvas = [this] { return objectsViewOf(canvas()); };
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

  if (!h.removeAllCurrentDrawingObjects) h.removeAllCurrentDrawingObjects = [] {
    QVPlistPdfLayers::removeAllCurrentDrawingObjects();
  };
  if (!h.openUrl) h.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

  if (toolBarVC_) {
    setToolBarVC(toolBarVC_);
    toolBarVC_->actions() = {[this] { drawNormalShape(); }, [this] { markShape(); }, [this] { drawArea(); },
                             [this] { drawRuler(); },       [this] { drawLine(); },  [this] { drawText(); },
                             [this] { placeCamera(); }};
  }
  QVColorPickerVC* picker = QVColorPickerVC::newInstance(this);
  picker->hide();
  setColorPickerVC(picker);

  if (bottomBarManager_) {
    bottomBarPort_ = std::make_unique<QVBottomBarAdapter>(bottomBarManager_.get());
    setBottomBar(bottomBarPort_.get());
    bottomBarManager_->setTarget(new QVObjectCommandsTarget(this, this));
    bottomBarManager_->setCurrentShapePath([] {
      auto* c = QVPdfContainerVCCommands::activeCommands();
      QVPdfObjectsView* v = c ? c->objectsView() : nullptr;
      return v ? v->shapePath() : nullptr;
    });
  }
}
