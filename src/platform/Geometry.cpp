/*
 * Computes angles, distances and points for lines on a plane, with no state kept between calls. An
 * angle from angle can be handed to pointAt to go on in the same direction.
 */
#include "platform/Geometry.h"

#include <cmath>
#include <numbers>

namespace geom {

float angle(QPointF start, QPointF endPoint) {
  return float(std::atan2(float(endPoint.y() - start.y()), float(endPoint.x() - start.x())));
}

QPointF pointAt(QPointF point, float angleInRad, float distance) {
  const double x = point.x() + double(distance) * std::cos(double(angleInRad));
  const double y = point.y() + double(distance) * std::sin(double(angleInRad));
  return QPointF(float(x), float(y));
}

QPointF midPoint(QPointF p1, QPointF p2) { return QPointF((p1.x() + p2.x()) / 2, (p1.y() + p2.y()) / 2); }

float distance(QPointF p1, QPointF p2) {
  const double dx = p2.x() - p1.x(), dy = p2.y() - p1.y();
  return float(std::sqrt(dx * dx + dy * dy));
}

float rotation(QPointF p1, QPointF p2) {
  const double dx = p2.x() - p1.x(), dy = p2.y() - p1.y();
  if (dx == 0 && dy == 0) return 0;
  // A vertical line has no finite slope, so it is answered before the division.
  if (dx == 0) return float(dy > 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2);
  // Direction is lost here: offsets (1,1) and (-1,-1) both give pi/4.
  return float(std::atan(dy / dx));
}

}  // namespace geom
