#pragma once
// Numbers and points read from the records of a drawing's data file. Every
// object keeps what it reads, and the periodic save writes it back: a value
// that does not fit what the object holds (a single-precision real beyond
// its range, a point that a float cannot carry) reads as the key's missing
// value, so no later save can fail on it. Each kind of replacement is logged
// once.

#include <QPointF>
#include <QString>
#include <QStringView>
#include <QVariantMap>
#include <array>
#include <cstring>
#include <functional>
#include <optional>

namespace records {

// A single-precision value of the record: missing, of another type or out
// of float range reads as `fallback`.
double realFloat(const QVariantMap& d, const QString& key, double fallback);
// A double value of the record; missing or of another type: `fallback`.
double realDouble(const QVariantMap& d, const QString& key, double fallback);
// A point text of the record; missing, malformed or beyond float range:
// (0, 0).
QPointF point(const QVariantMap& d, const QString& key);

// The values of a record's keys among `keys`, found in one pass over the
// record (a page holds thousands of records, each read field by field).
// A key the record lacks gives null.
template <size_t N>
class Fields {
 public:
  Fields(const QVariantMap& d, const std::array<QStringView, N>& keys) {
    values_.fill(nullptr);
    size_t next = 0;  // records and key lists are both mostly in sorted order
    for (auto it = d.cbegin(); it != d.cend(); ++it) {
      const QString& key = it.key();
      for (size_t n = 0; n < N; ++n) {
        const size_t i = (next + n) % N;
        if (keys[i].size() == key.size() &&
            std::memcmp(keys[i].utf16(), key.utf16(), size_t(key.size()) * sizeof(char16_t)) == 0) {
          values_[i] = &it.value();
          next = i + 1;
          break;
        }
      }
    }
  }
  const QVariant* operator[](size_t i) const { return values_[i]; }

 private:
  std::array<const QVariant*, N> values_;
};

// realFloat, realDouble and point for a value already found; `key` names it
// in the log.
double realFloat(const QVariant* v, QStringView key, double fallback);
double realDouble(const QVariant* v, double fallback);
QPointF point(const QVariant* v, QStringView key);

// A value converted from the writing device's canvas units (multiplied by
// `factor`); nothing when the result no longer fits a float.
std::optional<double> scaledFloat(double value, double factor);

// Logs what was replaced or kept unread, once per run for each text. Any
// thread.
void logOnce(const QString& what);

// Runs f(begin, end) over [0, n) in runs of `chunk`, on the thread pool as
// well as on the calling thread, and returns when every run is done. f must
// only read what other runs share.
void inChunks(qsizetype n, qsizetype chunk, const std::function<void(qsizetype, qsizetype)>& f);

}  // namespace records
