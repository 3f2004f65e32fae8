#include "document/DocumentContext.h"

#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/NumberText.h"

#include <cmath>

namespace docctx {

double pdfScale() { return 1.0; }
double pdfScaleToScale1() { return 1.0; }
double pdfScaleToScale1FromPlist() { return 1.0; }
double userDrawingScale() { return 1.0; }
double textScaleDownValueWhileExport() { return 1.0; }

double zoomFactor() {
  const double k = pdfScale() * pdfScaleToScale1();
  return std::isfinite(k) && k > 0 ? k : 1.0;
}

int currentCommand() { return 0; }
int fingerToPointGap() { return 30; }
double viewRotation() { return 0; }
bool isMetric() { return true; }
QColor rulerShapeColor() { return QColor::fromRgbF(1, 0, 0, 1); }
bool isIPhone() { return device::current().phone; }

QString uniqueId() { return clk::nowUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz")); }
QString plistVersion() { return QStringLiteral("3.1"); }
double mmToInchesMultiplyValue() { return 0.03937007874016; }
double meterToFeetsMultiplyValue() { return 3.280839895013; }

qint64 getRoundNumberFromDouble(double value, qint64 roundingTo) {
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
