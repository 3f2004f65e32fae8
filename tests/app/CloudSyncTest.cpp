// The cloud storage through the assembled application against the local
// company server and tools/local-cloud: the file browser's sync links an
// account (the browser step is the test, handing the redirect over as the
// desktop does), then fetches the drawings; the export's upload arrives in
// the application folder. Nothing of our own is replaced.
#include <QDir>
#include <QDirIterator>
#include <QTimer>
#include <gtest/gtest.h>

#include "context/QVHelper.h"
#include "exchange/QVDataTransfer.h"
#include "exchange/QVDropboxDataTransfer.h"
#include "platform/CloudLink.h"
#include "platform/Files.h"
#include "platform/SecretStore.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "screens/QVAppDelegate.h"
#include "screens/QVLoginVC.h"
#include "screens/QVPdfSelectionVC.h"
#include "support/ExchangeFixture.h"
#include "support/CloudBrowser.h"
#include "support/Input.h"
#include "support/LocalCloud.h"
#include "support/LoginInput.h"
#include "support/Wait.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVPdfContainerVC.h"

namespace {

using testsupport::waitFor;

class CloudSync : public testsupport::ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    files::makePath(cloudFolder());
    cloud = std::make_unique<testsupport::LocalCloud>(cloudFolder());
    ASSERT_TRUE(cloud->isRunning());
    ui::Window::instance()->applyDeviceProfile();
    ui::Window::instance()->show();
  }
  void TearDown() override {
    ui::Window::instance()->setRootScreen(nullptr);
    ExchangeFixture::TearDown();
    cloud.reset();
  }
  QString cloudFolder() const { return tmp.path() + "/cloud"; }
  void put(const QString& rel, const QByteArray& bytes) {
    files::makePath(QFileInfo(cloudFolder() + "/" + rel).path());
    ASSERT_TRUE(files::writeAtomic(cloudFolder() + "/" + rel, bytes));
  }
  QString local(const QString& rel) const { return QVHelper::instance()->pathDropboxFiles() + "/" + rel; }
  // Whether any file below a folder holds the bytes.
  static bool anyFileHolds(const QString& folder, const QByteArray& bytes) {
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile f(it.next());
      if (f.open(QIODevice::ReadOnly) && f.readAll().contains(bytes)) return true;
    }
    return false;
  }

  std::unique_ptr<testsupport::LocalCloud> cloud;
};

TEST_F(CloudSync, FileBrowserLinksThenSyncsAndTheExportArrives) {
  put("a.pdf", "%PDF-1.4 a");
  put("Site/b.PDF", "%PDF-1.4 b");
  put("notes.txt", "text");
  testsupport::useTestBrowser(*app, *cloud);
  startAndLogIn();
  EXPECT_FALSE(QVHelper::instance()->isLinkedToDropbox());

  // Open → sync → cloud files: without an account the link question first.
  QVPdfContainerVC::instance()->btnOpenFile_click();
  QVPdfSelectionVC* browser = QVPdfSelectionVC::existingInstance();
  ASSERT_TRUE(browser);
  browser->loadViewIfNeeded();
  browser->btnSyncPdfs_Click();
  testsupport::answerAlert(2);
  ASSERT_NE(ui::Alert::topAlert(), nullptr);
  EXPECT_EQ(ui::Alert::topAlert()->tag(), ALERT_TAG_LINK_DROPBOX);
  testsupport::answerAlert(0);
  // Linked through the own scheme, then everything is fetched.
  ASSERT_TRUE(waitFor([&] { return files::exists(local("a.pdf")) && files::exists(local("Site/b.PDF")); }));
  EXPECT_TRUE(QVHelper::instance()->isLinkedToDropbox());
  EXPECT_FALSE(files::exists(local("notes.txt")));
  EXPECT_FALSE(app->dropboxTransfer().isDownloadAllDropboxFiles());

  // The refresh token is in the secret store and in no file.
  const auto token = secrets::readNow(cloud::OAuthLink::secretService(), cloud->appKey());
  ASSERT_TRUE(token && !token->isEmpty());
  EXPECT_FALSE(anyFileHolds(store(), token->toUtf8()));
  EXPECT_FALSE(anyFileHolds(tmp.path() + "/none.ini", token->toUtf8()));

  // A second sync, now linked, goes straight to the download and fetches
  // nothing already there.
  app->dropboxTransfer().timerTriggered();
  const int downloads = cloud->count("download");
  // The sync closed the drawing screen's popovers: Open again.
  QVPdfContainerVC::instance()->btnOpenFile_click();
  browser = QVPdfSelectionVC::existingInstance();
  ASSERT_TRUE(browser);
  browser->loadViewIfNeeded();
  browser->btnSyncPdfs_Click();
  testsupport::answerAlert(2);
  EXPECT_EQ(ui::Alert::topAlert(), nullptr);
  ASSERT_TRUE(waitFor([&] { return cloud->count("list_folder") == 4; }));
  app->dropboxTransfer().timerTriggered();
  testsupport::settle(100);
  EXPECT_EQ(cloud->count("download"), downloads);

  // The export's upload of the open drawing's data lands in the folder.
  app->dropboxTransfer().uploadCurrentDrawingPlist();
  ASSERT_TRUE(
      waitFor([&] { return cloud->count("upload") == 1 && !app->dropboxTransfer().isProgressShown(); }));
  const QString partial = QVHelper::instance()->currentDrawingPartialPath();
  EXPECT_EQ(QDir(cloudFolder() + "/App Exported Files/" + partial).entryList(QDir::Files),
            QStringList{QVHelper::instance()->currentDrawingName() + "_Local.plist"});
  EXPECT_EQ(app->dropboxTransfer().connectionAlertsShown(), 0);
}

}  // namespace
