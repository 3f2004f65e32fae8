// Two drawings with one file name in different folders keep their own
// objects and photos on the device, while the company server is asked and
// sent exactly what it was before.
#include <QFileInfo>
#include <gtest/gtest.h>

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "workspace/QVPdfContainerState.h"
#include "context/QVSettings.h"
#include "document/QVCameraLayer.h"
#include "document/QVObjectsContext.h"
#include "document/QVPdfDataFile.h"
#include "document/QVPlistPdfLayers.h"
#include "exchange/QVDataTransfer.h"
#include "exchange/QVPhotoLedger.h"
#include "platform/Files.h"
#include "platform/Layer.h"
#include "support/ExchangeFixture.h"
#include "support/FileFixtures.h"
#include "support/QtPrint.h"
#include "support/Wait.h"
#include "workspace/QVHelperDrawingFiles.h"
#include "workspace/QVHelperDrawingSettings.h"

namespace {

using testsupport::settle;
using testsupport::waitFor;

// Takes two drawings, both called Floor 1.pdf, through download, photo, save, upload and
// reopening, and checks that the device keeps their files apart by folder while the requests carry
// plain file names. open() selects a drawing without any drawing screen, the layers go on a bare
// canvas, and runUntilIdle() waits for each exchange to end. Further tests cover how a sub folder
// is derived from a drawing's path, and how plain-named files already in the store are taken over
// at the first login. This photo name is shared by both folders on purpose; only the bytes tell
// the photos apart.
const QString kPhoto = "Floor 1_1_1.jpg";

class SameNameOtherFolderTest : public testsupport::ExchangeFixture {
 protected:
  // The base fixture comes first because the server is used right after it. Clearing the server
  // last drops the login's own requests from its record, so the tests look only at what they
  // caused.
  void SetUp() override {
    ExchangeFixture::SetUp();
    serverFile("Warehouse/Floor 1.pdf", testsupport::drawingBytes(5));
    serverFile("uploads/Pelko Zezare Files/Office/Floor 1/" + kPhoto, testsupport::jpegBytes(1));
    serverFile("uploads/Pelko Zezare Files/Warehouse/Floor 1/" + kPhoto, testsupport::jpegBytes(2));
    ASSERT_TRUE(login("demo", "demo1234"));
    canvas = linkBareCanvas();
    server->clear();
  }
  // Undoes SetUp in reverse: waiting data is written out, then the shared objects context lets go
  // of this fixture's canvas, and only then does the base fixture close down.
  void TearDown() override {
    pdfdata::flush();
    bareObjects().setCanvasLayer(nullptr);
    ExchangeFixture::TearDown();
  }
  QVHelper* h() { return QVHelper::instance(); }
  QVDataTransfer* dt() { return QVDataTransfer::instance(); }

  // Emptying the canvas matters: a camera left from the drawing before would be saved into this
  // one's plist and counted by cameras().
  void open(const QString& folder) {
    h()->currentfolderInfo()->updateCurrentPdfPathFile(h()->pathPelkoZezareFiles() + "/" + folder + "/Floor 1.pdf");
    QVPdfContainerState::instance()->setCurrentPageNo(1);
    canvas->removeAllSublayers();
  }
  // The pointers are borrowed from the canvas and are no longer valid once its sublayers are
  // removed.
  std::vector<QVCameraLayer*> cameras() {
    std::vector<QVCameraLayer*> out;
    for (const auto& l : canvas->sublayers())
      if (auto* c = dynamic_cast<QVCameraLayer*>(l.get())) out.push_back(c);
    return out;
  }
  // The fields of the last request to a script, as name and value pairs in list order; comparing
  // them therefore checks the order too.
  QVariantList fields(const QString& script) { return server->last(script).value("Fields").toList(); }
  // An alert ends the wait as well, so a failed exchange shows up at the last check instead of as
  // a timeout. settle() comes before that check to catch an alert that follows late.
  void runUntilIdle(const std::function<bool()>& done) {
    ASSERT_TRUE(waitFor([&] { return done() || dt()->connectionAlertsShown() > 0; }));
    settle();
    ASSERT_EQ(dt()->connectionAlertsShown(), 0);
  }

