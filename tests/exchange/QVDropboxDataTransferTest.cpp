// The cloud transfer against tools/local-cloud on a loopback port: the sync
// of all drawings into "Dropbox Files" and the export uploads.
#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "context/QVProgressView.h"
#include "exchange/QVDataTransfer.h"
#include "exchange/QVDropboxDataTransfer.h"
#include "exchange/QVExportOptions.h"
#include "exchange/QVMailAttachmentInfo.h"
#include "platform/CloudLink.h"
#include "platform/Files.h"
#include "platform/SecretStore.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "support/Input.h"
#include "support/LoginRecord.h"
#include "support/LocalCloud.h"
#include "support/ObjectsTestContext.h"
#include "support/Wait.h"
#include "workspace/QVHelperDrawingFiles.h"
#include "workspace/QVHelperDrawingSettings.h"

using testsupport::waitFor;

namespace {

// Fixture that joins a transfer to a local cloud whose content is a plain folder. Tests put files
// into that folder or read them back from it, so both directions are checked on disk. No account
// is linked after SetUp(); each test calls linkAccount() when it wants one.
class QVDropboxDataTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The context comes first: the cloud folder lies in it and the shared data transfer is given
    // its objects.
    ctx = std::make_unique<testsupport::ObjectsTestContext>("Floor");
    testsupport::logIn(testsupport::Login().application("Sorel"));
    ctx->objects.setFiles(QVHelperDrawingFiles::shared());
    ctx->objects.setDrawingSettings(QVHelperDrawingSettings::shared());
    QVDataTransfer::releaseInstance();
    // A new shared instance, so options and flags set by an earlier test do not carry over. The
    // callback looks up ctx at each call, so ctx must outlive the instance, as TearDown() sees to.
    QVDataTransfer::instance()->setOpenObjects([this] { return &ctx->objects; });
    files::makePath(h()->pathDropboxFiles());
    files::makePath(cloudFolder());
    cloud = std::make_unique<testsupport::LocalCloud>(cloudFolder());
    ASSERT_TRUE(cloud->isRunning());
    // No account linked in an earlier test is still in the secret store.
    secrets::remove(cloud::OAuthLink::secretService(), cloud->appKey());
    link = std::make_unique<cloud::OAuthLink>(cloud->appKey());
    link->setBrowser([this](const QUrl& url) {
      const QString redirect = cloud->authorize(url);
      // The redirect is delivered from the event loop, after the browser callback has returned, as
      // with a real browser. With the link as the timer's context, a pending redirect is dropped
      // if the link is destroyed first.
      QTimer::singleShot(0, link.get(), [this, redirect] { link->handleOpenURL(redirect); });
      return true;
    });
    // Made before any account is linked, as at a first start.
    transfer = std::make_unique<QVDropboxDataTransfer>(*link);
    QObject::connect(transfer.get(), &QVDropboxDataTransfer::drawingPopoversCloseWanted, transfer.get(),
                     [this] { ++popoversClosed; });
    // Counts how often an export reached its final tasks. A failed export must leave this at 0,
    // which makes it a sharper sign of success than the overlay being hidden.
    QObject::connect(QVDataTransfer::instance(), &QVDataTransfer::showPhotosDoesNotExistMessageWanted,
                     transfer.get(), [this](bool) { ++finalTasks; });
  }
  // Takes things down in reverse order of use: the transfer works on the link, the link's browser
  // callback uses the cloud, and the cloud serves a folder of the context.
  void TearDown() override {
    testsupport::dismissAlerts();
    transfer.reset();
    link.reset();
    cloud.reset();
    QVDataTransfer::releaseInstance();
    ctx.reset();
  }
  QVHelper* h() { return QVHelper::instance(); }
  QString cloudFolder() const { return ctx->file("cloud"); }
  // Writes straight into the served folder, so the file appears in the cloud without raising the
  // upload count. Missing sub folders are made first.
  void put(const QString& rel, const QByteArray& bytes) {
    files::makePath(QFileInfo(cloudFolder() + "/" + rel).path());
    ASSERT_TRUE(files::writeAtomic(cloudFolder() + "/" + rel, bytes));
  }
  // link() only starts the exchange; the account is there once the redirect has come back through
  // the event loop, hence the wait.
  void linkAccount() {
    link->link(nullptr);
    ASSERT_TRUE(waitFor([&] { return link->isLinked(); }));
  }
  QString local(const QString& rel) { return h()->pathDropboxFiles() + "/" + rel; }
  QStringList cloudFiles(const QString& rel) {
    return QDir(cloudFolder() + "/" + rel).entryList(QDir::Files, QDir::Name);
  }
  // A full sync: until the downloads asked for have arrived.
  void syncUntil(const std::function<bool()>& done) {
    transfer->downloadAllFiles();
    EXPECT_TRUE(waitFor(done));
  }
  // Sets name, path and page together, since the drawing data of an export depends on which
  // drawing is open. "Proj/Floor.pdf" gives the name "Floor".
  void openDrawing(const QString& relative) {
    h()->currentfolderInfo()->setCurrentPdfNameWithOutPathAndExtension(
        QFileInfo(relative).completeBaseName());
    h()->currentfolderInfo()->updateCurrentPdfPathFile(h()->pathPdfs() + "/" + relative);
    ctx->state()->setCurrentPageNo(1);
  }
  // Writes the bytes to disk and also puts them in the record, so an upload works from either
  // source.
  QVMailAttachmentInfo attachment(const QString& path, const QByteArray& bytes, const QString& uploadPath) {
    files::makePath(QFileInfo(path).path());
    files::writeAtomic(path, bytes);
    return QVMailAttachmentInfo::initWithData(bytes, "application/octet-stream", QFileInfo(path).fileName(),
                                              path, uploadPath);
  }
  QStringList alertMessages() {
    QStringList out;
    for (ui::Alert* a : ui::Alert::openAlerts()) out << a->message();
    return out;
  }

  std::unique_ptr<testsupport::ObjectsTestContext> ctx;
  std::unique_ptr<testsupport::LocalCloud> cloud;
  std::unique_ptr<cloud::OAuthLink> link;
  std::unique_ptr<QVDropboxDataTransfer> transfer;
  int popoversClosed = 0;
  int finalTasks = 0;
};

