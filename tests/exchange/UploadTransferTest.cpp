// Drawing-data and attachment uploads and the barcode drawing against the
// local server.
#include <gtest/gtest.h>

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "context/QVScreenFactory.h"
#include "exchange/QVDataTransfer.h"
#include "exchange/QVMailAttachmentInfo.h"
#include "platform/Files.h"
#include "support/ExchangeFixture.h"
#include "support/QtPrint.h"
#include "support/Wait.h"

namespace {

using testsupport::waitFor;

// Logs in, makes "Floor 1" the current drawing and records each hook call in events, so a test can
// compare the order of the steps with a plain list.
class UploadTransferTest : public testsupport::ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    // Both strings hold characters with a meaning of their own in URLs and form bodies, so they
    // must be escaped on the way to the server.
    ASSERT_TRUE(login("a b", "p&q+r=#%"));
    h()->currentfolderInfo()->updateCurrentPdfPathFile(h()->pathPelkoZezareFiles() + "/Office/Floor 1.pdf");
    partial = "Pelko Zezare Files/Office/Floor 1";
    // The upload sends what this hook has just written, which is why "prepare" comes first in the
    // expected events.
    QVDataTransfer::onPrepareCurrentDrawingPlistUpload = [this] {
      events << "prepare";
      files::writeAtomic(h()->pathPdfDataPlists() + "/Floor 1.plist", "<plist>data</plist>");
    };
    QVDataTransfer::onCurrentDrawingPlistUploaded = [this] { events << "uploaded"; };
    QVDataTransfer::onDoUploadFinalTasks = [this] { events << "final"; };
    QVDataTransfer::onOpenSelectedPdf = [this] { events << "open"; };
    server->clear();
  }
  void TearDown() override {
    // The hooks are static and capture this fixture, so they must be emptied before it is
    // destroyed.
    QVDataTransfer::onPrepareCurrentDrawingPlistUpload = nullptr;
    QVDataTransfer::onCurrentDrawingPlistUploaded = nullptr;
    QVDataTransfer::onDoUploadFinalTasks = nullptr;
    QVDataTransfer::onOpenSelectedPdf = nullptr;
    QVScreenFactory::hooks().openFile = nullptr;
    ExchangeFixture::TearDown();
  }
  QVHelper* h() { return QVHelper::instance(); }
  QVDataTransfer* dt() { return QVDataTransfer::instance(); }
  // isErrorDisplayed is also true after a run that went well, so this tells that a run is over,
  // not that it failed.
  bool runEnded() { return dt()->isErrorDisplayed() && !dt()->isProgressShown(); }
  QString partial;
  QStringList events;
};

TEST_F(UploadTransferTest, TheDrawingDataReachesItsServerFolder) {
  dt()->uploadCurrentDrawingPlist();
  ASSERT_TRUE(waitFor([this] { return runEnded(); }));
  EXPECT_EQ(events, (QStringList{"prepare", "uploaded", "final"}));
  EXPECT_EQ(files::readAll(data() + "/42/uploads/" + partial + "/Floor 1.plist").value_or(""),
            "<plist>data</plist>");

  events.clear();
  // The flag swaps the last step from "final" to "open" and holds for one run only, as the check
  // at the end shows.
  dt()->setIsUploadPlistWhileOpenFile(true);
  dt()->uploadCurrentDrawingPlist();
  ASSERT_TRUE(waitFor([this] { return runEnded(); }));
  EXPECT_EQ(events, (QStringList{"prepare", "uploaded", "open"}));
  EXPECT_FALSE(dt()->isUploadPlistWhileOpenFile());
}

TEST_F(UploadTransferTest, AFailedUploadMarksNothingAndResetsTheRunFlags) {
  for (const char* mode : {"status", "drop"}) {
    SCOPED_TRACE(mode);
    // Puts the alert count back, so that exactly one alert can be expected in each round. The
    // hooks stay set, or "prepare" would not be recorded below.
    QVDataTransfer::resetForTests();
    events.clear();
    server->clear();
    server->fault("ReceiveFile", mode, 500);
    dt()->setIsUploadPlistWhileOpenFile(true);
    // These values differ from the ones expected afterwards, so the reset can be seen.
    dt()->setCurrentTask(UPLOAD_TASK_PENDING_PHOTOS);
    dt()->setExportPhotosOption(2);
    dt()->uploadCurrentDrawingPlist();
    ASSERT_TRUE(waitFor([this] { return dt()->connectionAlertsShown() > 0; }));
    // Spins on after the first alert, so a second alert or a late event would still be caught.
    testsupport::spin(50);
    EXPECT_EQ(events, QStringList{"prepare"});
    EXPECT_EQ(dt()->connectionAlertsShown(), 1);
    EXPECT_FALSE(dt()->isUploadPlistWhileOpenFile());
    EXPECT_EQ(dt()->currentTask(), UPLOAD_TASK_NORMAL);
    EXPECT_EQ(dt()->exportPhotosOption(), 0);
  }
}

