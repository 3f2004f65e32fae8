#include "platform/Plist.h"

#include <QFile>
#include <QSaveFile>
#include <cmath>
#include <limits>
#include <memory>
#include <plist/plist.h>

namespace plist {
namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr qint64 kEpochOffset = 978307200;

struct NodeDeleter {
  void operator()(plist_t p) const { plist_free(p); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

std::optional<QVariant> toValue(plist_t node, int depth);

std::optional<QVariant> dictToValue(plist_t node, int depth) {
  QVariantMap map;
  plist_dict_iter it = nullptr;
  plist_dict_new_iter(node, &it);
  if (!it) return map;
  for (;;) {
    char* key = nullptr;
    plist_t item = nullptr;
    plist_dict_next_item(node, it, &key, &item);
    if (!item) {
      free(key);
      break;
    }
    auto v = toValue(item, depth + 1);
    QString k = QString::fromUtf8(key ? key : "");
    free(key);
    if (!v) {
      free(it);
      return std::nullopt;
    }
    map.insert(k, *v);
  }
  free(it);
  return map;
}

std::optional<QVariant> toValue(plist_t node, int depth) {
  if (!node || depth > 512) return std::nullopt;
  switch (plist_get_node_type(node)) {
    case PLIST_DICT:
      return dictToValue(node, depth);
    case PLIST_ARRAY: {
      QVariantList list;
      const uint32_t n = plist_array_get_size(node);
      list.reserve(n);
      for (uint32_t i = 0; i < n; ++i) {
        auto v = toValue(plist_array_get_item(node, i), depth + 1);
        if (!v) return std::nullopt;
        list.append(*v);
      }
      return list;
    }
    case PLIST_STRING: {
      uint64_t len = 0;
      const char* s = plist_get_string_ptr(node, &len);
      return QString::fromUtf8(s ? s : "", static_cast<qsizetype>(len));
    }
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return bool(b);
    }
    case PLIST_UINT: {
      uint64_t u = 0;
      plist_get_uint_val(node, &u);
      // Stored as 64-bit two's complement; negative values come back as such.
      return static_cast<qint64>(u);
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      return d;
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      const qint64 ms = (qint64(sec) + kEpochOffset) * 1000 + usec / 1000;
      return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    }
    case PLIST_DATA: {
      uint64_t len = 0;
      const char* p = plist_get_data_ptr(node, &len);
      return QByteArray(p, static_cast<qsizetype>(len));
    }
    case PLIST_UID: {
      uint64_t u = 0;
      plist_get_uid_val(node, &u);
      return static_cast<qint64>(u);
    }
    default:
      return std::nullopt;
  }
}

Node fromValue(const QVariant& v, int depth);

Node fromValue(const QVariant& v, int depth) {
  if (depth > 512) return nullptr;
  switch (kindOf(v)) {
    case Kind::Dict: {
      Node dict(plist_new_dict());
      const QVariantMap map = v.toMap();
      for (auto it = map.cbegin(); it != map.cend(); ++it) {
        Node child = fromValue(it.value(), depth + 1);
        if (!child) return nullptr;
        plist_dict_set_item(dict.get(), it.key().toUtf8().constData(), child.release());
      }
      return dict;
    }
    case Kind::Array: {
      Node arr(plist_new_array());
      for (const QVariant& item : v.toList()) {
        Node child = fromValue(item, depth + 1);
        if (!child) return nullptr;
        plist_array_append_item(arr.get(), child.release());
      }
      return arr;
    }
    case Kind::String:
      return Node(plist_new_string(v.toString().toUtf8().constData()));
    case Kind::Integer:
      return Node(plist_new_uint(static_cast<uint64_t>(v.toLongLong())));
    case Kind::Real: {
      const double d = v.toDouble();
      if (!std::isfinite(d)) return nullptr;
      return Node(plist_new_real(d));
    }
    case Kind::Boolean:
      return Node(plist_new_bool(v.toBool() ? 1 : 0));
    case Kind::Date: {
      const qint64 ms = v.toDateTime().toMSecsSinceEpoch() - kEpochOffset * 1000;
      qint64 sec = ms / 1000, rem = ms % 1000;
      if (rem < 0) {
        rem += 1000;
        --sec;
      }
      if (sec < std::numeric_limits<int32_t>::min() || sec > std::numeric_limits<int32_t>::max())
        return nullptr;
      return Node(plist_new_date(static_cast<int32_t>(sec), static_cast<int32_t>(rem * 1000)));
    }
    case Kind::Data: {
      const QByteArray b = v.toByteArray();
      return Node(plist_new_data(b.constData(), static_cast<uint64_t>(b.size())));
    }
    case Kind::Invalid:
      break;
  }
  return nullptr;
}

}  // namespace

Kind kindOf(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::QVariantMap:
      return Kind::Dict;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
      return Kind::Array;
    case QMetaType::QString:
      return Kind::String;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return Kind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
      return Kind::Real;
    case QMetaType::Bool:
      return Kind::Boolean;
    case QMetaType::QDateTime:
      return Kind::Date;
    case QMetaType::QByteArray:
      return Kind::Data;
    default:
      return Kind::Invalid;
  }
}

