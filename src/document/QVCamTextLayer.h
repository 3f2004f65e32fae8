#pragma once
// A camera's number label (also the selection overlay's number of the
// selected camera).

#include "document/QVMarkerLayer.h"

class QVCamTextLayer : public QVMarkerTextLayer {
 public:
  // initWithNumber
  explicit QVCamTextLayer(const QString& number) : QVMarkerTextLayer(number) {}
  static std::shared_ptr<QVCamTextLayer> initWithNumber(const QString& number) {
    return std::make_shared<QVCamTextLayer>(number);
  }
  void getTextContext(QPainter* context, const Layer* cameraLayer) const {
    QVMarkerTextLayer::getTextContext(context, cameraLayer);
  }
};