  std::shared_ptr<Layer> canvas;
};

TEST_F(SameNameOtherFolderTest, EachDrawingKeepsItsObjectsAndPhotosAndTheServerSeesTheSameRequests) {
  struct Drawing {
    QString folder;
    QPointF at;
    QByteArray photo;
  };
  // Position and photo differ per folder, so a mix-up shows in either. The photo bytes match what
  // SetUp put on the server for the same folder.
  const Drawing drawings[] = {{"Office", QPointF(10, 20), testsupport::jpegBytes(1)},
                              {"Warehouse", QPointF(300, 400), testsupport::jpegBytes(2)}};

  for (const Drawing& d : drawings) {
    SCOPED_TRACE(d.folder.toStdString());
    // The drawing's path below the drawing folder without its extension. The requests use it as a
    // folder name.
    const QString partial = "Pelko Zezare Files/" + d.folder + "/Floor 1";
    open(d.folder);
    // Its saved data (none on the server yet), then its photo list.
    const int lists = server->count("HTTPGET_AvailablePhotos.php");
    dt()->downloadCurrentDrawingPlist();
    // The server's count runs on through both rounds, so each round compares with the number taken
    // just before its request.
    runUntilIdle([&] { return server->count("HTTPGET_AvailablePhotos.php") > lists && !dt()->isProgressShown(); });
    EXPECT_EQ(fields("HTTPPOST_DownloadSavedData.php"),
              (QVariantList{QVariantList{"userid", "1001"}, QVariantList{"companyid", "42"},
                            QVariantList{"path", partial + "/Floor 1.plist"}, QVariantList{"filename", "Floor 1.plist"}}));
    EXPECT_EQ(fields("HTTPGET_AvailablePhotos.php"),
              (QVariantList{QVariantList{"username", "demo"}, QVariantList{"password", "demo1234"},
                            QVariantList{"path", partial}}));
    // A camera with the photo, which comes from the server.
    auto cam = QVCameraLayer::initWithPosition(bareObjects(), d.at, "1");
    // The layer stores only the plain name; photoPath() adds the folder of the drawing that is
    // open.
    cam->photoFile = kPhoto;
    canvas->addSublayer(cam);
    dt()->setPhotoFileName(kPhoto);
    dt()->downloadPhoto();
    // In the Warehouse round, Office's photo of the same name is already on the device. Waiting
    // for this path works only because the two are stored apart.
    runUntilIdle([&] { return files::exists(cam->photoPath()) && !dt()->isProgressShown(); });
    EXPECT_EQ(fields("HTTPGET_Photo.php"),
              (QVariantList{QVariantList{"username", "demo"}, QVariantList{"password", "demo1234"},
                            QVariantList{"path", partial + "/" + kPhoto}}));
    // Saved and uploaded under the names the server always had.
    ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(bareObjects()));
    const int uploads = server->count("HTTPPOST_ReceiveFile.php");
    dt()->uploadCurrentDrawingPlist();
    runUntilIdle([&] { return server->count("HTTPPOST_ReceiveFile.php") > uploads && !dt()->isProgressShown(); });
    const QVariantMap upload = server->last("HTTPPOST_ReceiveFile.php");
    // (The server lists the parts of a multipart body by name.)
    EXPECT_EQ(upload.value("Fields").toList(),
              (QVariantList{QVariantList{"companyid", "42"}, QVariantList{"path", partial},
                            QVariantList{"userid", "1001"}}));
    // The device's own file is called Floor 1_Local.plist, but the upload goes out under the plain
    // name.
    EXPECT_EQ(upload.value("FileName").toString(), "Floor 1.plist");
  }
  ASSERT_TRUE(pdfdata::flush());
  // Comes after the flush, so that the loads below have to read what really reached the disk.
  pdfdata::forgetCachedFiles();

  // Each reopened drawing shows its own object and photo.
  for (const Drawing& d : drawings) {
    SCOPED_TRACE(d.folder.toStdString());
    open(d.folder);
    QVPlistPdfLayers::loadDataFromWhere(bareObjects(), LOAD_DATA_FROM_DEVICE);
    auto mine = cameras();
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0]->position(), d.at);
    EXPECT_EQ(files::readAll(mine[0]->photoPath()).value_or(""), d.photo);
    // The same camera is loaded a second time from the other source; without this, two would be
    // counted.
    canvas->removeAllSublayers();
    QVPlistPdfLayers::loadDataFromWhere(bareObjects(), LOAD_DATA_FROM_SERVER);
    ASSERT_EQ(cameras().size(), 1u);
    EXPECT_EQ(cameras()[0]->position(), d.at);
    // The server holds each one's data apart too.
    EXPECT_TRUE(files::exists(data() + "/42/uploads/Pelko Zezare Files/" + d.folder + "/Floor 1/Floor 1.plist"));
  }
}

