/*
 * Gives drawing code one set of plain functions over the shared state, so it need not know which
 * object holds a value. Scales and zoom come from QVPdfContainerState, tool, units and colour from
 * QVSettings, and identifiers and geometry from QVHelper. Nothing is cached here: each call asks
 * the shared objects again.
 */
#include "document/DocumentContext.h"

#include "context/QVHelper.h"
#include "context/QVPdfContainerState.h"
#include "context/QVSettings.h"

#include <algorithm>
#include <cmath>

namespace docctx {
namespace {
QVPdfContainerState* state() { return QVPdfContainerState::instance(); }
// Fetched anew on each call, so replaced settings take effect at once; QVHelper must hold settings
// before the functions below are used.
QVSettings* settings() { return QVHelper::instance()->settings(); }
}  // namespace

double pdfScale() { return state()->pdfScale(); }
double pdfScaleToScale1() { return state()->pdfScaleToScale1(); }
double pdfScaleToScale1FromPlist() { return state()->pdfScaleToScale1FromPlist(); }
double userDrawingScale() { return state()->userDrawingScale(); }
double textScaleDownValueWhileExport() { return state()->textScaleDownValueWhileExport(); }

double zoomFactor() {
  const double k = state()->zoomFactor();
  // Zero, negative, infinite and NaN zooms become 1.0, so callers can divide by the result; 2.5
  // passes through unchanged.
  return std::isfinite(k) && k > 0 ? k : 1.0;
}

int currentCommand() { return settings()->currentCommand(); }
int fingerToPointGap() { return settings()->fingerToPointGap(); }
double viewRotation() { return settings()->viewRotation(); }
bool isMetric() { return settings()->isMetric(); }
QColor rulerShapeColor() { return settings()->rulerShapeColor(); }
bool isIPhone() { return QVHelper::instance()->isIPhone(); }

QString uniqueId() { return QVHelper::getUniqueId(); }
QString plistVersion() { return QVHelper::instance()->plistVersion(); }
double mmToInchesMultiplyValue() { return QVHelper::mmToInchesMultiplyValue; }
double meterToFeetsMultiplyValue() { return QVHelper::meterToFeetsMultiplyValue; }

qint64 getRoundNumberFromDouble(double value, qint64 roundingTo) {
  return QVHelper::getRoundNumberFromDouble(value, roundingTo);
}

double getAngle(QPointF s, QPointF e) { return QVHelper::getAngle(s, e); }
// Angle and distance are narrowed to float, leaving about seven significant digits: a distance of
// 16777217 arrives as 16777216.
QPointF getPoint(QPointF p, double a, double d) { return QVHelper::getPoint(p, float(a), float(d)); }
QPointF getMidPoint(QPointF a, QPointF b) { return QVHelper::getMidPoint(a, b); }
double getDistance(QPointF a, QPointF b) { return QVHelper::getDistance(a, b); }
double getRoation(QPointF a, QPointF b) { return QVHelper::getRoation(a, b); }

}  // namespace docctx
