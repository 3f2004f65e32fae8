/*
 * Builds a path as a flat list of tagged elements and answers questions about it by walking that
 * list in order. Every element has three point slots, and pointCount() tells how many of them
 * carry meaning. No result is kept between calls, so finding the end point, the box or the painter
 * path costs the list's length each time.
 */
#include "platform/LayerPath.h"

#include <algorithm>

int Path::Element::pointCount() const {
  switch (type) {
    case ElementType::Move:
    case ElementType::Line: return 1;
    case ElementType::Quad: return 2;
    case ElementType::Cubic: return 3;
    case ElementType::Close: return 0;
  }
  return 0;
}

bool Path::Element::operator==(const Element& o) const {
  if (type != o.type) return false;
  // Slots past pointCount() are left out, so two Close elements are equal whatever their points
  // hold.
  for (int i = 0; i < pointCount(); ++i)
    if (points[i] != o.points[i]) return false;
  return true;
}

void Path::moveTo(QPointF p) { elements_.push_back({ElementType::Move, {p, {}, {}}}); }
void Path::lineTo(QPointF p) { elements_.push_back({ElementType::Line, {p, {}, {}}}); }
void Path::quadTo(QPointF c, QPointF e) { elements_.push_back({ElementType::Quad, {c, e, {}}}); }
void Path::cubicTo(QPointF c1, QPointF c2, QPointF e) { elements_.push_back({ElementType::Cubic, {c1, c2, e}}); }
void Path::close() { elements_.push_back({ElementType::Close, {}}); }

void Path::append(const Path& other) {
  elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
}

QPointF Path::currentPoint() const {
  // `start` remembers the latest Move for Close to return to: move (1, 1), line (5, 1), close
  // gives (1, 1).
  QPointF start, current;
  for (const auto& e : elements_) {
    switch (e.type) {
      case ElementType::Move: start = current = e.points[0]; break;
      case ElementType::Line: current = e.points[0]; break;
      case ElementType::Quad: current = e.points[1]; break;
      case ElementType::Cubic: current = e.points[2]; break;
      case ElementType::Close: current = start; break;
    }
  }
  return current;
}

QRectF Path::boundingBox() const {
  bool any = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (const auto& e : elements_) {
    for (int i = 0; i < e.pointCount(); ++i) {
      const QPointF p = e.points[i];
      // The first point seeds both corners, otherwise (0, 0) would be drawn into the box: (10, 20)
      // and (30, 5) give x 10, y 5, width 20, height 15.
      if (!any) {
        x0 = x1 = p.x();
        y0 = y1 = p.y();
        any = true;
      } else {
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
      }
    }
  }
  return any ? QRectF(x0, y0, x1 - x0, y1 - y0) : QRectF();
}

QPainterPath Path::toPainterPath() const {
  QPainterPath path;
  // QPainterPath starts with odd-even filling, which would leave holes where subpaths overlap.
  path.setFillRule(Qt::WindingFill);
  for (const auto& e : elements_) {
    switch (e.type) {
      case ElementType::Move: path.moveTo(e.points[0]); break;
      case ElementType::Line: path.lineTo(e.points[0]); break;
      case ElementType::Quad: path.quadTo(e.points[0], e.points[1]); break;
      case ElementType::Cubic: path.cubicTo(e.points[0], e.points[1], e.points[2]); break;
      case ElementType::Close: path.closeSubpath(); break;
    }
  }
  return path;
}
