#include "platform/ValueText.h"

#include <QRgba64>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/NumberText.h"

namespace vtext {

QColor colorFromString(const QString& s) {
  const num::Rgba c = num::parseColor(s);
  return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a));
}

namespace {
// A colour channel holds 16 bits; write the shortest decimal that reads back
// as the same channel value, so 0.5 stays "0.500000" and a colour read from
// its text writes the same text again.
double channelValue(quint16 c) {
  const double exact = c / 65535.0;
  for (int k = 1; k < 6; ++k) {
    const double scale = std::pow(10.0, k);
    const double d = std::round(exact * scale) / scale;
    if (qRound(d * 65535.0) == int(c)) return d;
  }
  return exact;
}
}  // namespace

QString stringFromColor(const QColor& c) {
  const QColor rgb = c.isValid() ? c.toRgb() : QColor::fromRgbF(0, 0, 0, 1);
  const QRgba64 v = rgb.rgba64();
  return num::colorText(channelValue(v.red()), channelValue(v.green()), channelValue(v.blue()),
                        channelValue(v.alpha()));
}

qint64 roundNumber(double value, qint64 roundingTo) {
  if (!std::isfinite(value)) return 0;
  const qint64 t = num::toInteger(value);
  const qint64 m = roundingTo == 0 ? t : t - t % roundingTo;
  if (value - double(m) > 5.0) {
    // Near the top of the range the step up would overflow: stay at m.
    return m > std::numeric_limits<qint64>::max() - 10 ? m : m + 10;
  }
  return m;
}

bool isIntegerValueString(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty() || t.size() > 15) return false;
  return std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString replaceSpecialCharacters(const QString& text) {
  QString out = text;
  out.replace(QChar(0x00E5), u'a');  // å
  out.replace(QChar(0x00E4), u'a');  // ä
  out.replace(QChar(0x00F6), u'o');  // ö
  out.replace(QChar(0x00C5), u'A');  // Å
  out.replace(QChar(0x00C4), u'A');  // Ä
  out.replace(QChar(0x00D6), u'O');  // Ö
  return out;
}

QStringList sortedStrings(const QStringList& strings, bool isAscending) {
  QStringList out = strings;
  std::stable_sort(out.begin(), out.end(), [isAscending](const QString& a, const QString& b) {
    const int c = QString::localeAwareCompare(a.toCaseFolded(), b.toCaseFolded());
    return isAscending ? c < 0 : c > 0;
  });
  return out;
}

QVariantMap allActionsToDisable() {
  QVariantMap m;
  for (const char* k : {"contents", "position", "bounds", "frame", "transform", "hidden", "lineWidth",
                        "sublayers", "path", "string", "fontSize", "borderWidth", "strokeColor"})
    m.insert(QString::fromLatin1(k), QVariant());
  return m;
}

}  // namespace vtext
