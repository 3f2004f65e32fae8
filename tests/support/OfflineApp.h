#pragma once
// The application started afresh with no company server to reach, on a
// device of the named profile and a store of the test's.
#include <QString>
#include <memory>

#include "exchange/QVDataTransfer.h"
#include "platform/Device.h"
#include "platform/ui/NavigationStack.h"
#include "platform/ui/Window.h"
#include "screens/QVApp.h"
#include "support/FreshContext.h"
#include "support/Input.h"
#include "support/Wait.h"
#include "workspace/QVPdfContainerVC.h"

namespace testsupport {

inline std::unique_ptr<QVApp> startOfflineApp(const QString& storageRoot, const char* profile = "tablet",
                                              int orientation = 1) {
  device::setCurrent(*device::profileNamed(profile));
  device::setOrientation(orientation);
  QVHelper::setStorageRoot(storageRoot);
  // Nothing listens there: a download asked for finds no server.
  qputenv("PELKO_SERVER_URL", "http://127.0.0.1:9/scripts/");
  freshContext();
  return std::make_unique<QVApp>();
}

// The drawing screen in a stack as the device window's root.
inline ui::NavigationStack* showInWindow(QVPdfContainerVC* vc) {
  auto* stack = new ui::NavigationStack(vc);
  ui::Window* window = ui::Window::instance();
  window->applyDeviceProfile();
  window->show();
  window->setRootScreen(stack);
  return stack;
}

// Opens a drawing on the screen; the first opening asks the absent server
// for the drawing's data, and its connection alert goes away.
inline void openPastAbsentServer(QVPdfContainerVC* vc, const QString& drawing) {
  vc->openFile(drawing, 1, false, true);
  waitFor([] { return !QVDataTransfer::instance()->isProgressShown(); }, 5000);
  dismissAlerts();
}

}  // namespace testsupport
