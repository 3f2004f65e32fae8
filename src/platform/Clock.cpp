/*
 * Gives the current time in UTC, from a replaceable function while one is set, otherwise from the
 * system clock.
 */
#include "platform/Clock.h"

namespace clk {
namespace {
std::function<QDateTime()>& source() {
  static std::function<QDateTime()> s;
  return s;
}
}  // namespace

QDateTime nowUtc() {
  if (source()) return source()().toUTC();
  return QDateTime::currentDateTimeUtc();
}

void setSource(std::function<QDateTime()> s) { source() = std::move(s); }

}  // namespace clk
