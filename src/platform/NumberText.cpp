/*
 * Turns numbers, colours and points into text and back with std::to_chars and std::from_chars,
 * which ignore the locale. The readers first let numberPrefix() copy out the characters that form
 * a number and then convert that copy. The leading-number readers fall back to 0, while
 * parseDouble() wants the whole text and otherwise returns nothing; parseColor() builds on the
 * first kind, parsePoint() on the second. Writers put 0 in place of a non-finite value.
 */
#include "platform/NumberText.h"

#include <QList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace num {
namespace {

QString fromChars(const char* b, const char* e) { return QString::fromLatin1(b, e - b); }

// Skips blanks, then returns the longest prefix that forms a decimal number.
std::string numberPrefix(QStringView text, bool allowFraction) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  std::string s;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) s += char(text[i++].unicode());
  bool digits = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    s += char(text[i++].unicode());
    digits = true;
  }
  if (allowFraction && i < text.size() && text[i] == '.') {
    std::string frac = ".";
    qsizetype j = i + 1;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') frac += char(text[j++].unicode());
    // A point needs a digit on at least one side: "5." and ".5" are taken, while "." alone leaves
    // no number.
    if (frac.size() > 1 || digits) {
      s += frac;
      digits = digits || frac.size() > 1;
      i = j;
    }
  }
  if (allowFraction && digits && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::string ex = "e";
    qsizetype j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ex += char(text[j++].unicode());
    bool exDigits = false;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
      ex += char(text[j++].unicode());
      exDigits = true;
    }
    // An exponent without digits is dropped along with its e, so "2e+x" reads as "2".
    if (exDigits) s += ex;
  }
  return digits ? s : std::string();
}

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

}  // namespace

QString fixed(double v, int decimals) {
  if (!std::isfinite(v)) v = 0;
  char buf[400];
  // The buffer holds the longest result: a sign, 309 digits for the largest double, the point and
  // 30 decimals make 341 characters.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, std::clamp(decimals, 0, 30));
  if (r.ec != std::errc()) return QStringLiteral("0");
  return fromChars(buf, r.ptr);
}

QString shortest(double v) {
  if (!std::isfinite(v)) v = 0;
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return fromChars(buf, r.ptr);
}

QString shortest(float v) {
  if (!std::isfinite(v)) v = 0;
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return fromChars(buf, r.ptr);
}

qint64 toInteger(double v) {
  if (!std::isfinite(v)) return 0;
  constexpr double lo = -9223372036854775808.0;  // -2^63, exact
  if (v <= lo) return std::numeric_limits<qint64>::min();
  // -lo is 2^63, one more than the largest qint64. That maximum has no exact double, so the test
  // is made against 2^63; whatever passes both tests fits the cast, which cuts toward zero (-2.9
  // gives -2).
  if (v >= -lo) return std::numeric_limits<qint64>::max();
  return static_cast<qint64>(v);
}

qint64 roundToInteger(double v) {
  if (!std::isfinite(v)) return 0;
  return toInteger(std::round(v));
}

double leadingDouble(QStringView text) {
  const std::string s = numberPrefix(text, true);
  if (s.empty()) return 0;
  const char* b = s.data();
  // from_chars accepts a leading minus but not a plus.
  if (*b == '+') ++b;
  double v = 0;
  auto r = std::from_chars(b, s.data() + s.size(), v);
  // Overflow and underflow both end here: 1e999 and 1e-999 read as 0.
  if (r.ec == std::errc::result_out_of_range) {
    // strtod gives +-HUGE_VAL or 0; a finite reading keeps the sign of overflow.
    return 0;
  }
  if (r.ec != std::errc() || !std::isfinite(v)) return 0;
  return v;
}

qint64 leadingInteger(QStringView text) {
  const std::string s = numberPrefix(text, false);
  if (s.empty()) return 0;
  const char* b = s.data();
  if (*b == '+') ++b;
  qint64 v = 0;
  auto r = std::from_chars(b, s.data() + s.size(), v);
  // from_chars leaves v untouched when out of range, so the sign in the text decides which end to
  // clamp to.
  if (r.ec == std::errc::result_out_of_range)
    return s[0] == '-' ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
  return r.ec == std::errc() ? v : 0;
}

