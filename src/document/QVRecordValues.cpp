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

double realFloat(const QVariant* v, QStringView key, double fallback) {
  const auto r = plist::realValue(v);
  if (!r) return fallback;
  if (!fitsFloat(*r)) {
    logOnce(QStringLiteral("\"%1\" beyond single precision read as missing").arg(key));
    return fallback;
  }
  return *r;
}

double realDouble(const QVariant* v, double fallback) { return plist::realValue(v).value_or(fallback); }

QPointF point(const QVariant* v, QStringView key) {
  if (!v || v->typeId() != QMetaType::QString) return QPointF();
  const auto p = num::parsePoint(*static_cast<const QString*>(v->constData()));
  if (!p) return QPointF();
  if (!fitsFloat(p->x()) || !fitsFloat(p->y())) {
    logOnce(QStringLiteral("point \"%1\" beyond single precision read as missing").arg(key));
    return QPointF();
  }
  return *p;
}

namespace {
const QVariant* find(const QVariantMap& d, const QString& key) {
  auto it = d.constFind(key);
  return it == d.cend() ? nullptr : &*it;
}
}  // namespace

double realFloat(const QVariantMap& d, const QString& key, double fallback) {
  return realFloat(find(d, key), key, fallback);
}

double realDouble(const QVariantMap& d, const QString& key, double fallback) {
  return realDouble(find(d, key), fallback);
}

QPointF point(const QVariantMap& d, const QString& key) { return point(find(d, key), key); }

std::optional<double> scaledFloat(double value, double factor) {
  const double v = value * factor;
  if (!fitsFloat(v)) return std::nullopt;
  return v;
}

}  // namespace records
