// The drawing-data, photo-list and photo requests against the local server.
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <gtest/gtest.h>

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "exchange/QVDataTransfer.h"
#include "exchange/QVPhotoInfo.h"
#include "exchange/QVPhotoLedger.h"
#include "platform/Files.h"
#include "platform/Plist.h"
#include "support/ExchangeFixture.h"
#include "support/FileFixtures.h"
#include "support/QtPrint.h"
#include "support/Wait.h"

namespace {

using testsupport::waitFor;

// Runs the requests for saved drawing data, photo list and single photos, and checks both what the
// server received and what lands on disk. SetUp logs in, makes Floor 1 the current drawing by its
// path, ties two counters to the transfer's signals and then clears the server's record.
// runDrawingData starts the chain and returns when it has failed, or when the data is loaded and
// the photo list has been asked for. The photo date rule is tested separately, without a server.
class DrawingDataTransferTest : public testsupport::ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    // The blank and the signs in these values have a meaning of their own in form data, so the
    // login succeeds only if they are escaped on the way.
    ASSERT_TRUE(login("a b", "p&q+r=#%"));
    ASSERT_EQ(drawingScreens, 1);
    QVHelper::instance()->currentfolderInfo()->updateCurrentPdfPathFile(
        QVHelper::instance()->pathPelkoZezareFiles() + "/Office/Floor 1.pdf");
    // The drawing's path below the Pdfs folder without its extension. It also names the drawing's
    // folder under uploads on the server.
    partial = "Pelko Zezare Files/Office/Floor 1";
    QObject::connect(QVDataTransfer::instance(), &QVDataTransfer::currentDrawingPlistDownloaded, [this] { ++loaded; });
    QObject::connect(QVDataTransfer::instance(), &QVDataTransfer::currentDrawingPlistDownloadFailed, [this] { ++failed; });
    // Drops the login's requests, so the counts in the tests cover only what they start
    // themselves.
    server->clear();
  }
  // A drawing below a folder keeps its files in that folder's path.
  QString serverCopy() {
    return QVHelper::instance()->pathPdfDataPlists() + "/Pelko Zezare Files/Office/Floor 1.plist";
  }
  // The counters and the server's record are not reset here. A test that runs this twice must
  // reset them first, or the wait would end at once on the old values. isErrorDisplayed is awaited
  // on the successful path too, so it does not indicate a failure.
  void runDrawingData() {
    QVDataTransfer::instance()->downloadCurrentDrawingPlist();
    ASSERT_TRUE(waitFor([this] {
      return failed > 0 || (loaded > 0 && !QVDataTransfer::instance()->isProgressShown() &&
                            server->count("HTTPGET_AvailablePhotos.php") > 0 &&
                            QVDataTransfer::instance()->isErrorDisplayed());
    }));
    testsupport::settle();
  }
  QString partial;
  int loaded = 0, failed = 0;
};

TEST_F(DrawingDataTransferTest, SavedDataBecomesTheServerCopyThenThePhotoListFollows) {
  const QVariantMap saved{{"Pages", QVariantMap{{"1", QVariantMap()}}}, {"3.1", QVariantMap()}};
  QDir().mkpath(data() + "/42/uploads/" + partial);
  ASSERT_TRUE(plist::writeXmlFile(data() + "/42/uploads/" + partial + "/Floor 1.plist", saved));
  serverFile("uploads/" + partial + "/IMG 1.jpg", "jpeg one");
  // Lies beside the photo to show that the list leaves out files that are not pictures.
  serverFile("uploads/" + partial + "/notes.txt", "not a photo");
  runDrawingData();
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(failed, 0);
  // Compared as dictionaries, so the order and layout of the XML do not matter.
  EXPECT_EQ(plist::readDictFile(serverCopy()).value_or(QVariantMap()), saved);
  const QVariantMap last = server->last("HTTPPOST_DownloadSavedData.php");
  const QVariantList f = last.value("Fields").toList();
  ASSERT_EQ(f.size(), 4);
  EXPECT_EQ(f[2].toList(), (QVariantList{"path", partial + "/Floor 1.plist"}));
  EXPECT_EQ(f[3].toList(), (QVariantList{"filename", "Floor 1.plist"}));
  // The photo list goes out as a POST although it was set up as a GET.
  EXPECT_EQ(server->last("HTTPGET_AvailablePhotos.php").value("Method").toString(), "POST");
  auto& photos = QVHelper::instance()->plistPhotosInfoDictionary();
  ASSERT_EQ(photos.size(), 1);
  EXPECT_TRUE(photos.contains("IMG 1.jpg"));
  EXPECT_TRUE(files::exists(QVPhotoLedger::getCurrentDrawingPhotosPlistPathFile()));
}

