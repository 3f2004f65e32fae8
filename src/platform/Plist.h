#pragma once
// Property lists as Qt values: a dictionary is a QVariantMap, an array a
// QVariantList, and the leaves are QString, qint64, double, bool, QDateTime
// (UTC) and QByteArray. Files are read in either the XML or the binary form
// and written as XML, atomically.

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace plist {

// Reading. A missing, unreadable or malformed file reads as absent, and so
// does one nested deeper than 512 dictionaries and arrays. Integers are
// decimal, dates keep their full range, keys and texts keep U+0000 (binary
// form); see Plist.cpp for where this differs from libplist alone.
std::optional<QVariant> fromData(const QByteArray& data);
// The same with XML always through libplist's reader (behind the same
// checks); the path unusual documents take, which the direct reader is
// checked against.
std::optional<QVariant> fromDataWithLibplist(const QByteArray& data);
std::optional<QVariant> readFile(const QString& path);
// The same, but only a dictionary at the top counts.
std::optional<QVariantMap> readDictFile(const QString& path);
std::optional<QVariantMap> dictFromData(const QByteArray& data);
// As dictFromData; `plain` tells whether the document was the plain XML form
// read straight, which holds only finite reals and no dates.
std::optional<QVariantMap> dictFromData(const QByteArray& data, bool& plain);

// Writing. Fails (returns empty / false) when the value holds something a
// property list cannot carry, a non-finite number or a date outside years 1
// to 9999 among them. U+0000, which XML cannot carry, is written as U+FFFD.
std::optional<QByteArray> toXml(const QVariant& value);

// The XML of the dictionaries at one depth of a tree, kept from one writing
// to the next: a dictionary that is the very same (implicitly shared) data
// as last time is written as the same bytes without walking it again. Data
// that was changed in any way is a copy and no longer shared, so it is always
// written afresh.
class XmlFragments {
 public:
  explicit XmlFragments(int depth) : depth_(depth) {}
  int depth() const { return depth_; }
  int count() const { return int(byKey_.size()); }
  // How many dictionaries the last writing took from here.
  int reused() const { return reused_; }

 private:
  friend class XmlWriter;
  friend std::optional<QByteArray> toXml(const QVariant&, XmlFragments*);
  struct Fragment {
    QVariantMap map;  // holds the data, so its identity cannot be reused
    QByteArray xml;
  };
  int depth_;
  int reused_ = 0;
  QHash<QString, Fragment> byKey_;
};
std::optional<QByteArray> toXml(const QVariant& value, XmlFragments* fragments);
// The same through the library's own writer (slower: it builds a node tree
// first); the reference the faster writer is checked against.
std::optional<QByteArray> toXmlWithLibplist(const QVariant& value);
std::optional<QByteArray> toBinary(const QVariant& value);
bool writeXmlFile(const QString& path, const QVariant& value);

// Typed look-ups in a dictionary. A value of another type reads as missing;
// numbers are integers or reals, and a non-finite real reads as missing.
QString string(const QVariantMap& d, const QString& key, const QString& fallback = QString());
bool boolean(const QVariantMap& d, const QString& key, bool fallback = false);
std::optional<qint64> integer(const QVariantMap& d, const QString& key);
std::optional<double> real(const QVariantMap& d, const QString& key);
qint64 integer(const QVariantMap& d, const QString& key, qint64 fallback);
double real(const QVariantMap& d, const QString& key, double fallback);
std::optional<QVariantMap> dict(const QVariantMap& d, const QString& key);
std::optional<QVariantList> array(const QVariantMap& d, const QString& key);
std::optional<QDateTime> date(const QVariantMap& d, const QString& key);
std::optional<QByteArray> data(const QVariantMap& d, const QString& key);

// The value under `key`, in place; null when there is none.
const QVariant* find(const QVariantMap& d, const QString& key);
// The same rules for a value already found (null reads as missing), for
// readers that take a record's values in one pass over its keys.
QString stringValue(const QVariant* v, const QString& fallback = QString());
bool booleanValue(const QVariant* v, bool fallback = false);
std::optional<qint64> integerValue(const QVariant* v);
std::optional<double> realValue(const QVariant* v);
// The dictionary, array or data in place, without a copy; null when the
// value is of another kind.
const QVariantMap* dictValue(const QVariant* v);
const QVariantList* arrayValue(const QVariant* v);
const QByteArray* dataValue(const QVariant* v);

// The kind a value has as a property-list node, or Invalid for a value that
// is none of them.
enum class Kind { Invalid, Dict, Array, String, Integer, Real, Boolean, Date, Data };
Kind kindOf(const QVariant& v);

}  // namespace plist
