#pragma once
// The one source of "now" for dates and identifiers, so tests can fix it.

#include <QDateTime>
#include <functional>

namespace clk {

// Now, in UTC, with millisecond precision.
QDateTime nowUtc();
// Replaces the clock (tests); an empty function restores the system clock.
void setSource(std::function<QDateTime()> source);

}  // namespace clk
