#include "document/QVRecordValues.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QSet>
#include <cmath>
#include <limits>

#include "platform/NumberText.h"
#include "platform/Plist.h"

Q_LOGGING_CATEGORY(lcRecords, "pz.document")

namespace records {
namespace {

bool fitsFloat(double v) {
  return std::isfinite(v) && std::fabs(v) <= double(std::numeric_limits<float>::max());
}

}  // namespace

void logOnce(const QString& what) {
  static QSet<QString> logged;
  if (logged.contains(what)) return;
  logged.insert(what);
  qCDebug(lcRecords).noquote() << "data file:" << what << "(logged once)";
}

double realFloat(const QVariantMap& d, const QString& key, double fallback) {
  const auto v = plist::real(d, key);
  if (!v) return fallback;
  if (!fitsFloat(*v)) {
    logOnce(QStringLiteral("\"%1\" beyond single precision read as missing").arg(key));
    return fallback;
  }
  return *v;
}

double realDouble(const QVariantMap& d, const QString& key, double fallback) {
  return plist::real(d, key).value_or(fallback);
}

QPointF point(const QVariantMap& d, const QString& key) {
  const auto p = num::parsePoint(plist::string(d, key));
  if (!p) return QPointF();
  if (!fitsFloat(p->x()) || !fitsFloat(p->y())) {
    logOnce(QStringLiteral("point \"%1\" beyond single precision read as missing").arg(key));
    return QPointF();
  }
  return *p;
}

std::optional<double> scaledFloat(double value, double factor) {
  const double v = value * factor;
  if (!fitsFloat(v)) return std::nullopt;
  return v;
}

}  // namespace records
