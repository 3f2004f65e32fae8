/*
 * Holds a path with its pen and fill and paints them on request. Setters that touch the outline
 * call geometryWillChange() before the field changes, while colours need only contentChanged().
 */
#include "platform/LayerShape.h"

#include <QPainter>
#include <cmath>

void ShapeLayer::setPath(const Path& p) {
  geometryWillChange();
  path_ = p;
  // Converted once here, since both paintedRect() and paintContent() read it.
  painterPath_ = p.toPainterPath();
  contentChanged();
}

void ShapeLayer::setLineWidth(double w) {
  geometryWillChange();
  // NaN and infinities become 0, which paintContent() takes as no stroke.
  lineWidth_ = std::isfinite(w) ? std::max(0.0, w) : 0.0;
  contentChanged();
}

void ShapeLayer::setStrokeColor(const QColor& c) {
  stroke_ = c;
  contentChanged();
}

void ShapeLayer::setFillColor(const QColor& c) {
  fill_ = c;
  contentChanged();
}

void ShapeLayer::setLineCap(Qt::PenCapStyle c) {
  geometryWillChange();
  cap_ = c;
  contentChanged();
}

void ShapeLayer::setLineJoin(Qt::PenJoinStyle j) {
  geometryWillChange();
  join_ = j;
  contentChanged();
}

QRectF ShapeLayer::paintedRect() const {
  // Miter joins may reach beyond half the width; the miter limit bounds it.
  const double m = lineWidth_ * 5 + 1;
  // A width of 2 widens the box by 11 on each side.
  return painterPath_.controlPointRect().adjusted(-m, -m, m, m);
}

void ShapeLayer::paintContent(QPainter* painter) {
  if (path_.isEmpty()) return;
  painter->setRenderHint(QPainter::Antialiasing);
  if (fill_.isValid() && fill_.alpha() > 0) painter->fillPath(painterPath_, fill_);
  if (lineWidth_ > 0 && stroke_.isValid() && stroke_.alpha() > 0) {
    QPen pen(stroke_, lineWidth_);
    pen.setCapStyle(cap_);
    pen.setJoinStyle(join_);
    pen.setMiterLimit(10);
    painter->strokePath(painterPath_, pen);
  }
}
