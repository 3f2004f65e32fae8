#pragma once
// A fresh context over a temporary storage root, the screen factory with a
// recording drawing screen, and the device window at tablet size.
#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

#include "context/QVHelper.h"
#include "context/QVScreenFactory.h"
#include "platform/Device.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "support/TempDir.h"

namespace shelltest {

class DrawingDouble : public ui::Screen {
 public:
  DrawingDouble() { setRetained(true); }
};

struct Calls {
  QStringList openFile;
  int updateOpenFileButtonInfo = 0;
  int dropFileBrowserPopover = 0;
  int saveDataIfUpdated = 0;
  int updateDropboxLinkStatus = 0;
  int downloadAllDropboxFiles = 0;
  int downloadLoginInfo = 0;
  bool isDownloadAllDropboxFiles = false;
};

class ShellFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("PELKO_DROPBOX_APP_KEY", "abc123def456ghi");
    device::setCurrent(*device::profileNamed("tablet"));
    QVHelper::resetForTests();
    QVHelper::setStorageRoot(root.path());
    QVScreenFactory::reset();
    window = ui::Window::instance();
    window->setOrientation(1);
    window->applyDeviceProfile();
    window->show();
    window->setRootScreen(nullptr);
    flush();
    auto& hooks = QVScreenFactory::hooks();
    hooks.openFile = [this](const QString& path, int page, bool plist, bool init) {
      calls.openFile << QStringLiteral("%1|%2|%3|%4").arg(path).arg(page).arg(plist).arg(init);
    };
    hooks.updateOpenFileButtonInfo = [this] { ++calls.updateOpenFileButtonInfo; };
    hooks.dropFileBrowserPopover = [this] { ++calls.dropFileBrowserPopover; };
    hooks.saveDataIfUpdated = [this] { ++calls.saveDataIfUpdated; };
    hooks.updateDropboxLinkStatus = [this] { ++calls.updateDropboxLinkStatus; };
    hooks.isDownloadAllDropboxFiles = [this] { return calls.isDownloadAllDropboxFiles; };
    hooks.downloadAllDropboxFiles = [this] { ++calls.downloadAllDropboxFiles; };
    QVHelper::onDownloadLoginInfo = [this] { ++calls.downloadLoginInfo; };
    QVHelper* h = QVHelper::instance();
    h->setDeviceTypeAndIsValid();
    h->initWithOtherInfo();
  }

  void TearDown() override {
    for (ui::Alert* a : ui::Alert::openAlerts()) a->dismiss();
    window->setRootScreen(nullptr);
    QVScreenFactory::reset();
    QVHelper::onDownloadLoginInfo = nullptr;
    flush();
    QVHelper::setStorageRoot(QString());
    qunsetenv("PELKO_DROPBOX_APP_KEY");
  }

  static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // A user logged in the way an accepted login reply does it.
  void logIn() {
    QVHelper::instance()->readLoginInfo(QVariantMap{
        {"LoginInfo", QVariantMap{{"LoggedIn", true}, {"Application", "Pelko Zezare"}, {"UserID", "u1"},
                                  {"CompanyID", "c1"}}}});
  }

  void registerDrawingDouble() {
    QVScreenFactory::registerScreen(
        QVScreenFactory::PdfContainerScreen,
        {[this]() -> ui::Screen* {
           if (!drawing) drawing = new DrawingDouble;
           return drawing;
         },
         [this]() -> ui::Screen* {
           QVScreenFactory::retireScreen(drawing);
           drawing = new DrawingDouble;
           return drawing;
         }});
  }

  testsupport::TempDir root;
  ui::Window* window = nullptr;
  Calls calls;
  QPointer<DrawingDouble> drawing;
};

}  // namespace shelltest