std::optional<double> parseDouble(QStringView text) {
  const QStringView t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  const std::string s = numberPrefix(t, true);
  // The prefix must cover the whole trimmed text: "12px" yields "12", 2 characters of 4, and is
  // refused.
  if (s.empty() || qsizetype(s.size()) != t.size()) return std::nullopt;
  const char* b = s.data();
  if (*b == '+') ++b;
  double v = 0;
  auto r = std::from_chars(b, s.data() + s.size(), v);
  if (r.ec != std::errc() || !std::isfinite(v)) return std::nullopt;
  return v;
}

namespace {
// The same texts as fixed() and shortest(), written into a buffer: the
// autosave writes thousands of colours and points, and building each from
// pieces of QString cost more than the numbers.
char* putFixed6(char* at, char* end, double v) {
  if (!std::isfinite(v)) v = 0;
  auto r = std::to_chars(at, end, v, std::chars_format::fixed, 6);
  if (r.ec != std::errc()) {
    *at = '0';
    return at + 1;
  }
  return r.ptr;
}
char* putShortest(char* at, char* end, double v) {
  if (!std::isfinite(v)) v = 0;
  return std::to_chars(at, end, v).ptr;
}
}  // namespace

QString colorText(double r, double g, double b, double a) {
  // A part takes at most 317 characters (sign, 309 digits, point, 6 decimals), so four parts and
  // three commas need 1271 of the 1600. The commas are written without a bounds check and rely on
  // this.
  char buf[4 * 400];
  char* const end = buf + sizeof buf;
  char* at = putFixed6(buf, end, r);
  *at++ = ',';
  at = putFixed6(at, end, g);
  *at++ = ',';
  at = putFixed6(at, end, b);
  *at++ = ',';
  at = putFixed6(at, end, a);
  return fromChars(buf, at);
}

Rgba parseColor(QStringView text) {
  Rgba c;
  double* out[4] = {&c.r, &c.g, &c.b, &c.a};
  // A part that is there reads its leading number (0 when it has none); a
  // part that is missing keeps the default. Taken in place: a page reads
  // thousands of colours.
  qsizetype from = 0;
  for (int i = 0; i < 4; ++i) {
    // For example, "0.5,,2" sets r to 0.5, g to 0 from the empty part and b to 1 after clamping;
    // no comma follows, so the loop ends and a stays 1.
    const qsizetype comma = text.indexOf(u',', from);
    *out[i] = clamp01(leadingDouble(text.sliced(from, (comma < 0 ? text.size() : comma) - from)));
    if (comma < 0) break;
    from = comma + 1;
  }
  return c;
}

QString pointText(QPointF p) {
  // A shortest double has at most 24 characters, so two of them and the four characters around
  // them fit easily; putShortest() does not check for a full buffer.
  char buf[2 * 64 + 8];
  char* const end = buf + sizeof buf;
  char* at = buf;
  *at++ = '{';
  at = putShortest(at, end, p.x());
  *at++ = ',';
  *at++ = ' ';
  at = putShortest(at, end, p.y());
  *at++ = '}';
  return fromChars(buf, at);
}

std::optional<QPointF> parsePoint(QStringView text) {
  QStringView t = text.trimmed();
  // The size test comes first because front() and back() need a non-empty view.
  if (t.size() < 2 || t.front() != u'{' || t.back() != u'}') return std::nullopt;
  t = t.mid(1, t.size() - 2);
  // Split at the first comma; a second one lands in the y part, where parseDouble() refuses it.
  // Blanks around either number are trimmed there, so "{ 1 , 2e1 }" gives (1, 20).
  const qsizetype comma = t.indexOf(u',');
  if (comma < 0) return std::nullopt;
  auto x = parseDouble(t.left(comma));
  auto y = parseDouble(t.mid(comma + 1));
  if (!x || !y) return std::nullopt;
  return QPointF(*x, *y);
}

}  // namespace num
