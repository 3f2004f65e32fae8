/*
 * Turns raw record values into numbers and points within float range, with a fallback for those
 * that don't fit, and spreads loops over the thread pool. The overloads that take a map look the
 * key up and pass the result to the pointer overloads, which do the checking. Readers may run
 * inside such a loop, so the set of logged texts they share is guarded by a mutex.
 */
#include "document/QVRecordValues.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QMutex>
#include <QRunnable>
#include <QSemaphore>
#include <QSet>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>
#include <cmath>
#include <limits>

#include "platform/NumberText.h"
#include "platform/Plist.h"

Q_LOGGING_CATEGORY(lcRecords, "pz.document")

namespace records {
namespace {

// Tests magnitude only: 1e39 and NaN fail, while 0.1 passes although a float would round it.
bool fitsFloat(double v) {
  return std::isfinite(v) && std::fabs(v) <= double(std::numeric_limits<float>::max());
}

}  // namespace

void logOnce(const QString& what) {
  static QMutex lock;
  static QSet<QString> logged;
  {
    QMutexLocker locked(&lock);
    if (logged.contains(what)) return;
    logged.insert(what);
  }
  // Runs after the mutex is released, so slow log output doesn't hold up other threads.
  qCDebug(lcRecords).noquote() << "data file:" << what << "(logged once)";
}

void inChunks(qsizetype n, qsizetype chunk, const std::function<void(qsizetype, qsizetype)>& f) {
  chunk = std::max<qsizetype>(1, chunk);
  if (n <= chunk) {
    if (n > 0) f(0, n);
    return;
  }
  std::atomic<qsizetype> next{0};
  auto drain = [&] {
    // The atomic add gives each run to exactly one thread. With n = 100 and chunk = 16 the starts
    // are 0, 16, ... 96, and the last run is cut to [96, 100).
    for (qsizetype b = next.fetch_add(chunk); b < n; b = next.fetch_add(chunk)) f(b, std::min(n, b + chunk));
  };
  struct Helper : QRunnable {
    std::function<void()> work;
    QSemaphore done;
    void run() override {
      work();
      done.release();
    }
  };
  QThreadPool* pool = QThreadPool::globalInstance();
  const qsizetype runs = (n + chunk - 1) / chunk;
  // A few helpers: on a busy machine every one more is one more that may be
  // waited for while it is not running.
  constexpr qsizetype kMaxHelpers = 5;
  // The calling thread takes runs too, hence runs - 1: 100 items in 16s make 7 runs, so 6 helpers
  // at most, capped to 5.
  const qsizetype count = std::min({qsizetype(std::max(0, pool->maxThreadCount())), runs - 1, kMaxHelpers});
  std::vector<std::unique_ptr<Helper>> helpers;
  helpers.reserve(size_t(count));
  for (qsizetype i = 0; i < count; ++i) {
    auto h = std::make_unique<Helper>();
    // The unique_ptr owns the helper, and its semaphore is still needed after run() returns.
    h->setAutoDelete(false);
    h->work = drain;
    pool->start(h.get());
    helpers.push_back(std::move(h));
  }
  drain();
  // A helper that has not started yet has nothing left to do.
  for (auto& h : helpers)
    if (!pool->tryTake(h.get())) h->done.acquire();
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
  // One coordinate out of range discards both.
  if (!fitsFloat(p->x()) || !fitsFloat(p->y())) {
    logOnce(QStringLiteral("point \"%1\" beyond single precision read as missing").arg(key));
    return QPointF();
  }
  return *p;
}

double realFloat(const QVariantMap& d, const QString& key, double fallback) {
  return realFloat(plist::find(d, key), key, fallback);
}

double realDouble(const QVariantMap& d, const QString& key, double fallback) {
  return realDouble(plist::find(d, key), fallback);
}

QPointF point(const QVariantMap& d, const QString& key) { return point(plist::find(d, key), key); }

std::optional<double> scaledFloat(double value, double factor) {
  const double v = value * factor;
  if (!fitsFloat(v)) return std::nullopt;
  return v;
}

}  // namespace records
