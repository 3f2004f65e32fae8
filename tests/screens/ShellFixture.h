#pragma once
// The application as main() assembles it (its one application object) over
// a temporary storage root, a local company server on loopback, an in-memory
// secret store and the device window at tablet size. What the tests observe
// comes from the real screens: the drawing screen's opened files, the
// login requests that reach the server, the delegate's cloud notice.
#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

#include "context/QVHelper.h"
#include "context/QVPlaceholderScreen.h"
#include "context/QVScreenFactory.h"
#include "document/QVPdfDataFile.h"
#include "exchange/QVDataTransfer.h"
#include "platform/Config.h"
#include "platform/Device.h"
#include "platform/SecretStore.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "screens/QVApp.h"
#include "screens/QVAppDelegate.h"
#include "screens/QVInitialVC.h"
#include "screens/QVLoginVC.h"
#include "support/Input.h"
#include "support/LoginRecord.h"
#include "support/LocalServer.h"
#include "support/TempDir.h"
#include "support/Wait.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVPdfContainerVC.h"

namespace shelltest {

struct Calls {
  // "path|page|download|load" of every drawing the drawing screen was asked to open.
  QStringList openFile;
  int cloudLinked = 0;
};

// The kind of a root screen: "splash", "login", or a placeholder's kind.
inline QString kindOf(ui::Screen* s) {
  if (qobject_cast<QVInitialVC*>(s)) return "splash";
  if (qobject_cast<QVLoginVC*>(s)) return "login";
  if (auto* p = qobject_cast<QVPlaceholderScreen*>(s)) return p->kind();
  return {};
}

class ShellFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("PELKO_DROPBOX_APP_KEY", "abc123def456ghi");
    device::setCurrent(*device::profileNamed("tablet"));
    static const std::shared_ptr<secrets::Backend> memory = secrets::memoryBackend();
    secrets::setBackend(memory);
    QDir().mkpath(root.file("server/42"));
    server = std::make_unique<testsupport::LocalServer>(root.file("server"),
                                                        QStringList{"u1\tpw\tu1\tc1\tPelko Zezare",
                                                                    "sibling\tpw\t7\t42\tPelko Zezare"});
    ASSERT_TRUE(server->isRunning());
    qputenv("PELKO_SERVER_URL", server->scriptsUrl().toUtf8());
    config::setFilePath(root.file("none.ini"));
    QVHelper::setStorageRoot(root.path());
    app = std::make_unique<QVApp>();
    QObject::connect(app.get(), &QVApp::drawingScreenMade, app.get(), [this](QVPdfContainerVC* vc) {
      drawing = vc;
      QObject::connect(vc, &QVPdfContainerVC::fileOpenAsked, vc,
                       [this](const QString& path, long page, bool plist, bool init) {
                         calls.openFile << QStringLiteral("%1|%2|%3|%4").arg(path).arg(page).arg(plist).arg(init);
                       });
    });
    QObject::connect(&app->delegate(), &QVAppDelegate::cloudLinked, app.get(), [this] { ++calls.cloudLinked; });
    window = ui::Window::instance();
    window->setOrientation(1);
    window->applyDeviceProfile();
    window->show();
    window->setRootScreen(nullptr);
    flush();
    QVHelper* h = QVHelper::instance();
    h->setDeviceTypeAndIsValid();
    h->initWithOtherInfo();
  }

  void TearDown() override {
    testsupport::dismissAlerts();
    app.reset();
    flush();
    server.reset();
    QVHelper::setStorageRoot(QString());
    qunsetenv("PELKO_DROPBOX_APP_KEY");
    qunsetenv("PELKO_SERVER_URL");
    config::setFilePath({});
  }

  static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  QVAppDelegate& delegate() { return app->delegate(); }

  // A user logged in the way an accepted login reply does it.
  void logIn() { testsupport::logIn(testsupport::Login().companyId("c1")); }

  // Login requests that reached the company server (a request under way
  // gets there well within the wait).
  int loginRequests() {
    testsupport::waitFor([] { return !QVDataTransfer::instance()->isProgressShown(); }, 400);
    return server->count("HTTPPOST_getLoginInfo.php");
  }

  // The drawing data files the open drawing has written (saves that happened).
  int localCopies() {
    pdfdata::flush();
    int n = 0;
    const QString dir = QVHelper::instance()->pathPdfDataPlists();
    if (!dir.isEmpty())
      for (const QString& f : QDir(dir).entryList({"*_Local.plist"}, QDir::Files)) n += f.isEmpty() ? 0 : 1;
    return n;
  }

  testsupport::TempDir root;
  std::unique_ptr<testsupport::LocalServer> server;
  std::unique_ptr<QVApp> app;
  ui::Window* window = nullptr;
  Calls calls;
  QPointer<QVPdfContainerVC> drawing;
};

}  // namespace shelltest
