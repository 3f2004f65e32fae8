#pragma once
// Plane geometry of rulers, lines and decorations. Points are single-precision
// pairs in the caller's coordinates; y grows downwards, angles are radians
// from the positive x axis towards the positive y axis.

#include <QPointF>

namespace geom {

// atan2 of (end.y - start.y, end.x - start.x).
float angle(QPointF start, QPointF endPoint);
// The point at a distance along an angle, computed in double precision.
QPointF pointAt(QPointF point, float angleInRad, float distance);
QPointF midPoint(QPointF point1, QPointF point2);
float distance(QPointF point1, QPointF point2);
// atan of the slope, between -pi/2 and pi/2; 0 for equal points.
float rotation(QPointF point1, QPointF point2);

}  // namespace geom
