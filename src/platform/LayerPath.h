#pragma once
// Our own path: an ordered list of elements (move, line, quadratic, cubic,
// close) kept as given, so a path stored and read back keeps every element.
// It turns into a QPainterPath only to be painted.

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <array>
#include <vector>

class Path {
 public:
  enum class ElementType { Move = 0, Line = 1, Quad = 2, Cubic = 3, Close = 4 };
  struct Element {
    ElementType type = ElementType::Move;
    // Move, Line: points[0]. Quad: control, end. Cubic: two controls, end.
    std::array<QPointF, 3> points{};
    int pointCount() const;
    bool operator==(const Element& o) const;
  };

  void moveTo(QPointF p);
  void lineTo(QPointF p);
  void quadTo(QPointF control, QPointF end);
  void cubicTo(QPointF c1, QPointF c2, QPointF end);
  void close();
  // Appends another path's elements.
  void append(const Path& other);
  void clear() { elements_.clear(); }
  void reserve(size_t elements) { elements_.reserve(elements); }

  const std::vector<Element>& elements() const { return elements_; }
  bool isEmpty() const { return elements_.empty(); }
  // The end point of the last element (the start of its subpath after a
  // close); (0, 0) for an empty path.
  QPointF currentPoint() const;
  // The box of every point of the path, control points included; an empty
  // path gives an empty rectangle at (0, 0).
  QRectF boundingBox() const;

  QPainterPath toPainterPath() const;  // winding fill
  bool operator==(const Path& o) const { return elements_ == o.elements_; }

 private:
  std::vector<Element> elements_;
};