// Without a folder between the drawing folder and the file, nothing is added to the paths: the
// plists lie directly in the data folder and the photo directly in the photo folder.
TEST_F(SameNameOtherFolderTest, ADrawingDirectlyInTheDrawingFolderKeepsThePlainNamesAndNoNameLeavesItsFolder) {
  h()->currentfolderInfo()->updateCurrentPdfPathFile(h()->pathPdfs() + "/Floor 1.pdf");
  EXPECT_EQ(QVPlistPdfLayers::getLocalPdfPlistWithFullPath(bareObjects()),
            h()->pathPdfDataPlists() + "/Floor 1_Local.plist");
  EXPECT_EQ(QVPlistPdfLayers::getServerPdfPlistWithFullPath(bareObjects()),
            h()->pathPdfDataPlists() + "/Floor 1.plist");
  EXPECT_EQ(QVPhotoLedger::getCurrentDrawingPhotosPlistPathFile(),
            h()->pathPdfDataPlists() + "/Floor 1_AllPhotos.plist");
  EXPECT_EQ(h()->getPhotosPathFile(kPhoto), h()->pathPhotos() + "/" + kPhoto);
  // The start drawing too.
  h()->currentfolderInfo()->updateCurrentPdfPathFile(h()->getStartupPdfPathFile());
  EXPECT_EQ(QVPlistPdfLayers::getLocalPdfPlistWithFullPath(bareObjects()),
            h()->pathPdfDataPlists() + "/startup_Local.plist");

  // A drawing's partial path and the sub folder expected for its files.
  struct Case {
    const char* partialPath;
    const char* subFolder;
  };
  // The last part is the drawing's name and is dropped, so "Office/Plan" gives "Office". Doubled
  // slashes collapse, as in "A//B/Plan" to "A/B". A path that is absolute or has "." or ".." in it
  // gives no sub folder at all: "Office/../../Plan" yields "", not "Office".
  for (const Case& c : {Case{"Plan", ""}, Case{"Office/Plan", "Office"}, Case{"A//B/Plan", "A/B"},
                        Case{"../Plan", ""}, Case{"Office/../../Plan", ""}, Case{"/etc/Plan", ""},
                        Case{"./Plan", ""}, Case{"startup", ""}}) {
    SCOPED_TRACE(c.partialPath);
    EXPECT_EQ(QVHelper::drawingSubFolder(c.partialPath), c.subFolder);
    const QString data = h()->drawingDataPathFile(c.partialPath, "Plan.plist");
    // Holds for each path in the table, the odd ones included: the result stays below its root
    // folder.
    EXPECT_TRUE(files::isInside(h()->pathPdfDataPlists(), data)) << data.toStdString();
    EXPECT_TRUE(files::isInside(h()->pathPhotos(), h()->drawingPhotoPathFile(c.partialPath, "p.jpg")));
  }
  // A file name containing a slash is refused with an empty path, so callers have to be ready for
  // one.
  EXPECT_TRUE(h()->drawingDataPathFile("Office/Plan", "../x.plist").isEmpty());
  EXPECT_TRUE(h()->drawingPhotoPathFile("Office/Plan", "a/b.jpg").isEmpty());
}

}  // namespace

namespace {

// Adds no SetUp of its own and so no login, because the test must fill the store before the first
// one.
class PlainNamedFilesOfBeforeTest : public testsupport::ExchangeFixture {};

TEST_F(PlainNamedFilesOfBeforeTest, DrawingsBelowAFolderAdoptThemOnceAtTheFirstLogin) {
  // A store written while every drawing used its plain-named files.
  const QString user = store() + "/ProjectFiles/1001";
  const QString pdfs = user + "/Pdfs";
  const QString dataDir = user + "/Plists/PdfDataPlists";
  // One drawing below a folder and one directly in the drawing folder, both with the name the
  // plain files refer to.
  for (const char* f : {"Pelko Zezare Files/Office/Floor 1.pdf", "Floor 1.pdf"}) {
    files::makePath(QFileInfo(pdfs + "/" + f).path());
    files::writeAtomic(pdfs + "/" + f, testsupport::drawingBytes(1));
  }
  files::makePath(dataDir);
  files::makePath(user + "/Photos");
  // Each file gets its own text, so the checks can tell which source a copy came from.
  files::writeAtomic(dataDir + "/Floor 1_Local.plist", "local of before");
  files::writeAtomic(dataDir + "/Floor 1.plist", "server copy of before");
  files::writeAtomic(user + "/Photos/Floor 1_2_1.jpg", "photo of before");
  // Belongs to a drawing called Roof and must not be adopted along with the photos of Floor 1.
  files::writeAtomic(user + "/Photos/Roof_1_1.jpg", "another drawing's photo");

  ASSERT_TRUE(login("demo", "demo1234"));
  const QString own = dataDir + "/Pelko Zezare Files/Office";
  EXPECT_EQ(files::readAll(own + "/Floor 1_Local.plist").value_or(""), "local of before");
  EXPECT_EQ(files::readAll(own + "/Floor 1.plist").value_or(""), "server copy of before");
  // Page and number in the photo's name are kept; only the folder in front is new.
  EXPECT_EQ(files::readAll(user + "/Photos/Pelko Zezare Files/Office/Floor 1_2_1.jpg").value_or(""), "photo of before");
  EXPECT_FALSE(files::exists(user + "/Photos/Pelko Zezare Files/Office/Roof_1_1.jpg"));
  // The drawing directly in the drawing folder keeps them where they are.
  EXPECT_EQ(files::readAll(dataDir + "/Floor 1_Local.plist").value_or(""), "local of before");

  // Once only: later plain-named files stay the top drawing's own.
  files::remove(own + "/Floor 1_Local.plist");
  // Recreates the state before the first login: a plain-named file exists and the folder's own is
  // gone. A second adoption would bring the latter back with this text.
  files::writeAtomic(dataDir + "/Floor 1_Local.plist", "top drawing's later save");
  // The counter still holds the drawing screen of the first login, so it starts again from zero
  // for the second.
  drawingScreens = 0;
  ASSERT_TRUE(login("demo", "demo1234"));
  EXPECT_FALSE(files::exists(own + "/Floor 1_Local.plist"));
}

}  // namespace
