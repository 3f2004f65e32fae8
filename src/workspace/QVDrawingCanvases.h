#pragma once
// The drawing screen's canvases: an annotation canvas for each page view,
// each handed the screen's commands.

#include <QPointer>
#include <vector>

#include "workspace/QVPDFScrollView.h"

class Layer;
class QVPdfContainerVCCommands;
class QVPdfObjectsView;

class QVDrawingCanvases : public QVPDFScrollView::CanvasMaker {
 public:
  explicit QVDrawingCanvases(QVPdfContainerVCCommands* commands) : commands_(commands) {}

  std::shared_ptr<Layer> makeCanvas(QVPDFScrollView& view, const QRectF& frame) override;
  void updateCanvasScale(Layer& layer, float pdfScale) override;

  // The canvas alive whose layer this is, or null.
  QVPdfObjectsView* objectsViewOf(const Layer* layer);

 private:
  QVPdfContainerVCCommands* commands_;
  std::vector<QPointer<QVPdfObjectsView>> canvases_;
};
