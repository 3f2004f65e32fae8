#pragma once
// A fresh application context for the tests of the lower layers, as at a new
// start: the context goes and the next instance() is new. Secrets live in a
// process-wide in-memory store (the desktop's store is outside the process)
// that outlives the context, as the desktop's does. The storage root
// override stays.
#include <memory>

#include "context/QVHelper.h"
#include "platform/SecretStore.h"

namespace testsupport {

inline void freshContext() {
  QVHelper::releaseInstance();
  static const std::shared_ptr<secrets::Backend> memory = secrets::memoryBackend();
  secrets::setBackend(memory);
}

}  // namespace testsupport
