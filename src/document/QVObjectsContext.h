#pragma once
// What the annotation objects, their labels, the sketch path, the selection
// overlay and the page store read from the settings and the drawing values
// the drawing screen links in, in one place.

#include <QColor>
#include <QPointF>
#include <QString>
#include <functional>

class Layer;
class QVDrawingContext;
class QVDrawingFiles;
class QVDrawingSettings;
class QVSubSymbolsLayer;

namespace objctx {

// Settings.
bool isShowLockSymbol();
bool isShowDeleteSymbol();
bool isShowCameraPhoto();
QColor normalShapeColor();
double textFontSize();
int loadDataFrom();

// Device.
bool isIPhone();

int currentCommand();
int fingerToPointGap();
double viewRotation();
bool isMetric();
QColor rulerShapeColor();

// Drawing screen state.
double pdfScale();
double pdfScaleToScale1();
double pdfScaleToScale1FromPlist();
double userDrawingScale();
// Canvas lengths stored by the device that last wrote the open page, in this
// canvas's units: pdfScaleToScale1FromPlist / pdfScaleToScale1, 1 when either
// is unusable.
double storedToCanvasRatio();
// k: the zoom relative to the fit scale; 1 when the scales are unusable.
double zoomFactor();
double textScaleDownValueWhileExport();
qint64 cameraNumber();
void setCameraNumber(qint64 n);
qint64 symbolTextNextNumber();
void setSymbolTextNextNumber(qint64 n);
int currentPageNo();
void setPdfScaleToScale1FromPlist(double s);
void setUserDrawingScale(double s);

// The open drawing's files (links().files); empty without them.
// A file of the open drawing's data folder and a photo of the open drawing,
// by plain name; empty when there is none.
QString currentDrawingDataPathFile(const QString& name);
QString photoPathFile(const QString& name);
// The open drawing's file name without folder and extension.
QString currentPdfBaseName();
QString applicationTitle();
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

// What the drawing screen plugs in: the canvas layer of the open page, the
// selection overlay, the drawing values, the settings and device, the open
// drawing's files, and the mapping of canvas points into the view an export
// renders. Unset: no canvas, no overlay, default drawing values that stay,
// default settings on a tablet, no files, points unchanged.
struct Links {
  Layer* canvasLayer = nullptr;
  QVDrawingContext* drawing = nullptr;
  const QVDrawingSettings* settings = nullptr;
  const QVDrawingFiles* files = nullptr;
  QVSubSymbolsLayer* subSymbolsLayer = nullptr;
  std::function<QPointF(QPointF)> canvasToExportView;
};
Links& links();
Layer* canvasLayer();
QVSubSymbolsLayer* subSymbolsLayer();
QPointF canvasToExportView(QPointF p);

}  // namespace objctx