TEST_F(UploadTransferTest, AnAttachmentRunEndsAtItsFirstFailure) {
  std::vector<std::shared_ptr<QVMailAttachmentInfo>> list;
  for (int i = 1; i <= 3; ++i) {
    const QString file = tmp.file(QString("photo%1.jpg").arg(i));
    files::writeAtomic(file, "jpeg");
    list.push_back(QVMailAttachmentInfo::initWithData("jpeg", "image/jpg", QString("photo%1.jpg").arg(i), file, partial));
  }
  // All succeed: the drawing data follows once.
  dt()->uploadAttachments(list);
  ASSERT_TRUE(waitFor([this] { return events.contains("final"); }));
  EXPECT_EQ(dt()->nAttachmentsUploaded(), 3);
  // Three attachments and one drawing-data file make four posts.
  EXPECT_EQ(server->count("HTTPPOST_ReceiveFile.php"), 4);
  EXPECT_TRUE(files::exists(data() + "/42/uploads/" + partial + "/photo2.jpg"));

  // The second fails first; the third's later success changes nothing.
  events.clear();
  server->clear();
  // Holding back the answers for photo1 and photo3 makes the failure of photo2 the first result to
  // come in.
  server->fault("photo1", "stall", 0, 300);
  server->fault("photo3", "stall", 0, 300);
  server->fault("photo2", "status", 500);
  dt()->uploadAttachments(list);
  ASSERT_TRUE(waitFor([this] { return server->count("HTTPPOST_ReceiveFile.php") >= 3; }));
  // Longer than the 300 ms stalls, so both late answers have arrived before the checks.
  testsupport::spin(700);
  EXPECT_EQ(dt()->connectionAlertsShown(), 1);
  EXPECT_FALSE(dt()->isProgressShown());
  EXPECT_EQ(server->count("HTTPPOST_ReceiveFile.php"), 3);  // no drawing-data upload
  EXPECT_TRUE(events.isEmpty());
}

TEST_F(UploadTransferTest, NoAttachmentsGoStraightToTheDrawingData) {
  // With an empty list no attachment can finish and start the next step, so the call has to start
  // it itself.
  dt()->uploadAttachments({});
  ASSERT_TRUE(waitFor([this] { return events.contains("final"); }));
}

TEST_F(UploadTransferTest, BarcodeNamesCountUp) {
  struct Case {
    QStringList present;
    const char* expected;
  };
  // The next number is one above the highest in use, not the first gap: P-7.PDF gives P-8.pdf
  // although P-2 is free. Case does not matter, but Pxyz.pdf and P-3.txt do not count. With no
  // match at all the plain name is used.
  const Case cases[] = {
      {{"P.pdf", "P-1.pdf", "P-7.PDF"}, "P-8.pdf"},
      {{"P.pdf"}, "P-1.pdf"},
      {{}, "P.pdf"},
      {{"Pxyz.pdf"}, "P.pdf"},
      {{"P.pdf", "P-3.txt"}, "P-1.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // The names depend on what lies in the folder, so each case starts with an empty one.
    files::remove(h()->pathTemporaryFiles());
    files::makePath(h()->pathTemporaryFiles());
    for (const QString& n : c.present) files::writeAtomic(h()->pathTemporaryFiles() + "/" + n, "x");
    h()->setBarcodePdfNamePrefix("P");
    EXPECT_EQ(h()->getBarcodePdfName(), c.expected);
  }
  // A prefix with folder steps must not lead the new file out of the temporary folder.
  h()->setBarcodePdfNamePrefix("../../a/P");
  EXPECT_FALSE(h()->getBarcodePdfName().contains('/'));
}

TEST_F(UploadTransferTest, ABarcodeDrawingIsStoredAndOpened) {
  QStringList opened;
  QVScreenFactory::hooks().openFile = [&](const QString& path, int page, bool plist, bool init) {
    opened << QString("%1|%2|%3|%4").arg(path).arg(page).arg(plist).arg(init);
  };
  h()->setBarcodePdfNamePrefix("Floor 2");
  dt()->setBarcodeUrl(server->scriptsUrl() + "barcode/lookup.php?code=Floor%202&companyId=42");
  dt()->downloadBarcodePdf();
  ASSERT_TRUE(waitFor([&] { return !opened.isEmpty(); }));
  const QString path = h()->pathTemporaryFiles() + "/Floor 2.pdf";
  // The drawing opens at page 1 with both flags false; QString::arg writes a bool as 0 or 1.
  EXPECT_EQ(opened, QStringList{path + "|1|0|0"});
  EXPECT_EQ(files::readAll(path).value_or(""), "%PDF-1.4 floor two");
  // The current folder moves along to where the drawing was stored.
  EXPECT_EQ(h()->currentfolderInfo()->path(), h()->pathTemporaryFiles());

  // An unknown code is an error page: nothing is stored or opened.
  opened.clear();
  dt()->setBarcodeUrl(server->scriptsUrl() + "barcode/lookup.php?code=nothing&companyId=42");
  dt()->downloadBarcodePdf();
  ASSERT_TRUE(waitFor([this] { return dt()->connectionAlertsShown() > 0; }));
  EXPECT_TRUE(opened.isEmpty());
  // The one file here is left from the first download.
  EXPECT_EQ(files::list(h()->pathTemporaryFiles()), QStringList{"Floor 2.pdf"});
}

}  // namespace
