#pragma once
// The drawing screen's canvases: an annotation canvas for each page view,
// each handed the screen's commands and its objects' context.

#include <QPointer>
#include <vector>

#include "workspace/QVPDFScrollView.h"

class Layer;
class QVPdfContainerState;
class QVPdfContainerVCCommands;
class QVPdfObjectsView;

class QVDrawingCanvases : public QVPDFScrollView::CanvasMaker {
 public:
  // Both outlive the canvases.
  QVDrawingCanvases(QVPdfContainerVCCommands* commands, QVPdfContainerState* state)
      : commands_(commands), state_(state) {}

  std::shared_ptr<Layer> makeCanvas(QVPDFScrollView& view, const QRectF& frame) override;
  void updateCanvasScale(Layer& layer, float pdfScale) override;

  // The canvas alive whose layer this is, or null.
  QVPdfObjectsView* objectsViewOf(const Layer* layer);

 private:
  QVPdfContainerVCCommands* commands_;
  QVPdfContainerState* state_;
  std::vector<QPointer<QVPdfObjectsView>> canvases_;
};
