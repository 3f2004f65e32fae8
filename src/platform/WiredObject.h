#pragma once
// An object whose signals some layer above must receive: emitting one that
// the application object did not connect is reported as missing wiring.
#include <QMetaMethod>
#include <QObject>
#include <utility>

#include "platform/Wiring.h"

namespace wiring {

class WiredObject : public QObject {
 public:
  using QObject::QObject;

  template <typename Obj, typename... SignalArgs, typename... Args>
  void emitWired(void (Obj::*signal)(SignalArgs...), const char* name, Args&&... args) {
    if (!isSignalConnected(QMetaMethod::fromSignal(signal))) {
      missing(name);
      return;
    }
    (static_cast<Obj*>(this)->*signal)(std::forward<Args>(args)...);
  }
};

}  // namespace wiring
