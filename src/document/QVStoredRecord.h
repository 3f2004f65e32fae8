#pragma once
// The record an object last built for the data file, kept with the exact
// inputs it was built from. The periodic save asks every object on the page
// for its record although few of them changed: while the inputs are the same
// bit for bit, the kept record (shared, never changed in place) is handed out
// again instead of being built afresh.

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <QVarLengthArray>
#include <QVariantList>
#include <QVariantMap>
#include <cstring>
#include <type_traits>

class RecordInputs {
 public:
  template <class T>
    requires std::is_arithmetic_v<T>
  RecordInputs& operator<<(T v) {
    char raw[sizeof v];
    std::memcpy(raw, &v, sizeof v);
    bytes_.append(raw, qsizetype(sizeof v));
    return *this;
  }
  RecordInputs& operator<<(const QString& s) {
    *this << s.size();
    bytes_.append(reinterpret_cast<const char*>(s.constData()), s.size() * qsizetype(sizeof(QChar)));
    return *this;
  }
  RecordInputs& operator<<(QPointF p) { return *this << p.x() << p.y(); }
  RecordInputs& operator<<(const RecordInputs& other) {
    bytes_.append(other.bytes_.constData(), other.bytes_.size());
    return *this;
  }

  bool isSameAs(const QByteArray& kept) const {
    return kept.size() == bytes_.size() && std::memcmp(kept.constData(), bytes_.constData(), size_t(kept.size())) == 0;
  }
  QByteArray toByteArray() const { return QByteArray(bytes_.constData(), bytes_.size()); }

 private:
  QVarLengthArray<char, 384> bytes_;
};

template <class Value>
class Stored {
 public:
  // The kept value when the inputs are the ones it was built from; else
  // builds, keeps and returns a new one. `build` must use nothing the inputs
  // do not hold.
  template <class Build>
  Value get(const RecordInputs& inputs, Build build) const {
    if (!isKept_ || !inputs.isSameAs(inputs_)) {
      value_ = build();
      inputs_ = inputs.toByteArray();
      isKept_ = true;
    }
    return value_;
  }

 private:
  mutable QByteArray inputs_;
  mutable Value value_;
  mutable bool isKept_ = false;
};

using StoredRecord = Stored<QVariantMap>;
