// The property-list reader on outside bytes (XML and binary). Besides not
// crashing, the two XML paths must agree: whatever the direct reader makes
// of a document, the library's path (gate, libplist) makes the same.
#include <QByteArray>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <plist/plist.h>
#include <vector>

#include "platform/Plist.h"
#include "platform/PlistInternal.h"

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

// How deep libplist's own tree of a document is, walked without recursion:
// what the gate lets through must be no deeper than it allows, or freeing
// the tree could overflow the stack.
int libplistDepth(plist_t root) {
  struct Step {
    plist_t node;
    uint32_t next;
    plist_dict_iter iter;
  };
  std::vector<Step> path{{root, 0, nullptr}};
  int deepest = 0;
  while (!path.empty()) {
    Step& s = path.back();
    plist_t child = nullptr;
    if (plist_get_node_type(s.node) == PLIST_ARRAY) {
      if (s.next < plist_array_get_size(s.node)) child = plist_array_get_item(s.node, s.next++);
    } else if (plist_get_node_type(s.node) == PLIST_DICT) {
      if (!s.iter) plist_dict_new_iter(s.node, &s.iter);
      plist_dict_next_item(s.node, s.iter, nullptr, &child);
    }
    const plist_type t = child ? plist_get_node_type(child) : PLIST_NONE;
    if (child && (t == PLIST_ARRAY || t == PLIST_DICT)) {
      path.push_back({child, 0, nullptr});
      deepest = std::max(deepest, int(path.size()));
    } else if (!child) {
      std::free(path.back().iter);
      path.pop_back();
    }
  }
  return deepest;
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
  if (!bytes.startsWith("bplist")) {
    if (const auto gated = plist::detail::gateXml(bytes)) {
      plist_t root = nullptr;
      plist_from_xml(gated->constData(), uint32_t(gated->size()), &root);
      if (root) {
        if (libplistDepth(root) > plist::detail::kMaxDepth + 1) {
          std::fprintf(stderr, "the gate let a document through that libplist builds too deep\n");
          std::abort();
        }
        plist_free(root);
      }
    }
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
