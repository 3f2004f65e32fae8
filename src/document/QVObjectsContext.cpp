#include "document/QVObjectsContext.h"

#include <cmath>

#include "context/QVHelper.h"
#include "context/QVSettings.h"
#include "document/QVDrawingContext.h"
#include "document/QVDrawingFiles.h"
#include "document/QVDrawingSettings.h"

namespace objctx {
namespace {
const QVSettings* settings() { return links().settings ? links().settings->settings() : nullptr; }
// What the getters without a fallback of their own read when no settings are
// linked.
const QVSettings& settingsOrDefaults() {
  static const QVSettings defaults;
  const QVSettings* s = settings();
  return s ? *s : defaults;
}
// Without linked values the defaults are read and writes go nowhere.
const QVDrawingContext& state() {
  static const QVDrawingContext none;
  return links().drawing ? *links().drawing : none;
}
}  // namespace

bool isShowLockSymbol() { return settings() && settings()->isShowLockSymbol(); }
bool isShowDeleteSymbol() { return settings() && settings()->isShowDeleteSymbol(); }
bool isShowCameraPhoto() { return settings() && settings()->isShowCameraPhoto(); }
QColor normalShapeColor() { return settings() ? settings()->normalShapeColor() : QColor(Qt::red); }
double textFontSize() { return settings() ? settings()->textFontSize() : 20.0; }
int loadDataFrom() { return settings() ? settings()->loadDataFrom() : 0; }

bool isIPhone() { return links().settings && links().settings->isPhone(); }
int currentCommand() { return settingsOrDefaults().currentCommand(); }
int fingerToPointGap() { return settingsOrDefaults().fingerToPointGap(); }
double viewRotation() { return settingsOrDefaults().viewRotation(); }
bool isMetric() { return settingsOrDefaults().isMetric(); }
QColor rulerShapeColor() { return settingsOrDefaults().rulerShapeColor(); }

double pdfScale() { return state().pdfScale(); }
double pdfScaleToScale1() { return state().pdfScaleToScale1(); }
double pdfScaleToScale1FromPlist() { return state().pdfScaleToScale1FromPlist(); }
double userDrawingScale() { return state().userDrawingScale(); }
double storedToCanvasRatio() {
  // The ratio itself: on the device that wrote the page it is exactly 1.
  const double ratio = pdfScaleToScale1FromPlist() / pdfScaleToScale1();
  return std::isfinite(ratio) && ratio > 0 ? ratio : 1.0;
}
double zoomFactor() {
  const double k = state().zoomFactor();
  return std::isfinite(k) && k > 0 ? k : 1.0;
}
double textScaleDownValueWhileExport() { return state().textScaleDownValueWhileExport(); }
qint64 cameraNumber() { return state().cameraNumber(); }
void setCameraNumber(qint64 n) {
  if (links().drawing) links().drawing->setCameraNumber(long(n));
}
qint64 symbolTextNextNumber() { return state().symbolTextNextNumber(); }
void setSymbolTextNextNumber(qint64 n) {
  if (links().drawing) links().drawing->setSymbolTextNextNumber(long(n));
}
int currentPageNo() { return int(state().currentPageNo()); }
void setPdfScaleToScale1FromPlist(double s) {
  if (links().drawing) links().drawing->setPdfScaleToScale1FromPlist(float(s));
}
void setUserDrawingScale(double s) {
  if (links().drawing) links().drawing->setUserDrawingScale(s);
}

QString currentDrawingDataPathFile(const QString& name) {
  return links().files ? links().files->dataPathFile(name) : QString();
}
QString photoPathFile(const QString& name) {
  return links().files ? links().files->photoPathFile(name) : QString();
}
QString currentPdfBaseName() { return links().files ? links().files->pdfBaseName() : QString(); }
QString applicationTitle() { return links().files ? links().files->applicationTitle() : QString(); }
QString uniqueId() { return QVHelper::getUniqueId(); }
QString plistVersion() { return QVHelper::instance()->plistVersion(); }
double mmToInchesMultiplyValue() { return QVHelper::mmToInchesMultiplyValue; }
double meterToFeetsMultiplyValue() { return QVHelper::meterToFeetsMultiplyValue; }
qint64 getRoundNumberFromDouble(double value, qint64 roundingTo) {
  return QVHelper::getRoundNumberFromDouble(value, roundingTo);
}

double getAngle(QPointF s, QPointF e) { return QVHelper::getAngle(s, e); }
QPointF getPoint(QPointF p, double a, double d) { return QVHelper::getPoint(p, float(a), float(d)); }
QPointF getMidPoint(QPointF a, QPointF b) { return QVHelper::getMidPoint(a, b); }
double getDistance(QPointF a, QPointF b) { return QVHelper::getDistance(a, b); }
double getRoation(QPointF a, QPointF b) { return QVHelper::getRoation(a, b); }

Links& links() {
  static Links l;
  return l;
}
Layer* canvasLayer() { return links().canvasLayer; }
QVSubSymbolsLayer* subSymbolsLayer() { return links().subSymbolsLayer; }
QPointF canvasToExportView(QPointF p) { return links().canvasToExportView ? links().canvasToExportView(p) : p; }

}  // namespace objctx
