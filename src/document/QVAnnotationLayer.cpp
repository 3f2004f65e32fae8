/*
 * Keeps an object's position convertible between canvas coordinates and PDF page units with one
 * guarded scale, and reads movement, rotation and scale straight from the object's own layer.
 */
#include "document/QVAnnotationLayer.h"

#include "document/QVObjectsContext.h"
#include "document/QVCameraLayer.h"
#include "document/QVTextLayer.h"

#include <cmath>

namespace {
// A zero, negative, infinite or NaN scale becomes 1, so the division below cannot give an infinite
// point. With a scale of 0.5, canvas (200, 100) is stored as (100, 50) and reads back as (200,
// 100).
double guardedScale(const QVObjectsContext& objects) {
  const double s = objects.pdfScaleToScale1();
  return std::isfinite(s) && s > 0 ? s : 1.0;
}
}  // namespace

void QVAnnotationLayer::movePosition(QPointF delta) {
  Layer* l = layer();
  l->setPosition(l->position() + delta);
}

QPointF QVAnnotationLayer::getPositionToScale1() const {
  return layer()->position() * guardedScale(objects());
}

QPointF QVAnnotationLayer::getPositionToPdfScale(const QVObjectsContext& objects, QPointF pdfPoint) {
  return pdfPoint / guardedScale(objects);
}

double QVAnnotationLayer::getRotation() const { return layer()->transformRotation(); }

double QVAnnotationLayer::getScale() const { return layer()->transformScale(); }

bool QVAnnotationLayer::isPelkoLayer(const Layer* layer) {
  // Texts and cameras are objects too, whether or not they take this
  // interface.
  return dynamic_cast<const QVAnnotationLayer*>(layer) != nullptr || dynamic_cast<const QVTextLayer*>(layer) ||
         dynamic_cast<const QVCameraLayer*>(layer);
}

// A cast across from Layer to the interface: null for a null layer or one without the interface,
// so test the result.
QVAnnotationLayer* QVAnnotationLayer::from(Layer* layer) { return dynamic_cast<QVAnnotationLayer*>(layer); }
