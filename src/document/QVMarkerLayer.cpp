/*
 * Keeps markers at a constant screen size by scaling them with the inverse of the zoom, and
 * measures and draws their captions. The "To" methods set an absolute scale or rotation and keep
 * the other part of the transform, while the plain ones add to what is there. For an export, the
 * caption is painted separately through the marker's context.
 */
#include "document/QVMarkerLayer.h"

#include <QFont>
#include <algorithm>
#include <cmath>

#include "document/QVAnnotationLayer.h"
#include "document/QVObjectsContext.h"

namespace {
// A caption drawn beside no object reads the defaults (no scale-down, points
// unchanged).
const QVObjectsContext& objectsOf(const Layer* marker) {
  static const QVObjectsContext none;
  // A marker layer has no context of its own; the cast finds it in a class such as QVCameraLayer
  // that also derives from QVAnnotationLayer. A null marker casts to null.
  const auto* object = dynamic_cast<const QVAnnotationLayer*>(marker);
  return object ? object->objects() : none;
}
}  // namespace

bool hasDescender(const QString& text) {
  for (QChar c : text)
    if (QStringView(u"gjpqy").contains(c)) return true;
  return false;
}

QVMarkerTextLayer::QVMarkerTextLayer(const QString& text) {
  setText(text);
  setTextColor(Qt::black);
  setFontFamily(QStringLiteral("Helvetica"));
  setFontSize(kFontSize);
  setAlignment(Alignment::Left);
  setMasksToBounds(false);
  setContentsScale(1.0);
  setAnchorPoint(QPointF(0, 0.5));
  // Comes after the text and font are set, because the size is measured from them.
  updateBounds();
  setPosition(kPlace);
}

QSizeF QVMarkerTextLayer::getTextBoundsSize() const {
  const QSizeF s = preferredSize();
  double w = std::max(0.0, s.width()), h = std::max(0.0, s.height());
  // A natural height of 20 becomes 16.4 for "12" but stays 20 for "page".
  if (!hasDescender(text())) h *= 0.82;
  return QSizeF(w, h);
}

void QVMarkerTextLayer::updateBounds() { setBounds(QRectF(bounds().topLeft(), getTextBoundsSize())); }

void QVMarkerTextLayer::getTextContext(QPainter* context, const Layer* marker) const {
  if (!context) return;
  const QVObjectsContext& objects = objectsOf(marker);
  const double h = bounds().height() * objects.textScaleDownValueWhileExport();
  // Written as a negated test so that NaN is turned away along with zero and negative heights.
  if (!(h > 0) || !std::isfinite(h)) return;
  // The 7-unit gap is added before the mapping, so it is converted together with the marker's
  // position.
  const QPointF canvasPoint = (marker ? marker->position() : QPointF()) + QPointF(7, 0);
  const QPointF p = objects.canvasToExportView(canvasPoint);
  context->save();
  // Puts the text's top h / 1.7 above the mapped point: 10 above for a height of 17. It must
  // precede the scaling, which would otherwise scale this shift too.
  context->translate(p.x(), p.y() - h / 1.7);
  // Laid out at a reference size and scaled, so fractional sizes keep their
  // proportions.
  QFont font(QStringLiteral("Helvetica"));
  font.setPixelSize(100);
  context->scale(h / 100, h / 100);
  context->setFont(font);
  context->setPen(QColor::fromRgbF(0.01, 0.01, 0.01, 1));
  context->drawText(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text());
  context->restore();
}

QVMarkerLayer::QVMarkerLayer() {
  setBounds(QRectF(0, 0, kSide, kSide));
  Layer::getAllActionsToDisable();
}

void QVMarkerLayer::addCaption(const QString& text) {
  // Without this the former label would stay among the sublayers when the caption is replaced.
  if (caption_) caption_->removeFromSuperlayer();
  caption_ = std::make_shared<QVMarkerTextLayer>(text);
  addSublayer(caption_);
}

double QVMarkerLayer::currentZoom(const QVObjectsContext& objects) { return objects.zoomFactor(); }

// Repeating the call with the same k changes nothing, whereas updateMarkerScale adds up: two calls
// with 2 shrink the marker to a quarter. An unusable k leaves the transform as it was.
void QVMarkerLayer::updateMarkerScaleTo(double k) {
  if (!std::isfinite(k) || k <= 0) return;
  setScaleAndRotation(1 / k, transformRotation());
}

void QVMarkerLayer::updateMarkerScale(double x) {
  if (!std::isfinite(x) || x <= 0) return;
  scaleBy(1 / x);
}

void QVMarkerLayer::updateMarkerRotation(double angle) { rotateBy(angle); }

void QVMarkerLayer::updateMarkerRotationTo(double angle) {
  // Read first, because the new transform below holds only the rotation and would lose the zoom
  // compensation.
  const double s = transformScale();
  QTransform t;
  t.rotateRadians(angle);
  setAffineTransform(t);
  scaleBy(s);
}