TEST_F(QVDropboxDataTransferTest, SyncTakesEveryPdfThroughSubFoldersAndNeverReplaces) {
  // The transfer was built before any account existed, so it has to pick up the client later and
  // not just once in its constructor.
  EXPECT_EQ(transfer->dropboxClient(), nullptr);
  linkAccount();
  ASSERT_NE(transfer->dropboxClient(), nullptr) << "an account linked after first use gets a client";
  put("a.pdf", "%PDF a");
  put("b.PDF", "%PDF b");
  put("c.txt", "text");
  put("sub/d.pdf", "%PDF d");
  put("sub/deeper/e.pdf", "%PDF e");
  // Entries that would leave the folder are skipped.
  cloud->inject("/../escaped.pdf");
  // Goes into sub, back out and one level further up, so a check of the first component alone
  // would let it through. The next entry, with one slash removed, would still be an absolute path.
  cloud->inject("/sub/../../escaped2.pdf");
  cloud->inject("//rooted.pdf");
  // The root alone holds four real entries, so its listing takes more than one page and the sync
  // has to follow the continuation to find them all.
  cloud->setPageSize(2);
  // A folder other than the root, so that the return to pathPdfs() checked below is a real change.
  h()->currentfolderInfo()->setPath(h()->pathPdfs() + "/Office");
  transfer->setIsDownloadAllDropboxFiles(true);

  syncUntil([&] {
    for (const char* f : {"a.pdf", "b.PDF", "sub/d.pdf", "sub/deeper/e.pdf"})
      if (!files::exists(local(f))) return false;
    return true;
  });
  EXPECT_EQ(popoversClosed, 1);
  EXPECT_EQ(h()->currentfolderInfo()->path(), h()->pathPdfs());
  EXPECT_FALSE(transfer->isDownloadAllDropboxFiles());
  EXPECT_EQ(files::readAll(local("b.PDF")).value_or(""), "%PDF b");
  EXPECT_EQ(files::readAll(local("sub/d.pdf")).value_or(""), "%PDF d");
  EXPECT_FALSE(files::exists(local("c.txt")));
  EXPECT_FALSE(files::exists(h()->pathPdfs() + "/escaped.pdf"));
  EXPECT_FALSE(files::exists(h()->pathDropboxFiles() + "/../../escaped2.pdf"));
  // Four is the number of PDFs. The text file and the injected entries were not even requested,
  // which is stronger than their absence on disk.
  EXPECT_EQ(cloud->count("download"), 4);
  EXPECT_EQ(transfer->connectionAlertsShown(), 0);
  // The overlay stays until the watchdog fires, 8 s after the last file.
  EXPECT_TRUE(transfer->isProgressShown());
  EXPECT_EQ(transfer->progressTitle(),
            QVLocalizationSystem::sharedLocalSystem()->localizedStringForKey("00100"));
  EXPECT_TRUE(transfer->timer()->isActive());
  EXPECT_EQ(transfer->timer()->interval(), 8000);
  // Called by hand in place of waiting out the 8 seconds.
  transfer->timerTriggered();
  EXPECT_FALSE(transfer->isProgressShown());
  EXPECT_FALSE(transfer->timer()->isActive());
  // Hidden, the box's spinner does not tick.
  QPointer<QVProgressView> box = ui::Window::instance()->findChild<QVProgressView*>();
  ASSERT_TRUE(box);
  ASSERT_NE(box->activityIndicator(), nullptr);
  EXPECT_FALSE(box->activityIndicator()->findChild<QTimer*>()->isActive());

  // A second sync fetches nothing already there, even when it changed.
  put("a.pdf", "%PDF a, newer");
  // One call for each folder: the root, sub and sub/deeper. Further pages are not in this count,
  // so a second sync brings it to exactly 6.
  EXPECT_EQ(cloud->count("list_folder"), 3);
  transfer->downloadAllFiles();
  EXPECT_TRUE(waitFor([&] { return cloud->count("list_folder") == 6; }));
  transfer->timerTriggered();  // the spinner's animation would keep the loop busy
  // Nothing signals that a download did not happen, so a wrong one gets 100 ms to show up before
  // the count is checked.
  testsupport::settle(100);
  EXPECT_EQ(cloud->count("download"), 4);
  EXPECT_EQ(files::readAll(local("a.pdf")).value_or(""), "%PDF a");
  // The box goes with its transfer, not with the window.
  transfer.reset();
  // The QPointer turns null when its widget is destroyed, so this proves the box was deleted along
  // with the transfer.
  EXPECT_FALSE(box);
}

