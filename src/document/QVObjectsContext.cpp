#include "document/QVObjectsContext.h"

#include <QSet>
#include <cmath>

#include "platform/Clock.h"
#include "platform/Device.h"

namespace objctx {

Fallback& fallback() {
  static Fallback f;
  return f;
}

bool isShowLockSymbol() { return fallback().isShowLockSymbol; }
bool isShowDeleteSymbol() { return fallback().isShowDeleteSymbol; }
bool isShowCameraPhoto() { return fallback().isShowCameraPhoto; }
QColor normalShapeColor() { return fallback().normalShapeColor; }
double textFontSize() { return fallback().textFontSize; }
int loadDataFrom() { return fallback().loadDataFrom; }

bool isIPhone() { return device::current().phone; }

double pdfScale() { return fallback().pdfScale; }
double pdfScaleToScale1() { return fallback().pdfScaleToScale1; }
double zoomFactor() {
  const double k = pdfScale() * pdfScaleToScale1();
  return std::isfinite(k) && k > 0 ? k : 1.0;
}
double textScaleDownValueWhileExport() { return fallback().textScaleDownValueWhileExport; }
qint64 cameraNumber() { return fallback().cameraNumber; }
void setCameraNumber(qint64 n) { fallback().cameraNumber = n; }
qint64 symbolTextNextNumber() { return fallback().symbolTextNextNumber; }
void setSymbolTextNextNumber(qint64 n) { fallback().symbolTextNextNumber = n; }
int currentPageNo() { return fallback().currentPageNo; }
void setPdfScaleToScale1FromPlist(double s) { fallback().pdfScaleToScale1FromPlist = s; }
void setUserDrawingScale(double s) { fallback().userDrawingScale = s; }
Layer* canvasLayer() { return fallback().canvasLayer; }
QVSubSymbolsLayer* subSymbolsLayer() { return fallback().subSymbolsLayer; }

QPointF canvasToExportView(QPointF p) { return p; }

QString pathPhotos() { return fallback().pathPhotos; }
QString pathPdfDataPlists() { return fallback().pathPdfDataPlists; }
QString currentPdfBaseName() { return fallback().currentPdfBaseName; }
QString applicationTitle() { return fallback().applicationTitle; }

QString uniqueId() {
  // Never the same twice in a run: objects are filed by it.
  static QDateTime last;
  QDateTime t = clk::nowUtc();
  if (last.isValid() && t <= last) t = last.addMSecs(1);
  last = t;
  return t.toString(QStringLiteral("yyyyMMddHHmmsszzz"));
}

QString plistVersion() { return QStringLiteral("3.1"); }

}  // namespace objctx
