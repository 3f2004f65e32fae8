#pragma once
// Numbers as text, independent of the process locale: stored files must read
// the same whatever language the desktop runs in.

#include <QPointF>
#include <QString>
#include <QStringView>
#include <optional>

namespace num {

// "%.*f": fixed notation with the given number of decimals ("%f" is 6).
QString fixed(double v, int decimals = 6);
// The shortest text that reads back as the same double.
QString shortest(double v);
// The shortest text that reads back as the same float.
QString shortest(float v);
// "%ld" of a value that may come from a double: non-finite gives 0, values
// beyond the 64-bit range clamp.
qint64 toInteger(double v);
// Round half away from zero, guarded like toInteger.
qint64 roundToInteger(double v);

// The leading decimal number of a text (blanks skipped, optional sign,
// fraction and exponent), like C's strtod in the C locale; 0 when there is
// none. Non-finite results read as 0.
double leadingDouble(QStringView text);
// The leading decimal integer (optional sign, leading blanks skipped); 0 when
// there is none; clamps at the 64-bit range.
qint64 leadingInteger(QStringView text);
// The whole text as one finite number, or nothing.
std::optional<double> parseDouble(QStringView text);

// Colour text "%f,%f,%f,%f" (red, green, blue, alpha, 0..1).
QString colorText(double r, double g, double b, double a);
struct Rgba {
  double r = 0, g = 0, b = 0, a = 1;
};
// Reads a colour text. Missing red, green or blue read 0 and a missing alpha
// 1; every part is clamped to 0..1 and non-finite parts read as missing.
Rgba parseColor(QStringView text);

// Point text "{x, y}".
QString pointText(QPointF p);
// Reads "{x, y}" with any decimal notation inside; nothing when it is not of
// that form or holds a non-finite number.
std::optional<QPointF> parsePoint(QStringView text);

}  // namespace num
