/*
 * Gives a symbol's caption a type of its own while leaving its text and drawing to the general
 * marker caption.
 */
#pragma once
// A placed symbol's caption.

#include "document/QVMarkerLayer.h"

// QVSymbolLayer::symbolTextLayer casts to this type unchecked, so a symbol's caption must be
// created as one.
class QVSymbolTextLayer : public QVMarkerTextLayer {
 public:
  // initWithText
  explicit QVSymbolTextLayer(const QString& text) : QVMarkerTextLayer(text) {}
  static std::shared_ptr<QVSymbolTextLayer> initWithText(const QString& text) {
    return std::make_shared<QVSymbolTextLayer>(text);
  }
  void getTextContext(QPainter* context, const Layer* symbolLayer) const {
    QVMarkerTextLayer::getTextContext(context, symbolLayer);
  }
};