TEST_F(QVDropboxDataTransferTest, CutDownloadLeavesNoFileAndTheNextSyncFetchesIt) {
  linkAccount();
  put("a.pdf", "%PDF a");
  put("sub/d.pdf", QByteArray(100000, 'd'));
  // The fault matches only sub/d.pdf, so a.pdf still arrives: one broken download must not stop
  // the others. The test never lifts the fault, yet the later sync gets the file.
  cloud->fault("d.pdf", "drop", 200, 0, 1);
  // Waits for both events, as the alert and the good file can come in either order.
  syncUntil([&] { return transfer->connectionAlertsShown() == 1 && files::exists(local("a.pdf")); });
  EXPECT_FALSE(files::exists(local("sub/d.pdf")));
  // The Hidden filter also lists names that begin with a dot, so a leftover temporary file of that
  // kind would be seen.
  EXPECT_TRUE(QDir(local("sub")).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "no part file left";
  testsupport::dismissAlerts();
  syncUntil([&] { return files::exists(local("sub/d.pdf")); });
  // Compared inside EXPECT_TRUE so that a mismatch does not print 100,000 bytes.
  EXPECT_TRUE(files::readAll(local("sub/d.pdf")).value_or("") == QByteArray(100000, 'd'));
}

TEST_F(QVDropboxDataTransferTest, ListingFailureSaysSoWithoutSecrets) {
  linkAccount();
  cloud->fault("list_folder", "status", 500);
  transfer->downloadAllFiles();
  ASSERT_TRUE(waitFor([&] { return transfer->connectionAlertsShown() == 1; }));
  const QStringList messages = alertMessages();
  // One connection alert is counted but two alerts are open: the message with the details comes
  // first and the other beside it.
  ASSERT_EQ(messages.size(), 2);
  EXPECT_TRUE(messages[0].startsWith("loadMetadataFailedWithError\n"));
  // Splitting gives the heading plus the four lines, hence 5.
  EXPECT_EQ(messages[0].split('\n').size(), 5) << "four lines of details";
  // Reads the token really in use, and requires one, since the check that the message does not
  // contain it would otherwise prove nothing.
  const auto token = secrets::readNow(cloud::OAuthLink::secretService(), cloud->appKey());
  ASSERT_TRUE(token);
  EXPECT_FALSE(messages[0].contains(*token));
  EXPECT_FALSE(transfer->isProgressShown());
}

TEST_F(QVDropboxDataTransferTest, ExportLandsInItsTwoFoldersAndASecondOneBesideTheFirst) {
  linkAccount();
  openDrawing("Proj/Floor.pdf");
  QVDataTransfer::instance()->setIsShowMessageNoPhotosToUpload(true);
  const QString photo = h()->pathPhotos() + "/Proj/IMG_1.jpg";
  // The upload path is used in two ways: the attachment goes below its last component, "Floor",
  // and the drawing data below the whole of "Proj/Floor".
  transfer->uploadAttachments({attachment(photo, "\xFF\xD8\xFF photo", "Proj/Floor")});
  // Checked before the event loop runs again, so the first stage is still current. The tag then
  // moves on to the drawing data, and it keeps that value after a successful end.
  EXPECT_EQ(transfer->currentTaskTag(), DROPBOX_TASK_ATTACHMENTS);
  EXPECT_TRUE(transfer->isProgressShown());
  ASSERT_TRUE(waitFor([&] { return finalTasks == 1; })) << alertMessages().join("|").toStdString();
  EXPECT_FALSE(transfer->isProgressShown());
  EXPECT_EQ(transfer->currentTaskTag(), DROPBOX_TASK_DRAWING_PLIST);
  EXPECT_EQ(cloudFiles("App Exported Files/Floor"), QStringList{"IMG_1.jpg"});
  EXPECT_EQ(cloudFiles("App Exported Files/Proj/Floor"), QStringList{"Floor_Local.plist"});

  // The same page exported twice: the second snapshot beside the first.
  const QString snapshot = ctx->file("Temp/Floor.pdf");
  transfer->uploadAttachments({attachment(snapshot, "%PDF one", "Proj/Floor")});
  // Each export makes two uploads, the attachment and the drawing data, so the count goes 2, 4, 6.
  // The count alone is not enough: the overlay must also be gone, or the next export would start
  // before this one has ended.
  ASSERT_TRUE(waitFor([&] { return cloud->count("upload") == 4 && !transfer->isProgressShown(); }));
  files::writeAtomic(snapshot, "%PDF two");
  transfer->uploadAttachments(
      {QVMailAttachmentInfo::initWithData("", "", "Floor.pdf", snapshot, "Proj/Floor")});
  ASSERT_TRUE(waitFor([&] { return cloud->count("upload") == 6 && !transfer->isProgressShown(); }));
  EXPECT_EQ(cloudFiles("App Exported Files/Floor"), (QStringList{"Floor (1).pdf", "Floor.pdf", "IMG_1.jpg"}));
  EXPECT_EQ(files::readAll(cloudFolder() + "/App Exported Files/Floor/Floor.pdf").value_or(""), "%PDF one");
  EXPECT_EQ(files::readAll(cloudFolder() + "/App Exported Files/Floor/Floor (1).pdf").value_or(""),
            "%PDF two");
  EXPECT_EQ(transfer->connectionAlertsShown(), 0);
}

TEST_F(QVDropboxDataTransferTest, FailedUploadShowsOneAlertRunsNoFinalTasksAndTheNextStartsClean) {
  linkAccount();
  openDrawing("Proj/Floor.pdf");
  QVDataTransfer* dt = QVDataTransfer::instance();
  dt->setIsShowMessageNoPhotosToUpload(true);
  dt->setExportPhotosOption(EXPORT_PHOTOS_NEW);
  // Matches both photo names, so both uploads fail. Two failures in one export must still give a
  // single alert.
  cloud->fault("IMG", "status", 500);
  transfer->uploadAttachments({attachment(h()->pathPhotos() + "/Proj/IMG_1.jpg", "1", "Proj/Floor"),
                               attachment(h()->pathPhotos() + "/Proj/IMG_2.jpg", "2", "Proj/Floor")});
  ASSERT_TRUE(waitFor([&] { return cloud->count("upload") == 2 && transfer->connectionAlertsShown() >= 1; }));
  // Leaves time for a second alert or a wrongly started drawing data stage to appear.
  testsupport::settle(200);
  EXPECT_EQ(transfer->connectionAlertsShown(), 1);
  EXPECT_EQ(ui::Alert::openAlerts().size(), 1);
  EXPECT_EQ(finalTasks, 0);
  EXPECT_TRUE(cloudFiles("App Exported Files/Proj/Floor").isEmpty())
      << "no drawing data after a failed stage";
  EXPECT_FALSE(transfer->isProgressShown());
  // After a failure the tag, the file counter and the photo options all go back to their starting
  // values, unlike after a success, where the tag stays on the last stage.
  EXPECT_EQ(transfer->currentTaskTag(), DROPBOX_TASK_NONE);
  EXPECT_EQ(transfer->nthFile(), 0);
  EXPECT_EQ(dt->exportPhotosOption(), EXPORT_PHOTOS_NOT_ASKED);
  EXPECT_FALSE(dt->isShowMessageNoPhotosToUpload());

  // The next export starts clean.
  testsupport::dismissAlerts();
  cloud->clear();
  transfer->uploadCurrentDrawingPlist();
  ASSERT_TRUE(waitFor([&] { return !transfer->isProgressShown(); }));
  EXPECT_EQ(cloudFiles("App Exported Files/Proj/Floor"), QStringList{"Floor_Local.plist"});
  // The counter adds up over the transfer's life, so 1 means that this export raised no new alert.
  EXPECT_EQ(transfer->connectionAlertsShown(), 1);
}

}  // namespace