std::optional<QVariant> fromData(const QByteArray& data) {
  if (data.isEmpty() || data.size() > std::numeric_limits<int32_t>::max()) return std::nullopt;
  plist_t root = nullptr;
  const auto len = static_cast<uint32_t>(data.size());
  if (plist_is_binary(data.constData(), len))
    plist_from_bin(data.constData(), len, &root);
  else
    plist_from_xml(data.constData(), len, &root);
  if (!root) return std::nullopt;
  Node owner(root);
  return toValue(root, 0);
}

std::optional<QVariant> readFile(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  return fromData(f.readAll());
}

std::optional<QVariantMap> dictFromData(const QByteArray& data) {
  auto v = fromData(data);
  if (!v || kindOf(*v) != Kind::Dict) return std::nullopt;
  return v->toMap();
}

std::optional<QVariantMap> readDictFile(const QString& path) {
  auto v = readFile(path);
  if (!v || kindOf(*v) != Kind::Dict) return std::nullopt;
  return v->toMap();
}

std::optional<QByteArray> toXml(const QVariant& value) {
  Node root = fromValue(value, 0);
  if (!root) return std::nullopt;
  char* xml = nullptr;
  uint32_t len = 0;
  plist_to_xml(root.get(), &xml, &len);
  if (!xml) return std::nullopt;
  QByteArray out(xml, static_cast<qsizetype>(len));
  plist_to_xml_free(xml);
  return out;
}

std::optional<QByteArray> toBinary(const QVariant& value) {
  Node root = fromValue(value, 0);
  if (!root) return std::nullopt;
  char* bin = nullptr;
  uint32_t len = 0;
  plist_to_bin(root.get(), &bin, &len);
  if (!bin) return std::nullopt;
  QByteArray out(bin, static_cast<qsizetype>(len));
  plist_to_bin_free(bin);
  return out;
}

bool writeXmlFile(const QString& path, const QVariant& value) {
  if (path.isEmpty()) return false;
  auto xml = toXml(value);
  if (!xml) return false;
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  if (f.write(*xml) != xml->size()) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

QString string(const QVariantMap& d, const QString& key, const QString& fallback) {
  auto it = d.constFind(key);
  if (it == d.cend() || it->typeId() != QMetaType::QString) return fallback;
  return it->toString();
}

bool boolean(const QVariantMap& d, const QString& key, bool fallback) {
  auto it = d.constFind(key);
  if (it == d.cend() || it->typeId() != QMetaType::Bool) return fallback;
  return it->toBool();
}

std::optional<qint64> integer(const QVariantMap& d, const QString& key) {
  auto it = d.constFind(key);
  if (it == d.cend()) return std::nullopt;
  if (kindOf(*it) == Kind::Integer) return it->toLongLong();
  if (kindOf(*it) == Kind::Real) {
    const double r = it->toDouble();
    if (!std::isfinite(r) || r < -9.2e18 || r > 9.2e18) return std::nullopt;
    return static_cast<qint64>(r);
  }
  return std::nullopt;
}

std::optional<double> real(const QVariantMap& d, const QString& key) {
  auto it = d.constFind(key);
  if (it == d.cend()) return std::nullopt;
  const Kind k = kindOf(*it);
  if (k != Kind::Integer && k != Kind::Real) return std::nullopt;
  const double r = it->toDouble();
  if (!std::isfinite(r)) return std::nullopt;
  return r;
}

qint64 integer(const QVariantMap& d, const QString& key, qint64 fallback) {
  return integer(d, key).value_or(fallback);
}

double real(const QVariantMap& d, const QString& key, double fallback) {
  return real(d, key).value_or(fallback);
}

std::optional<QVariantMap> dict(const QVariantMap& d, const QString& key) {
  auto it = d.constFind(key);
  if (it == d.cend() || kindOf(*it) != Kind::Dict) return std::nullopt;
  return it->toMap();
}

std::optional<QVariantList> array(const QVariantMap& d, const QString& key) {
  auto it = d.constFind(key);
  if (it == d.cend() || kindOf(*it) != Kind::Array) return std::nullopt;
  return it->toList();
}

std::optional<QDateTime> date(const QVariantMap& d, const QString& key) {
  auto it = d.constFind(key);
  if (it == d.cend() || it->typeId() != QMetaType::QDateTime) return std::nullopt;
  return it->toDateTime();
}

std::optional<QByteArray> data(const QVariantMap& d, const QString& key) {
  auto it = d.constFind(key);
  if (it == d.cend() || it->typeId() != QMetaType::QByteArray) return std::nullopt;
  return it->toByteArray();
}

}  // namespace plist
