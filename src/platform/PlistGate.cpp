// What an XML document must pass before libplist's reader sees it. The
// library reads without recursion but frees its tree (and we convert it)
// recursively, so a deep document would overflow the stack; it asserts on
// keys holding U+0000; and it reads integers with leading zeros as octal.
// The scan here follows the library's own way of finding markup (the same
// quoting rules in processing instructions, DOCTYPE and tags, the same
// comments and CDATA inside texts), so the nesting it counts is the one the
// library would build. Where the library would stop with an error before
// the value is complete, the document is refused here already; once the
// value is complete the library looks no further, and neither does a
// refusal (only the depth is still checked).

#include <cstring>
#include <vector>

#include "platform/PlistInternal.h"

namespace plist::detail {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// First `s` at or after p; with `quotes`, text in double quotes is passed
// over as a whole.
const char* findStr(const char* p, const char* e, const char* s, bool quotes) {
  const size_t n = std::strlen(s);
  while (p < e && size_t(e - p) >= n) {
    if (std::memcmp(p, s, n) == 0) return p;
    if (quotes && *p == '"') {
      p = static_cast<const char*>(std::memchr(p + 1, '"', size_t(e - p - 1)));
      if (!p) return nullptr;
    }
    ++p;
  }
  return nullptr;
}

// First of the characters `set` at or after p, quotes as above.
const char* findAny(const char* p, const char* e, const char* set, bool quotes) {
  while (p < e) {
    if (quotes && *p == '"') {
      p = static_cast<const char*>(std::memchr(p + 1, '"', size_t(e - p - 1)));
      if (!p) return nullptr;
    }
    if (std::strchr(set, *p)) return p;
    ++p;
  }
  return nullptr;
}

bool is(const char* p, qsizetype n, const char* name) {
  return size_t(n) == std::strlen(name) && std::memcmp(p, name, size_t(n)) == 0;
}

bool isValueTag(const char* p, qsizetype n) {
  for (const char* t : {"key", "string", "integer", "real", "date", "data", "true", "false"})
    if (is(p, n, t)) return true;
  return false;
}

}  // namespace

std::optional<QByteArray> gateXml(const QByteArray& data) {
  const char* const b = data.constData();
  const char* const e = b + data.size();
  if (std::memchr(b, 0, size_t(data.size()))) return std::nullopt;

  struct Cut {
    qsizetype at, n;
  };
  std::vector<Cut> cuts;
  int depth = 0;
  bool complete = false;  // the top value has been read
  const char* p = b;

  auto result = [&]() -> std::optional<QByteArray> {
    if (cuts.empty()) return data;
    QByteArray out;
    out.reserve(data.size());
    qsizetype from = 0;
    for (const Cut& c : cuts) {
      out.append(b + from, c.at - from);
      from = c.at + c.n;
    }
    out.append(b + from, data.size() - from);
    return out;
  };
  // Markup the library stops at: nothing is read when that happens before
  // the value is complete.
  auto stop = [&]() -> std::optional<QByteArray> {
    if (!complete) return std::nullopt;
    return result();
  };

  while (p < e) {
    while (p < e && isSpace(*p)) ++p;
    if (p >= e) break;
    if (*p != '<' || ++p >= e) return stop();
    if (*p == '?') {
      p = findStr(p, e, "?>", true);
      if (!p) return stop();
      p += 2;
      continue;
    }
    if (*p == '!') {
      if (e - p > 3 && std::memcmp(p, "!--", 3) == 0) {
        p = findStr(p + 3, e, "-->", false);
        if (!p) return stop();
        p += 3;
      } else if (e - p > 8 && std::memcmp(p, "!DOCTYPE", 8) == 0) {
        p = findAny(p + 8, e, "[>", true);
        if (!p) return stop();
        if (*p == '[') {
          p = findStr(p, e, "]>", true);
          if (!p) return stop();
          ++p;
        }
        ++p;
      } else {
        return stop();
      }
      continue;
    }

    // A tag: its name, then anything up to '>' with quoted text passed over.
    const char* name = p;
    p = findAny(p, e, " \r\n\t<>", false);
    if (!p) return stop();
    qsizetype len = p - name;
    if (*p != '>') {
      p = findAny(p, e, "<>", true);
      if (!p || *p != '>') return stop();
    }
    const bool empty = p[-1] == '/';
    if (empty && p - name - 1 < len) len = p - name - 1;
    ++p;

    if (is(name, len, "plist")) {
      if (empty) return stop();
      continue;
    }
    if (is(name, len, "/plist")) continue;
    if (is(name, len, "dict") || is(name, len, "array")) {
      if (!empty) {
        if (++depth > kMaxDepth) return std::nullopt;
      } else if (depth == 0) {
        complete = true;
      }
      continue;
    }
    if (is(name, len, "/dict") || is(name, len, "/array")) {
      if (depth == 0) return stop();
      if (--depth == 0) complete = true;
      continue;
    }
    if (!isValueTag(name, len)) return stop();
    if (!empty) {
      // The text up to the closing tag: plain text, comments and CDATA.
      const bool integer = is(name, len, "integer");
      const char* text = p;
      if (integer)
        while (text < e && isSpace(*text)) ++text;
      bool plain = true;
      for (;;) {
        const char* lt = static_cast<const char*>(std::memchr(p, '<', size_t(e - p)));
        if (!lt || lt + 1 >= e) return stop();
        p = lt + 1;
        if (*p == '/') {
          if (integer && plain) {
            // Decimal, as the format has it: leading zeros go, so the
            // library does not read the digits as octal.
            const char* d = text;
            if (d < lt && (*d == '+' || *d == '-')) ++d;
            const char* z = d;
            while (z + 1 < lt && *z == '0' && isDigit(z[1])) ++z;
            if (z > d) cuts.push_back({d - b, z - d});
          }
          ++p;
          break;
        }
        plain = false;
        if (*p != '!' || ++p >= e - 1) return stop();
        if (p[0] == '-' && p[1] == '-') {
          p = findStr(p + 2, e, "-->", false);
          if (!p) return stop();
          p += 3;
        } else if (*p == '[' && e - p > 9 && std::memcmp(p, "[CDATA[", 7) == 0) {
          p = findStr(p + 7, e, "]]>", false);
          if (!p) return stop();
          p += 3;
        } else {
          return stop();
        }
        // An integer given in pieces is not rewritten: refused instead.
        if (integer && !complete) return std::nullopt;
      }
      if (e - p <= len || std::memcmp(p, name, size_t(len)) != 0) return stop();
      p += len;
      while (p < e && isSpace(*p)) ++p;
      if (p >= e || *p != '>') return stop();
      ++p;
    }
    if (depth == 0) complete = true;
  }
  return stop();
}

}  // namespace plist::detail
