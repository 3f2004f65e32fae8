#pragma once
// What the shape objects, their labels and the sketch path read from the
// application context and the drawing screen's state: the scales, the
// settings they follow and the small geometry helpers.

#include <QColor>
#include <QPointF>
#include <QString>

namespace docctx {

// Drawing screen state.
double pdfScale();
double pdfScaleToScale1();
double pdfScaleToScale1FromPlist();
double userDrawingScale();
double textScaleDownValueWhileExport();
// k: the zoom relative to the fit scale; 1 when the scales are unusable.
double zoomFactor();

// Settings.
int currentCommand();
int fingerToPointGap();
double viewRotation();
bool isMetric();
QColor rulerShapeColor();
bool isIPhone();

QString uniqueId();
QString plistVersion();
double mmToInchesMultiplyValue();
double meterToFeetsMultiplyValue();
qint64 getRoundNumberFromDouble(double value, qint64 roundingTo);

// Geometry: angles in radians from +x towards +y (y grows downwards).
double getAngle(QPointF start, QPointF end);
QPointF getPoint(QPointF p, double angleInRad, double distance);
QPointF getMidPoint(QPointF a, QPointF b);
double getDistance(QPointF a, QPointF b);
double getRoation(QPointF a, QPointF b);

}  // namespace docctx
