#pragma once
// What the selection overlay, the text, camera and symbol objects and the
// page store read from the application context, its settings and the drawing
// screen's state, in one place.
//
// Until those are built the values come from `fallback()`, which tests set.

#include <QColor>
#include <QPointF>
#include <QString>

class Layer;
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

// Drawing screen state.
double pdfScale();
double pdfScaleToScale1();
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
// The annotation canvas's layer of the open page, and the selection overlay.
Layer* canvasLayer();
QVSubSymbolsLayer* subSymbolsLayer();

// Canvas coordinates to the coordinates of the view an export renders.
QPointF canvasToExportView(QPointF p);

// Application context.
QString pathPhotos();
QString pathPdfDataPlists();
// The open drawing's file name without folder and extension.
QString currentPdfBaseName();
QString applicationTitle();
QString uniqueId();
QString plistVersion();

struct Fallback {
  bool isShowLockSymbol = true;
  bool isShowDeleteSymbol = true;
  bool isShowCameraPhoto = true;
  QColor normalShapeColor = QColor::fromRgbF(1, 0, 0, 1);
  double textFontSize = 20;
  int loadDataFrom = 1;
  double pdfScale = 1;
  double pdfScaleToScale1 = 1;
  double pdfScaleToScale1FromPlist = 1;
  double userDrawingScale = 1;
  double textScaleDownValueWhileExport = 1;
  qint64 cameraNumber = 1;
  qint64 symbolTextNextNumber = 1;
  int currentPageNo = 1;
  Layer* canvasLayer = nullptr;
  QVSubSymbolsLayer* subSymbolsLayer = nullptr;
  QString pathPhotos;
  QString pathPdfDataPlists;
  QString currentPdfBaseName;
  QString applicationTitle = QStringLiteral("Pelko Zezare");
};
Fallback& fallback();

}  // namespace objctx