TEST_F(DrawingDataTransferTest, ANonPlistOrMissingReplyKeepsTheServerCopyAndGoesOn) {
  for (const char* mode : {"notplist", "none"}) {  // none: the server has no saved data (404)
    SCOPED_TRACE(mode);
    files::makePath(QFileInfo(serverCopy()).path());
    // These bytes serve as a marker: if they are still there afterwards, the reply was not written
    // over the copy.
    files::writeAtomic(serverCopy(), "<plist>old</plist>");
    server->clear();
    if (QString(mode) != "none") server->fault("DownloadSavedData", mode);
    loaded = 0;
    runDrawingData();
    // The loaded signal comes even though nothing new was stored, and the photo list is still
    // requested.
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(files::readAll(serverCopy()).value_or(""), "<plist>old</plist>");
    EXPECT_EQ(server->count("HTTPGET_AvailablePhotos.php"), 1);
  }
}

TEST_F(DrawingDataTransferTest, AFailedDownloadLoadsNothingAndStops) {
  // A broken connection is treated differently from a useless reply: the failure signal comes, one
  // alert is shown and the chain ends before the photo list.
  server->fault("DownloadSavedData", "drop");
  runDrawingData();
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(QVDataTransfer::instance()->connectionAlertsShown(), 1);
  EXPECT_EQ(server->count("HTTPGET_AvailablePhotos.php"), 0);
}

TEST_F(DrawingDataTransferTest, PhotoNamesWithBlanksAndSwedishLettersArrive) {
  // The two escaped bytes are one Swedish letter in UTF-8. The blank after them also ends the
  // escape, which would otherwise take in a following hex digit.
  const QString name = QString::fromUtf8("Bild \xC3\x85 1.jpg");
  const QByteArray jpeg = testsupport::jpegBytes(3);
  serverFile("uploads/" + partial + "/" + name, jpeg);
  QStringList arrived;
  QObject::connect(QVDataTransfer::instance(), &QVDataTransfer::photoDownloaded, [&](const QString& n) { arrived << n; });
  for (const QString& n : {name, QString("../escape.jpg")}) {
    QVDataTransfer::instance()->setPhotoFileName(n);
    QVDataTransfer::instance()->downloadPhoto();
    ASSERT_TRUE(waitFor([] { return QVDataTransfer::instance()->isErrorDisplayed(); }));
  }
  // Both requests come to an end, but only the proper name is announced; the one with a parent
  // step is not.
  EXPECT_EQ(arrived, QStringList{name});
  // On the server the photo lies in a folder named after the drawing. Locally it goes into the
  // folder that holds the drawing, without "Floor 1".
  EXPECT_EQ(files::readAll(QVHelper::instance()->pathPhotos() + "/Pelko Zezare Files/Office/" + name).value_or(""),
            jpeg);
  EXPECT_FALSE(files::exists(QVHelper::instance()->pathCurrentUser() + "/escape.jpg"));
}

TEST(QVPhotoInfo, DownloadDecisionHasAMarginOf4200Seconds) {
  testsupport::TempDir tmp;
  const QString file = tmp.file("p.jpg");
  files::writeAtomic(file, "x");
  // The date text carries no zone. The file's time is set in Stockholm time to match, so the
  // difference is exactly the seconds of the case, whatever zone the machine uses.
  const QTimeZone stockholm("Europe/Stockholm");
  const QDateTime local(QDate(2024, 3, 1), QTime(12, 0, 0), stockholm);
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(local, QFileDevice::FileModificationTime));
  }
  struct Case {
    int seconds;
    bool download;
  };
  // The file is dated 12:00:00. A server date of 13:10:00 is 4200 seconds later and not yet
  // enough; 13:10:01 is. Equal or older dates never lead to a download.
  for (const Case& c : {Case{4200, false}, Case{4201, true}, Case{0, false}, Case{-100, false}}) {
    SCOPED_TRACE(c.seconds);
    auto p = QVPhotoInfo::initWithDictionary(
        {{"Name", "p.jpg"}, {"Date", local.addSecs(c.seconds).toString("yyyy-MM-dd HH:mm:ss")}});
    EXPECT_EQ(p->checkIsPhotoExistAndDateToDownload(tmp.path()), c.download);
  }
  // With a file already there, a date that cannot be read means no download.
  EXPECT_FALSE(QVPhotoInfo::initWithDictionary({{"Name", "p.jpg"}, {"Date", "later"}})
                   ->checkIsPhotoExistAndDateToDownload(tmp.path()));
  // Without a local file the date does not matter, not even an unreadable one.
  EXPECT_TRUE(QVPhotoInfo::initWithDictionary({{"Name", "new.jpg"}, {"Date", "x"}})
                  ->checkIsPhotoExistAndDateToDownload(tmp.path()));
}

}  // namespace
