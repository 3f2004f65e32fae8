#include "document/DocumentContext.h"

#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>

namespace docctx {

State& state() {
  static State s;
  return s;
}

double pdfScale() { return state().pdfScale; }
double pdfScaleToScale1() { return state().pdfScaleToScale1; }
double pdfScaleToScale1FromPlist() { return state().pdfScaleToScale1FromPlist; }
double userDrawingScale() { return state().userDrawingScale; }
double textScaleDownValueWhileExport() { return state().textScaleDownValueWhileExport; }

double zoomFactor() {
  const double k = pdfScale() * pdfScaleToScale1();
  return std::isfinite(k) && k > 0 ? k : 1.0;
}

int currentCommand() { return state().currentCommand; }
int fingerToPointGap() { return state().fingerToPointGap; }
double viewRotation() { return state().viewRotation; }
bool isMetric() { return state().isMetric; }
QColor rulerShapeColor() { return QColor::fromRgbF(1, 0, 0, 1); }
bool isIPhone() { return device::current().phone; }

QString uniqueId() { return clk::nowUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz")); }
QString plistVersion() { return QStringLiteral("3.1"); }
double mmToInchesMultiplyValue() { return 0.03937007874016; }
double meterToFeetsMultiplyValue() { return 3.280839895013; }

qint64 getRoundNumberFromDouble(double value, qint64 roundingTo) {
  // Guarded: nothing measurable is this long, and the ten added below must
  // not overflow.
  if (!std::isfinite(value)) return 0;
  value = std::clamp(value, -9e18, 9e18);
  const qint64 t = num::toInteger(value);
  const qint64 m = roundingTo != 0 ? t - t % roundingTo : t;
  return value - double(m) > 5.0 ? m + 10 : m;
}

double getAngle(QPointF s, QPointF e) { return std::atan2(e.y() - s.y(), e.x() - s.x()); }
QPointF getPoint(QPointF p, double a, double d) { return QPointF(p.x() + d * std::cos(a), p.y() + d * std::sin(a)); }
QPointF getMidPoint(QPointF a, QPointF b) { return QPointF((a.x() + b.x()) / 2, (a.y() + b.y()) / 2); }
double getDistance(QPointF a, QPointF b) { return std::hypot(b.x() - a.x(), b.y() - a.y()); }
double getRoation(QPointF a, QPointF b) {
  if (a == b) return 0;
  if (a.x() == b.x()) return b.y() > a.y() ? M_PI / 2 : -M_PI / 2;
  return std::atan((b.y() - a.y()) / (b.x() - a.x()));
}

}  // namespace docctx
