// Photo records, the photo list, the pending-photo list and the barcode
// drawing's name, without a server.
#include <QFile>
#include <QProcess>
#include <QTimeZone>
#include <gtest/gtest.h>

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "document/QVCameraLayer.h"
#include "exchange/QVDataTransfer.h"
#include "exchange/QVExportOptions.h"
#include "exchange/QVMailAttachmentInfo.h"
#include "exchange/QVPhotoInfo.h"
#include "exchange/QVPhotoLedger.h"
#include "platform/Files.h"
#include "platform/Plist.h"
#include "platform/ui/Alert.h"
#include "support/Input.h"
#include "support/LoginRecord.h"
#include "support/ObjectsTestContext.h"
#include "support/QtPrint.h"
#include "workspace/QVHelperDrawingFiles.h"
#include "workspace/QVHelperDrawingSettings.h"

namespace {

// Converts a property list with an outside tool, so the file is checked without the program's own
// reader. Returns an empty string when the tool cannot be started or takes more than 5 seconds.
QString plistutilXml(const QString& path) {
  QProcess p;
  p.start("plistutil", {"-i", path, "-f", "xml"});
  if (!p.waitForFinished(5000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Fixture with one logged-in user and the drawing Office/Plan open at page 1. The ledger is called
// through static functions that work on the open drawing, its page and the camera layers on the
// canvas, so a test steers it by changing those three.
class QVPhotoLedgerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx = std::make_unique<testsupport::ObjectsTestContext>("Plan");
    // The ledger keeps the photos of the logged-in user's drawings.
    testsupport::logIn(testsupport::Login().application("Sorel"));
    h()->currentfolderInfo()->setCurrentPdfNameWithOutPathAndExtension("Plan");
    ctx->objects.setFiles(QVHelperDrawingFiles::shared());
    ctx->objects.setDrawingSettings(QVHelperDrawingSettings::shared());
    // The export option lives in the shared data transfer, so a new instance keeps one test's
    // choice from reaching the next.
    QVDataTransfer::releaseInstance();
    QVDataTransfer::instance()->setOpenObjects([this] { return &ctx->objects; });
    openDrawing("Office/Plan.pdf", 1);
  }
  // The shared instance holds a callback into ctx and is therefore released first.
  void TearDown() override {
    testsupport::dismissAlerts();
    QVDataTransfer::releaseInstance();
    ctx.reset();
  }
  QVHelper* h() { return QVHelper::instance(); }
  // The open drawing Office/Plan keeps its photos below its folder's path.
  QString photoDir() { return h()->pathPhotos() + "/Office"; }

  // Changes path and page and takes the camera layers off the canvas, as the ledger would
  // otherwise count the former page's photos for the new one. The loop runs over a copy of the
  // list because removing a layer changes the original.
  void openDrawing(const QString& relative, long page) {
    h()->currentfolderInfo()->updateCurrentPdfPathFile(h()->pathPdfs() + "/" + relative);
    ctx->state()->setCurrentPageNo(page);
    // A new page: no objects yet.
    for (const auto& l : std::vector<std::shared_ptr<Layer>>(ctx->canvas->sublayers()))
      if (dynamic_cast<QVCameraLayer*>(l.get())) l->removeFromSuperlayer();
  }

  // Adds a photo object to the canvas and, unless told not to, its file in the folder of
  // Office/Plan. An empty or unsafe name gets no file, so such a layer exists on the canvas only.
  std::shared_ptr<QVCameraLayer> camera(const QString& photo, bool updated, bool withFile = true) {
    auto c = QVCameraLayer::initWithPosition(ctx->objects, QPointF(10, 10), "1");
    c->photoFile = photo;
    c->isPhotoUpdated = updated;
    ctx->canvas->addSublayer(c);
    if (withFile && files::isSafeName(photo)) {
      files::makePath(photoDir());
      files::writeAtomic(photoDir() + "/" + photo, "\xFF\xD8\xFF photo " + photo.toUtf8());
    }
    return c;
  }

  // The pending list as it is on disk; a missing or unreadable file gives an empty map, so lookups
  // in it need no check.
  QVariantMap pending() {
    return plist::readDictFile(QVPhotoLedger::getAllPdfsNonUploadedPhotosInfoPlistWithFullPath())
        .value_or(QVariantMap());
  }

  std::unique_ptr<testsupport::ObjectsTestContext> ctx;
};

TEST_F(QVPhotoLedgerTest, AttachmentRecordHoldsItsFiveValues) {
  const auto empty = QVMailAttachmentInfo::initWithValues();
  EXPECT_TRUE(empty.data.isEmpty());
  EXPECT_EQ(empty.fileType, "");
  // Comparing with "" does not tell a null string from an empty one in Qt, hence the separate
  // check.
  EXPECT_FALSE(empty.uploadPath.isNull());
  const auto a = QVMailAttachmentInfo::initWithData("abc", "image/jpg", "p.jpg", "/x/p.jpg", "Office/Plan");
  EXPECT_EQ(a.data, "abc");
  EXPECT_EQ(a.fileName, "p.jpg");
  EXPECT_EQ(a.originalPathFile, "/x/p.jpg");
  EXPECT_EQ(a.uploadPath, "Office/Plan");
}

TEST_F(QVPhotoLedgerTest, PhotoOfferFollowsTheStockholmDateAndItsMargin) {
  files::makePath(photoDir());
  const QString path = photoDir() + "/p.jpg";
  files::writeAtomic(path, "\xFF\xD8\xFF");
  // Local file written at a whole second in winter (Stockholm = UTC+1).
  const QDateTime local(QDate(2026, 1, 15), QTime(10, 0, 0), QTimeZone::utc());
  {
    // The file has to be open before its time can be set.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(local, QFileDevice::FileModificationTime));
  }
  // Offers a photo whose listed date lies the given number of seconds after the local file's,
  // written as Stockholm time. With 4200 the moment is 11:10:00 UTC and the text says 12:10:00.
  auto offer = [&](qint64 seconds) {
    auto info = QVPhotoInfo::initWithDictionary(
        {{"Name", "p.jpg"},
         {"Date",
          local.addSecs(seconds).toTimeZone(QTimeZone("Europe/Stockholm")).toString("yyyy-MM-dd HH:mm:ss")}});
    return info->checkIsPhotoExistAndDateToDownload();
  };
  // The margin is 4200 seconds, or 70 minutes, and it is exclusive: one second more and the photo
  // is offered. An older date never is.
  EXPECT_FALSE(offer(4200));
  EXPECT_TRUE(offer(4201));
  EXPECT_FALSE(offer(-100));
  // The text is Stockholm time: read as UTC it would be an hour later.
  auto asUtcText = QVPhotoInfo::initWithDictionary(
      {{"Name", "p.jpg"}, {"Date", local.addSecs(4201 - 3600).toString("yyyy-MM-dd HH:mm:ss")}});
  EXPECT_FALSE(asUtcText->checkIsPhotoExistAndDateToDownload());

  // An unreadable date cannot show that the listed photo is newer, so a file already there is
  // kept. Below, the same date does not matter, because the file is missing.
  EXPECT_FALSE(QVPhotoInfo::initWithDictionary({{"Name", "p.jpg"}, {"Date", "yesterday"}})
                   ->checkIsPhotoExistAndDateToDownload());
  EXPECT_TRUE(QVPhotoInfo::initWithDictionary({{"Name", "new.jpg"}, {"Date", "yesterday"}})
                  ->checkIsPhotoExistAndDateToDownload());
  // No such local file was made here, yet the unsafe name is refused, so the name check comes
  // before the rule for missing files.
  EXPECT_FALSE(QVPhotoInfo::initWithDictionary({{"Name", "../x.jpg"}})->checkIsPhotoExistAndDateToDownload());
}

TEST_F(QVPhotoLedgerTest, PhotoListReplacesTheRecordsOnlyWhenTheFileIsThere) {
  const QString path = QVPhotoLedger::getCurrentDrawingPhotosPlistPathFile();
  EXPECT_EQ(path, h()->pathPdfDataPlists() + "/Office/Plan_AllPhotos.plist");
  // A record from before. With no list on disk the read must leave it alone, while a list that is
  // there replaces it.
  h()->plistPhotosInfoDictionary()["old.jpg"] = QVPhotoInfo::initWithValues();
  QVPhotoLedger::readCurrentDrawingPhotosPlist();
  EXPECT_TRUE(h()->plistPhotosInfoDictionary().contains("old.jpg"));

  files::makePath(h()->pathPdfDataPlists());
  ASSERT_TRUE(plist::writeXmlFile(
      path, QVariantMap{
                {"Photos", QVariantMap{{"a", QVariantMap{{"Name", "p.jpg"}, {"Date", "2026-01-01 10:00:00"}}},
                                       {"b", QVariantMap{{"Name", "p.jpg"}, {"Date", "2026-02-02 10:00:00"}}},
                                       {"c", "not an entry"}}}}));
  QVPhotoLedger::readCurrentDrawingPhotosPlist();
  // Records are keyed by their "Name" and not by the outer key: "a" and "b" both name p.jpg, and
  // the later "b" wins. "c" is not a dictionary and is skipped, and old.jpg is gone, which leaves
  // one.
  ASSERT_EQ(h()->plistPhotosInfoDictionary().size(), 1);
  EXPECT_EQ(h()->plistPhotosInfoDictionary().value("p.jpg")->date(), "2026-02-02 10:00:00");
}

TEST_F(QVPhotoLedgerTest, PendingListKeepsEveryPageAndDrawingUntilItsPhotosAreGone) {
  // Drawing Office/Plan: page 1 with two changed photos and one unchanged.
  camera("a.jpg", true);
  camera("b.jpg", true);
  camera("c.jpg", false);
  // This layer and the next are marked as changed but have an empty name and one that leaves the
  // folder. Both must be dropped before anything is saved.
  camera("", true);
  camera("../evil.jpg", true, false);
  EXPECT_EQ(QVPhotoLedger::getNonUploadedPhotosArray(), (QStringList{"a.jpg", "b.jpg"}));
  // Saves under the open drawing and page, so openDrawing() has to come before each save.
  QVPhotoLedger::saveNotUploadedPhotosInfoToPlist(QVPhotoLedger::getNonUploadedPhotosArray());
  // Drawing Other: page 2 with one.
  openDrawing("Other.pdf", 2);
  camera("d.jpg", true);
  QVPhotoLedger::saveNotUploadedPhotosInfoToPlist(QVPhotoLedger::getNonUploadedPhotosArray());
  // Two photos from Office/Plan page 1 and one from Other page 2: the second save added to the
  // file and did not overwrite it.
  EXPECT_EQ(QVPhotoLedger::getNonUploadedPhotosCountInAllPdfs(), 3);

  // Looks at the raw keys, since other readers of the file depend on their exact spelling, spaces
  // included.
  const QString xml = plistutilXml(QVPhotoLedger::getAllPdfsNonUploadedPhotosInfoPlistWithFullPath());
  EXPECT_TRUE(xml.contains("<key>Office/Plan</key>")) << xml.toStdString();
  EXPECT_TRUE(xml.contains("<key>PdfPartialPath</key>"));
  EXPECT_TRUE(xml.contains("<key>Photos to upload</key>"));
  // The layout is drawing, then "Pages", then the page number as text, then the names. "General
  // Info" beside the pages repeats the drawing's path without its extension.
  const QVariantMap plan = pending().value("Office/Plan").toMap();
  EXPECT_EQ(plan.value("General Info").toMap().value("PdfPartialPath").toString(), "Office/Plan");
  EXPECT_EQ(plan.value("Pages").toMap().value("1").toMap().value("Photos to upload").toStringList(),
            (QStringList{"a.jpg", "b.jpg"}));

  // Page 3 of Office/Plan saved without changed photos: page 1 stays.
  openDrawing("Office/Plan.pdf", 3);
  // openDrawing() emptied the canvas, so the array is empty. Saving it must neither add a page "3"
  // nor touch page 1.
  QVPhotoLedger::saveNotUploadedPhotosInfoToPlist(QVPhotoLedger::getNonUploadedPhotosArray());
  EXPECT_EQ(pending().value("Office/Plan").toMap().value("Pages").toMap().keys(), QStringList{"1"});
  EXPECT_EQ(QVPhotoLedger::getNonUploadedPhotosCountInAllPdfs(), 3);
  // Page 1 again, its photos uploaded: the drawing's entry goes, Other stays.
  openDrawing("Office/Plan.pdf", 1);
  // An empty list removes the page. As page 1 was the last one left, the whole drawing goes with
  // it, so no empty entries pile up.
  QVPhotoLedger::saveNotUploadedPhotosInfoToPlist({});
  EXPECT_FALSE(pending().contains("Office/Plan"));
  EXPECT_TRUE(pending().contains("Other"));
  EXPECT_EQ(QVPhotoLedger::getNonUploadedPhotosCountInAllPdfs(), 1);

  // The attachments for the pending upload: existing files only.
  files::remove(h()->pathPhotos() + "/d.jpg");
  // The list still names d.jpg, but without a file there is nothing to attach. The count above
  // comes from the list alone, so it can be higher than the number of attachments.
  EXPECT_TRUE(QVPhotoLedger::getNonUploadedPhotosAttachmentsInAllPdfs().empty());
}

TEST_F(QVPhotoLedgerTest, PendingAttachmentsSkipNamesOutsideThePhotosFolder) {
  files::makePath(h()->pathPdfDataPlists());
  files::makePath(photoDir());
  files::writeAtomic(photoDir() + "/ok.jpg", "\xFF\xD8\xFF ok");
  // Something outside the Photos folder that must never be sent.
  files::writeAtomic(h()->pathCurrentUser() + "/x.jpg", "secret");
  // Written straight to disk because getNonUploadedPhotosArray() would drop "../x.jpg". The reader
  // has to check names again, as the file may hold anything.
  plist::writeXmlFile(
      QVPhotoLedger::getAllPdfsNonUploadedPhotosInfoPlistWithFullPath(),
      QVariantMap{
          {"Office/Plan",
           QVariantMap{{"General Info", QVariantMap{{"PdfPartialPath", "Office/Plan"}}},
                       {"Pages", QVariantMap{{"1", QVariantMap{{"Photos to upload",
                                                                QVariantList{"../x.jpg", "ok.jpg"}}}}}}}}});
  const auto list = QVPhotoLedger::getNonUploadedPhotosAttachmentsInAllPdfs();
  // Stops here on any other size, as the lines below index the first element.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].fileName, "ok.jpg");
  EXPECT_EQ(list[0].fileType, "image/jpg");
  EXPECT_EQ(list[0].uploadPath, "Office/Plan");
  EXPECT_EQ(list[0].originalPathFile, photoDir() + "/ok.jpg");
}

TEST_F(QVPhotoLedgerTest, ExportPhotosByChoice) {
  camera("a.jpg", true);
  camera("b.jpg", false);
  // Marked as changed but without a file, so no option may return it.
  camera("gone.jpg", true, false);
  // Sets the option and returns the resulting names. The option stays set afterwards, which the
  // later direct call relies on.
  auto names = [&](int option) {
    QVDataTransfer::instance()->setExportPhotosOption(option);
    QStringList out;
    for (const auto& a : QVPhotoLedger::getPhotosDataAsPerOption()) out << a.fileName;
    return out;
  };
  // Until the user has chosen, nothing is exported, even though a changed photo is there.
  EXPECT_EQ(names(EXPORT_PHOTOS_NOT_ASKED), QStringList());
  EXPECT_EQ(names(EXPORT_PHOTOS_NEW), QStringList{"a.jpg"});
  EXPECT_EQ(names(EXPORT_PHOTOS_ALL), (QStringList{"a.jpg", "b.jpg"}));
  // Still runs with EXPORT_PHOTOS_ALL from the last names() call.
  const auto all = QVPhotoLedger::getPhotosDataAsPerOption();
  EXPECT_EQ(all[0].uploadPath, "Office/Plan");
  EXPECT_TRUE(all[0].data.startsWith("\xFF\xD8\xFF"));

  // Clears the mark on the layers themselves, so a.jpg no longer counts as new although its file
  // is still there.
  QVPhotoLedger::resetAllPhotosUpdatedStatus(false);
  EXPECT_EQ(names(EXPORT_PHOTOS_NEW), QStringList());
}

TEST_F(QVPhotoLedgerTest, PendingQuestionShowsTheCountOrTellsThereIsNone) {
  // The flag only decides whether an empty list is reported: false stays silent, true shows an
  // alert. Both return 0.
  EXPECT_EQ(QVPhotoLedger::uploadedNonUploadedPhotos(false), 0);
  EXPECT_TRUE(ui::Alert::openAlerts().isEmpty());
  EXPECT_EQ(QVPhotoLedger::uploadedNonUploadedPhotos(true), 0);
  ASSERT_EQ(ui::Alert::openAlerts().size(), 1);
  EXPECT_EQ(ui::Alert::topAlert()->message(), tr5("00316"));
  ui::Alert::topAlert()->dismiss();

  camera("a.jpg", true);
  camera("b.jpg", true);
  QVPhotoLedger::saveNotUploadedPhotosInfoToPlist(QVPhotoLedger::getNonUploadedPhotosArray());
  // With photos pending the question appears even though the flag is false, and the count is
  // returned as well.
  EXPECT_EQ(QVPhotoLedger::uploadedNonUploadedPhotos(false), 2);
  ASSERT_EQ(ui::Alert::openAlerts().size(), 1);
  EXPECT_TRUE(ui::Alert::topAlert()->message().contains("2"));
  // The localized text carries a placeholder, which must have been replaced by the number.
  EXPECT_FALSE(ui::Alert::topAlert()->message().contains("%ld"));
  EXPECT_EQ(ui::Alert::topAlert()->tag(), 10);
}

// One row of the table: the files in the folder beforehand and the name that must come out.
struct BarcodeCase {
  QStringList files;
  QString expected;
};

TEST_F(QVPhotoLedgerTest, BarcodePdfNameTable) {
  // The next number is the highest one in use plus 1, so P-1 and P-7 give P-8 and the gap is not
  // filled. P.pdf alone counts as 0 and gives P-1. The extension's case is ignored but the
  // prefix's is not: P-7.PDF counts, p-4.pdf does not. Pxyz.pdf has no dash and number after the
  // prefix and is passed over.
  const std::vector<BarcodeCase> cases = {
      {{"P.pdf", "P-1.pdf", "P-7.PDF"}, "P-8.pdf"},
      {{"P.pdf"}, "P-1.pdf"},
      {{}, "P.pdf"},
      {{"Pxyz.pdf"}, "P.pdf"},
      {{"P.pdf", "Pxyz.pdf"}, "P-1.pdf"},
      {{"P-3.txt", "Q-9.pdf", "p-4.pdf"}, "P.pdf"},
      {{"P-2.pdf"}, "P-3.pdf"},
  };
  h()->setBarcodePdfNamePrefix("P");
  const QString dir = h()->pathTemporaryFiles();
  for (const auto& c : cases) {
    // Removes the whole folder, as files left by the row before would raise the number.
    files::remove(dir);
    files::makePath(dir);
    for (const QString& f : c.files) files::writeAtomic(dir + "/" + f, "%PDF-1.4");
    EXPECT_EQ(QVPhotoLedger::getBarcodePdfName(), c.expected) << c.files.join(",").toStdString();
  }
  // Only the prefix's last component counts.
  files::remove(dir);
  h()->setBarcodePdfNamePrefix("../../codes/P");
  // The folder was just removed, so this also shows that a missing one counts as empty.
  EXPECT_EQ(QVPhotoLedger::getBarcodePdfName(), "P.pdf");
  // A code with no name left still gets a file.
  for (const char* prefix : {"", "..", "codes/"}) {
    // None of these three has a usable last component: it is empty, the parent folder, or empty
    // after the slash.
    h()->setBarcodePdfNamePrefix(prefix);
    EXPECT_EQ(QVPhotoLedger::getBarcodePdfName(), "Barcode.pdf") << prefix;
  }
}

}  // namespace
