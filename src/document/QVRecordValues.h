#pragma once
// Numbers and points read from the records of a drawing's data file. Every
// object keeps what it reads, and the periodic save writes it back: a value
// that does not fit what the object holds (a single-precision real beyond
// its range, a point that a float cannot carry) reads as the key's missing
// value, so no later save can fail on it. Each kind of replacement is logged
// once.

#include <QPointF>
#include <QString>
#include <QVariantMap>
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

// A value converted from the writing device's canvas units (multiplied by
// `factor`); nothing when the result no longer fits a float.
std::optional<double> scaledFloat(double value, double factor);

// Logs what was replaced or kept unread, once per run for each text.
void logOnce(const QString& what);

}  // namespace records
