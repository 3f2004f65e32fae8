#pragma once
// Colours as stored text, the rounding of measured lengths, the digit test of
// typed lengths and the small string rules the stored names follow.

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace vtext {

// "r,g,b,a" with each part's leading number (0 when there is none).
QColor colorFromString(const QString& s);
// "%f,%f,%f,%f" of the colour in red-green-blue form.
QString stringFromColor(const QColor& c);
// Truncated to a multiple of the step, plus 10 when the value exceeds that
// by more than 5.
qint64 roundNumber(double value, qint64 roundingTo);
// 1 to 15 decimal digits once blanks are trimmed.
bool isIntegerValueString(const QString& text);
// The Swedish letters folded to plain ones for file names.
QString replaceSpecialCharacters(const QString& text);
// Localized, case-insensitive order.
QStringList sortedStrings(const QStringList& strings, bool isAscending);
// The layer properties whose implicit animations are off (none exist here).
QVariantMap allActionsToDisable();

}  // namespace vtext
