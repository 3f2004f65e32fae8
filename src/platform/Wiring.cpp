/*
 * Reports a missing connection through qFatal or qCritical, by a strictness that release builds
 * read just once.
 */
#include "platform/Wiring.h"

#include <QtGlobal>

namespace wiring {

bool isStrict() {
#ifndef NDEBUG
  return true;
#else
  static const bool strict = qEnvironmentVariableIntValue("PELKO_STRICT_WIRING") == 1;
  return strict;
#endif
}

void missing(const char* what) {
  if (isStrict()) qFatal("not wired: %s", what);
  qCritical("not wired: %s", what);
}

}  // namespace wiring
