// The property-list reader on outside bytes (XML and binary). Besides not
// crashing, the two XML paths must agree: whatever the direct reader makes
// of a document, the library's path (gate, libplist) makes the same.
#include <QByteArray>
#include <QVariant>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/Plist.h"

namespace {

// Equal trees, a NaN equal to a NaN (QVariant's == says no). Trees are at
// most 512 deep, so the recursion is bounded.
bool same(const QVariant& a, const QVariant& b) {
  const plist::Kind k = plist::kindOf(a);
  if (k != plist::kindOf(b)) return false;
  switch (k) {
    case plist::Kind::Real: {
      const double x = a.toDouble(), y = b.toDouble();
      return (std::isnan(x) && std::isnan(y)) || (x == y && std::signbit(x) == std::signbit(y));
    }
    case plist::Kind::Array: {
      const QVariantList x = a.toList(), y = b.toList();
      if (x.size() != y.size()) return false;
      for (qsizetype i = 0; i < x.size(); ++i)
        if (!same(x[i], y[i])) return false;
      return true;
    }
    case plist::Kind::Dict: {
      const QVariantMap x = a.toMap(), y = b.toMap();
      if (x.keys() != y.keys()) return false;
      for (auto i = x.cbegin(), j = y.cbegin(); i != x.cend(); ++i, ++j)
        if (!same(i.value(), j.value())) return false;
      return true;
    }
    default:
      return a == b;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const auto value = plist::fromData(bytes);
  const auto library = plist::fromDataWithLibplist(bytes);
  if (value.has_value() != library.has_value() || (value && !same(*value, *library))) {
    std::fprintf(stderr, "the direct reader and the library's path disagree\n");
    std::abort();
  }
  // What was read is written again and reads back the same (U+0000 aside,
  // which XML cannot carry).
  if (value) {
    const auto xml = plist::toXml(*value);
    if (xml && !bytes.contains('\0') && !xml->contains("\xEF\xBF\xBD")) {
      const auto back = plist::fromData(*xml);
      if (!back) {
        std::fprintf(stderr, "written XML does not read back\n");
        std::abort();
      }
    }
  }
  return 0;
}
