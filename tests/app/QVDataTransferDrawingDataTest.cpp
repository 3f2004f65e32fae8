// The drawing-data upload, the attachment run, the pending photos, the final
// upload tasks and the barcode drawing, against the local company server.
#include <QProcess>
#include <gtest/gtest.h>

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "workspace/QVPdfContainerState.h"
#include "context/QVScreenFactory.h"
#include "document/QVCameraLayer.h"
#include "document/QVObjectsContext.h"
#include "exchange/QVDataTransfer.h"
#include "exchange/QVExportOptions.h"
#include "exchange/QVMailAttachmentInfo.h"
#include "exchange/QVPhotoLedger.h"
#include "platform/Files.h"
#include "platform/Plist.h"
#include "platform/ui/Alert.h"
#include "support/ExchangeFixture.h"
#include "support/QtPrint.h"
#include "support/Wait.h"
#include "workspace/QVHelperDrawingFiles.h"
#include "workspace/QVHelperDrawingSettings.h"

namespace {

using testsupport::settle;
using testsupport::waitFor;

// Reads a plist with the external plistutil tool, so a mistake in the application's own plist code
// can't hide itself. If the tool doesn't start or takes more than five seconds the result is
// empty, and the contains() checks on it fail.
QString plistutilXml(const QString& path) {
  QProcess p;
  p.start("plistutil", {"-i", path, "-f", "xml"});
  if (!p.waitForFinished(5000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The blank after \xE0 is needed: without it the 'a' that follows would be taken as one more hex
// digit of the escape. The leading bytes are those of a JPEG, which the photo download test relies
// on.
const QByteArray kJpeg("\xFF\xD8\xFF\xE0 a photo");

// Each test starts logged in, with page 1 of Floor 1 open on an empty canvas and the server's
// record of requests cleared. The upload tests then put cameras on the canvas, start a run through
// dt() and compare the server's record, the files and the flags.
class QVDataTransferDrawingDataTest : public testsupport::ExchangeFixture {
 protected:
  // The order matters: the login settles the user's paths that openDrawing builds on, openDrawing
  // empties the canvas and so needs it linked, and the clear comes last so that the login's own
  // requests don't count in a test.
  void SetUp() override {
    ExchangeFixture::SetUp();
    ASSERT_TRUE(login("demo", "demo1234"));
    canvas = linkBareCanvas();
    openDrawing("Office/Floor 1.pdf", 1);
    server->clear();
  }
  void TearDown() override {
    bareObjects().setCanvasLayer(nullptr);
    ExchangeFixture::TearDown();
  }
  QVHelper* h() { return QVHelper::instance(); }
  QVDataTransfer* dt() { return QVDataTransfer::instance(); }
  QString uploads() { return data() + "/42/uploads/"; }

  // For "Office/Floor 1.pdf" photoDir ends in "Pelko Zezare Files/Office", the folder without the
  // drawing's name. The cameras of the drawing open before are dropped, so a test that wants their
  // photos in the pending list must save that list before it opens another drawing.
  void openDrawing(const QString& relative, long page) {
    h()->currentfolderInfo()->updateCurrentPdfPathFile(h()->pathPelkoZezareFiles() + "/" + relative);
    QVPdfContainerState::instance()->setCurrentPageNo(page);
    canvas->removeAllSublayers();
    // A drawing's photos lie below its folder's path.
    photoDir = h()->pathPhotos() + "/Pelko Zezare Files/" + QFileInfo(relative).path();
  }
  QString photoDir;
  // The photo's name is repeated in the camera's id and at the end of the file's bytes, so one
  // photo can be told from another. The updated flag marks the photo as changed and still to be
  // sent.
  std::shared_ptr<QVCameraLayer> camera(const QString& photo, bool updated) {
    auto c = QVCameraLayer::initWithPosition(bareObjects(), QPointF(40, 50), "1");
    c->cameraId = "cam-" + photo;
    c->photoFile = photo;
    c->isPhotoUpdated = updated;
    canvas->addSublayer(c);
    files::makePath(photoDir);
    // An unsafe name still gets its layer but no file, so the helper itself can't write outside
    // photoDir.
    if (files::isSafeName(photo)) files::writeAtomic(photoDir + "/" + photo, kJpeg + photo.toUtf8());
    return c;
  }
  // One run to its end: the last reply handled or the alert shown.
  bool waitForUploads(int n) {
    // The count reaches n once the server has the request, which may be before its reply is
    // handled, so the progress must be gone too. More than n also passes; tests where the exact
    // number matters check it afterwards.
    return waitFor([&] {
      return server->count("HTTPPOST_ReceiveFile.php") >= n && !dt()->isProgressShown();
    }, 15000);
  }
  // A missing or unreadable list reads as an empty map, so isEmpty() holds both for a list that
  // was emptied and for one that was removed.
  QVariantMap pending() {
    return plist::readDictFile(QVPhotoLedger::getAllPdfsNonUploadedPhotosInfoPlistWithFullPath())
        .value_or(QVariantMap());
  }

  std::shared_ptr<Layer> canvas;
};

TEST_F(QVDataTransferDrawingDataTest, SavedPageArrivesAtItsPartialPathAndCountsAsUploaded) {
  camera("a.jpg", true);
  // Set to false first, so that the true expected below can only come from the upload.
  QVPdfContainerState::instance()->setIsCurrentDrawingPlistUploaded(false);
  dt()->uploadCurrentDrawingPlist();
  ASSERT_TRUE(waitForUploads(1));
  settle();
  // The drawing's name without ".pdf" is used twice: as the last folder of the path and as the
  // name of the plist in it.
  const QString arrived = uploads() + "Pelko Zezare Files/Office/Floor 1/Floor 1.plist";
  ASSERT_TRUE(files::exists(arrived));
  const QString xml = plistutilXml(arrived);
  EXPECT_TRUE(xml.contains("<key>3.1</key>")) << xml.toStdString();
  EXPECT_TRUE(xml.contains("cam-a.jpg"));
  // The local copy went over the server copy before it was sent.
  EXPECT_EQ(files::readAll(h()->pathPdfDataPlists() + "/Floor 1.plist"),
            files::readAll(h()->pathPdfDataPlists() + "/Floor 1_Local.plist"));
  EXPECT_TRUE(QVPdfContainerState::instance()->isCurrentDrawingPlistUploaded());
  EXPECT_EQ(dt()->connectionAlertsShown(), 0);
  const QVariantList fields = server->last("HTTPPOST_ReceiveFile.php").value("Fields").toList();
  // The server sees the multipart fields by name.
  QMap<QString, QString> byName;
  // Each field arrives as a pair of name and value. A missing part gives an empty string instead
  // of a crash, and the comparison below then fails with the name shown.
  for (const QVariant& f : fields) byName[f.toList().value(0).toString()] = f.toList().value(1).toString();
  EXPECT_EQ(byName.value("userid"), "1001");
  EXPECT_EQ(byName.value("companyid"), "42");
  // The path field stops at the drawing's folder; the name of the file travels apart from it and
  // is checked next.
  EXPECT_EQ(byName.value("path"), "Pelko Zezare Files/Office/Floor 1");
  EXPECT_EQ(server->last("HTTPPOST_ReceiveFile.php").value("FileName").toString(), "Floor 1.plist");
  // The changed photo waits in the pending list.
  EXPECT_EQ(QVPhotoLedger::getNonUploadedPhotosCountInAllPdfs(), 1);
}

// The local copy cannot be written (its folder is gone and a file stands in
// its place): nothing is sent, the user is told, and the drawing stays not
// uploaded with the page still counted as changed.
TEST_F(QVDataTransferDrawingDataTest, AFailedLocalWriteSendsNothingAndSaysSo) {
  camera("a.jpg", false);
  const QString folder = h()->pathPdfDataPlists();
  // A plain file at the folder's path makes the write fail whatever rights the test runs with,
  // which taking away write permission would not do for a privileged user.
  ASSERT_TRUE(QDir(folder).removeRecursively());
  ASSERT_TRUE(files::writeAtomic(folder, "a file where the folder was"));
  // Both flags start at the opposite of what is expected, so the failed write itself has to turn
  // them round.
  QVPdfContainerState::instance()->setIsCurrentDrawingPlistUploaded(true);
  QVPdfContainerState::instance()->setIsPdfDataUpdated(false);
  // Alerts are compared with the number already open, since only the growth by exactly one belongs
  // to this run.
  const int alertsBefore = int(ui::Alert::openAlerts().size());
  dt()->uploadCurrentDrawingPlist();
  ASSERT_TRUE(waitFor([&] { return int(ui::Alert::openAlerts().size()) > alertsBefore; }));
  settle();
  EXPECT_EQ(server->count("HTTPPOST_ReceiveFile.php"), 0);
  EXPECT_FALSE(QVPdfContainerState::instance()->isCurrentDrawingPlistUploaded());
  EXPECT_TRUE(QVPdfContainerState::instance()->isPdfDataUpdated());
  EXPECT_FALSE(dt()->isProgressShown());
  ASSERT_EQ(int(ui::Alert::openAlerts().size()), alertsBefore + 1);
  EXPECT_EQ(ui::Alert::openAlerts().back()->message(), QVLocalizationSystem::sharedLocalSystem()->localizedStringForKey("00112"));
  // The file goes again so that it doesn't block the folder's path after the test.
  files::remove(folder);
}

TEST_F(QVDataTransferDrawingDataTest, AnErrorStatusLeavesItNotUploadedAndThePendingListIntact) {
  openDrawing("Office/Floor 2.pdf", 1);
  camera("other.jpg", true);
  // Saved before the next openDrawing, which empties the canvas. From here on the list holds one
  // photo, other.jpg of Floor 2, and the failing upload of Floor 1 must not touch it.
  QVPhotoLedger::saveNotUploadedPhotosInfoToPlist(QVPhotoLedger::getNonUploadedPhotosArray());
  openDrawing("Office/Floor 1.pdf", 1);
  camera("mine.jpg", false);
  const QVariantMap before = pending();

  server->fault("HTTPPOST_ReceiveFile.php", "status", 500);
  // These three settings steer what follows an upload. They are given values other than their
  // resting ones, so the checks after the failure show that the run put them back.
  dt()->setIsUploadPlistWhileOpenFile(true);
  dt()->setCurrentTask(UPLOAD_TASK_PENDING_PHOTOS);
  dt()->setExportPhotosOption(EXPORT_PHOTOS_NEW);
  int opened = 0;
  QObject::connect(QVDataTransfer::instance(), &QVDataTransfer::openSelectedPdfWanted, [&] { ++opened; });
  QVPdfContainerState::instance()->setIsCurrentDrawingPlistUploaded(false);
  dt()->uploadCurrentDrawingPlist();
  ASSERT_TRUE(waitFor([&] { return dt()->connectionAlertsShown() > 0; }));
  settle();
  EXPECT_EQ(dt()->connectionAlertsShown(), 1);
  EXPECT_FALSE(QVPdfContainerState::instance()->isCurrentDrawingPlistUploaded());
  EXPECT_EQ(pending(), before);
  EXPECT_EQ(opened, 0);
  // Nothing of the failed run steers the next save.
  EXPECT_FALSE(dt()->isUploadPlistWhileOpenFile());
  EXPECT_EQ(dt()->currentTask(), UPLOAD_TASK_NORMAL);
  EXPECT_EQ(dt()->exportPhotosOption(), EXPORT_PHOTOS_NOT_ASKED);
  // Clearing the server also lifts the fault, so this second save succeeds. It must neither open a
  // drawing nor drop the photo of Floor 2, which a setting left over from the failed run could
  // cause.
  server->clear();
  dt()->uploadCurrentDrawingPlist();
  ASSERT_TRUE(waitForUploads(1));
  settle();
  EXPECT_EQ(opened, 0);
  EXPECT_TRUE(files::exists(QVPhotoLedger::getAllPdfsNonUploadedPhotosInfoPlistWithFullPath()));
  EXPECT_EQ(QVPhotoLedger::getNonUploadedPhotosCountInAllPdfs(), 1);
}

TEST_F(QVDataTransferDrawingDataTest, AttachmentRunOfThreeWhereTheSecondFailsShowsOneAlertAndSendsNoData) {
  std::vector<QVMailAttachmentInfo> list;
  for (const char* n : {"p1.jpg", "p2.jpg", "p3.jpg"}) {
    camera(n, true);
    const QString path = h()->getPhotosPathFile(n);
    // The dereference relies on camera() having written the photo just above; readAll gives no
    // value for a file it can't read.
    list.push_back(QVMailAttachmentInfo::initWithData(*files::readAll(path), "image/jpg", n, path,
                                                      "Pelko Zezare Files/Office/Floor 1"));
  }
  // The fault is tied to the file name and not to the script, so p1.jpg and p3.jpg go through the
  // same script unharmed.
  server->fault("p2.jpg", "status", 500);
  dt()->setExportPhotosOption(EXPORT_PHOTOS_ALL);
  dt()->uploadAttachments(list);
  ASSERT_TRUE(waitFor([&] {
    // Waiting for the alert alone could end the test before p3.jpg is sent, as the failure of the
    // second doesn't stop the third.
    return server->count("HTTPPOST_ReceiveFile.php") >= 3 && dt()->connectionAlertsShown() > 0 &&
           !dt()->isProgressShown();
  }));
  settle();
  EXPECT_EQ(dt()->connectionAlertsShown(), 1);
  EXPECT_FALSE(dt()->isProgressShown());
  // Three requests are the three photos. A fourth would be the drawing's data, which must not
  // follow a run with a failure in it.
  EXPECT_EQ(server->count("HTTPPOST_ReceiveFile.php"), 3);
  EXPECT_FALSE(files::exists(uploads() + "Pelko Zezare Files/Office/Floor 1/Floor 1.plist"));
  EXPECT_EQ(dt()->exportPhotosOption(), EXPORT_PHOTOS_NOT_ASKED);
}

TEST_F(QVDataTransferDrawingDataTest, PendingPhotosOfTwoDrawingsAreUploadedAndTheListEmptied) {
  camera("f1-a.jpg", true);
  camera("f1-b.jpg", true);
  QVPhotoLedger::saveNotUploadedPhotosInfoToPlist(QVPhotoLedger::getNonUploadedPhotosArray());
  openDrawing("Office/Floor 2.pdf", 2);
  camera("f2-a.jpg", true);
  QVPhotoLedger::saveNotUploadedPhotosInfoToPlist(QVPhotoLedger::getNonUploadedPhotosArray());
  // A name that would leave the Photos folder is neither read nor sent.
  QVariantMap root = pending();
  // The list is nested by drawing, then "Pages", then page number, then the names to upload.
  // toMap() returns copies, so the change has to be put back from the inside out: pages into
  // entry, entry into root, root into the file.
  QVariantMap entry = root.value("Pelko Zezare Files/Office/Floor 2").toMap();
  QVariantMap pages = entry.value("Pages").toMap();
  pages["3"] = QVariantMap{{"Photos to upload", QVariantList{"../x.jpg"}}};
  entry["Pages"] = pages;
  root["Pelko Zezare Files/Office/Floor 2"] = entry;
  plist::writeXmlFile(QVPhotoLedger::getAllPdfsNonUploadedPhotosInfoPlistWithFullPath(), root);
  // A real file lies where the name could lead, so a run that followed it would have something to
  // send and the test would notice.
  files::writeAtomic(h()->pathCurrentUser() + "/x.jpg", kJpeg);
  // Two photos of Floor 1, one of Floor 2 and the unsafe name make 4. The name is counted here and
  // in the question below, though it is never sent.
  EXPECT_EQ(QVPhotoLedger::getNonUploadedPhotosCountInAllPdfs(), 4);
  // The open drawing is Floor 2, page 2.
  QVPhotoLedger::uploadedNonUploadedPhotos(false);
  ui::Alert* q = ui::Alert::topAlert();
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(q->message().contains("4"));
  q->clickButton(0);
  // Three photos, then the drawing's data twice.
  ASSERT_TRUE(waitForUploads(5));
  settle();
  EXPECT_EQ(dt()->connectionAlertsShown(), 0);
  EXPECT_EQ(server->count("HTTPPOST_ReceiveFile.php"), 5);
  for (const char* f : {"Pelko Zezare Files/Office/Floor 1/f1-a.jpg", "Pelko Zezare Files/Office/Floor 1/f1-b.jpg",
                        "Pelko Zezare Files/Office/Floor 2/f2-a.jpg", "Pelko Zezare Files/Office/Floor 2/Floor 2.plist"})
    EXPECT_TRUE(files::exists(uploads() + f)) << f;
  EXPECT_FALSE(files::exists(data() + "/42/uploads/x.jpg"));
  EXPECT_TRUE(pending().isEmpty());
  EXPECT_EQ(QVPhotoLedger::getNonUploadedPhotosCountInAllPdfs(), 0);
  EXPECT_EQ(dt()->currentTask(), UPLOAD_TASK_NORMAL);
  // The open page's marks are cleared, and that reached the server copy.
  for (const auto& l : canvas->sublayers())
    if (auto* c = dynamic_cast<QVCameraLayer*>(l.get())) {
      // The setup left only the camera of f2-a.jpg on the canvas, because opening Floor 2 removed
      // the two of Floor 1.
      EXPECT_FALSE(c->isPhotoUpdated);
    }
}

TEST_F(QVDataTransferDrawingDataTest, FinalTasksAfterAnExportShowTheMessageAndTheProjectPageOnce) {
  camera("a.jpg", true);
  // Counters and not flags, so that a message or page shown twice is caught. isNew starts as
  // false, which means the true expected below must have come with the signal.
  int messages = 0, pagesShown = 0;
  bool isNew = false;
  QObject::connect(QVDataTransfer::instance(), &QVDataTransfer::showPhotosDoesNotExistMessageWanted, [&](bool n) {
    ++messages;
    isNew = n;
  });
  QObject::connect(QVDataTransfer::instance(), &QVDataTransfer::showTarnoProjectUrlOnWebViewWanted, [&] { ++pagesShown; });
  QVPhotoLedger::saveNotUploadedPhotosInfoToPlist(QVPhotoLedger::getNonUploadedPhotosArray());
  // The settings ask for several closing steps at once. They have to be in place before the upload
  // starts, since the steps run off its replies.
  dt()->setExportPhotosOption(EXPORT_PHOTOS_NEW);
  dt()->setIsShowMessageNoPhotosToUpload(true);
  dt()->setExportOptionOrder2(EXPORT_CONTENT_PDF_AND_DATA);
  dt()->setIsExportOptionOrder1ForTarnoProject(true);
  dt()->setIsOpenTarnoProjectWebView(true);
  dt()->uploadCurrentDrawingPlist();
  ASSERT_TRUE(waitForUploads(2));
  settle();
  EXPECT_EQ(server->count("HTTPPOST_ReceiveFile.php"), 2);
  EXPECT_EQ(messages, 1);
  EXPECT_TRUE(isNew);
  EXPECT_EQ(pagesShown, 1);
  EXPECT_EQ(dt()->exportPhotosOption(), EXPORT_PHOTOS_NOT_ASKED);
  EXPECT_FALSE(dt()->isExportOptionOrder1ForTarnoProject());
  // The export's photos were sent: the drawing's entry went.
  EXPECT_EQ(QVPhotoLedger::getNonUploadedPhotosCountInAllPdfs(), 0);
}

TEST_F(QVDataTransferDrawingDataTest, PhotoRepliesMustBeJpegsAndEscapingNamesAreNeverAsked) {
  // The server holds a page of HTML under the photo's name, while the local file is a real photo.
  // The reply must be refused by its content, and the local file must survive it.
  serverFile("uploads/Pelko Zezare Files/Office/Floor 1/page.jpg", "<html>not a photo</html>");
  files::makePath(h()->pathPhotos());
  files::writeAtomic(h()->pathPhotos() + "/page.jpg", kJpeg);
  dt()->setPhotoFileName("page.jpg");
  dt()->downloadPhoto();
  ASSERT_TRUE(waitFor([&] { return dt()->connectionAlertsShown() > 0; }));
  EXPECT_EQ(files::readAll(h()->pathPhotos() + "/page.jpg").value_or(""), kJpeg);

  dt()->setPhotoFileName("../x.jpg");
  dt()->downloadPhoto();
  settle();
  // The one request is that of page.jpg; the name with "../" was dropped before a request was
  // made.
  EXPECT_EQ(server->count("HTTPGET_Photo.php"), 1);
  EXPECT_FALSE(files::exists(h()->pathCurrentUser() + "/x.jpg"));
}

TEST_F(QVDataTransferDrawingDataTest, BarcodeDrawingIsStoredUnderTheNextFreeNameAndOpened) {
  QStringList opened;
  int dropped = 0;
  // What the application does with the stored drawing: the browser popover
  // goes and the drawing opens at page 1 without its data.
  QObject::connect(dt(), &QVDataTransfer::barcodePdfDownloaded, [&](const QString& p) {
    ++dropped;
    opened << QString("%1|%2|%3|%4").arg(p).arg(1).arg(false).arg(false);
  });
  QString code = "Floor 2";
  // The lambda holds code by reference, so assigning a new code changes the next address. The
  // blank in "Floor 2" is sent as %20.
  auto barcodeUrl = [&] {
    return server->scriptsUrl() + "barcode/lookup.php?code=" + QUrl::toPercentEncoding(code) + "&companyId=42";
  };
  // Only the part after the slash ends up in the file name. F2.pdf is already taken, so the
  // download is stored as F2-1.pdf and the older file isn't overwritten.
  h()->setBarcodePdfNamePrefix("codes/F2");
  const QString dir = h()->pathTemporaryFiles();
  files::makePath(dir);
  files::writeAtomic(dir + "/F2.pdf", "%PDF-1.4 older");
  dt()->downloadBarcodePdf(barcodeUrl());
  // Either outcome ends the wait, so a failed download is reported by the next line at once and
  // not after a timeout.
  ASSERT_TRUE(waitFor([&] { return !opened.isEmpty() || dt()->connectionAlertsShown() > 0; }));
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], dir + "/F2-1.pdf|1|0|0");
  EXPECT_EQ(files::readAll(dir + "/F2-1.pdf").value_or(""), serverBytes("Office/Floor 2.pdf"));
  EXPECT_EQ(dropped, 1);
  EXPECT_EQ(h()->currentfolderInfo()->path(), dir);
  EXPECT_EQ(h()->currentfolderInfo()->selectedPdfOnList(), "F2-1");

  // An unknown code: the error page is neither written nor opened.
  code = "nothing";
  dt()->downloadBarcodePdf(barcodeUrl());
  ASSERT_TRUE(waitFor([&] { return dt()->connectionAlertsShown() > 0; }));
  EXPECT_EQ(opened.size(), 1);
  // F2-2.pdf would be the next free name, as F2.pdf and F2-1.pdf both exist by now.
  EXPECT_FALSE(files::exists(dir + "/F2-2.pdf"));

  // An error page with status 200, or a drawing cut without a length, is no
  // drawing either.
  code = "Floor 2";
  for (const char* mode : {"html", "cutnolength"}) {
    SCOPED_TRACE(mode);
    server->clear();
    server->fault("lookup", mode);
    // The unknown code has already raised an alert and the count runs on, so each round waits for
    // it to grow.
    const int alerts = dt()->connectionAlertsShown();
    dt()->downloadBarcodePdf(barcodeUrl());
    ASSERT_TRUE(waitFor([&] { return dt()->connectionAlertsShown() > alerts; }));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_FALSE(files::exists(dir + "/F2-2.pdf"));
  }
}

}  // namespace
