// Photos for camera positions, photo drawings, the barcode scan and the
// Pac-Man run in the assembled application, against the local company
// server, with a folder of pictures standing in for the camera.
#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "document/QVCameraLayer.h"
#include "document/QVPdfDataFile.h"
#include "document/QVTextLayer.h"
#include "exchange/QVDataTransfer.h"
#include "platform/Files.h"
#include "platform/Plist.h"
#include "platform/camera/ImageSource.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationStack.h"
#include "platform/ui/Window.h"
#include "screens/QVLoginVC.h"
#include "screens/QVPdfSelectionVC.h"
#include "screens/QVScanBarcodeVC.h"
#include "support/CodeImages.h"
#include "support/ExchangeFixture.h"
#include "support/Input.h"
#include "support/LoginInput.h"
#include "support/PdfFixtures.h"
#include "support/Wait.h"
#include "workspace/QVCameraVC.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVPacmanAnimationView.h"
#include "workspace/QVPdfContainerState.h"
#include "workspace/QVPdfContainerVC.h"
#include "workspace/QVPdfObjectsView.h"

namespace {

using testsupport::settle;
using testsupport::waitFor;

// Drives the photo, scan and animation screens through their click handlers and canvas taps, then
// checks the files, alerts and requests that result. SetUp puts one two-page PDF at two places on
// the local server and points the barcode look-up there; cameraSees points the camera at a folder
// of pictures, so a test calls it before opening the screen that reads them. After the login
// everything hangs on the single drawing screen from vc(), which holds the selection, the page
// number and the changed flag. saveNow clears that flag and brings the data to disk, which gives
// the later checks a known start.
class CameraScreens : public testsupport::ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    // One PDF plays both parts: the office drawing opened by its path and the archive drawing
    // fetched by a scan. It has two pages because the first photo test works on page 2.
    const QString pdf = tmp.path() + "/drawn.pdf";
    ASSERT_TRUE(testsupport::writeDrawnPdf(pdf, {QSizeF(595, 842), QSizeF(595, 842)}));
    serverFile("Office/Floor 1.pdf", *files::readAll(pdf));
    serverFile("Archive/D-1001.pdf", *files::readAll(pdf));
    qputenv("PELKO_BARCODE_LOOKUP_URL", server->rootUrl().toUtf8());
    ui::Window* w = ui::Window::instance();
    w->applyDeviceProfile();
    w->show();
  }
  void TearDown() override {
    ui::Window::instance()->setRootScreen(nullptr);
    // Environment variables belong to the whole process, so without this a later test would
    // inherit this test's picture folder and server address.
    qunsetenv("PELKO_CAMERA_SOURCE");
    qunsetenv("PELKO_BARCODE_LOOKUP_URL");
    ExchangeFixture::TearDown();
  }

  // The pictures the camera sees next, in this order.
  void cameraSees(const QList<QImage>& pictures) {
    // The counter gives each call its own folder, camera1, camera2 and so on, so pictures from an
    // earlier call in the same test cannot be seen again.
    const QString dir = tmp.path() + "/camera" + QString::number(++cameraFolders_);
    QDir().mkpath(dir);
    // The names 0.png, 1.png follow the list order. PNG loses nothing, which keeps the edges of
    // the drawn codes sharp.
    for (int i = 0; i < pictures.size(); ++i) ASSERT_TRUE(pictures[i].save(dir + QString("/%1.png").arg(i)));
    qputenv("PELKO_CAMERA_SOURCE", dir.toUtf8());
  }

  QVPdfContainerVC* vc() const { return QVPdfContainerVC::instance(); }
  QVPdfObjectsView* canvas() const { return vc()->objectsView(); }
  ui::Screen* top() const { return vc()->navigationStack() ? vc()->navigationStack()->topScreen() : nullptr; }
  // Also true before a transfer has begun, so the scan tests pair it with a sign that the work was
  // done, such as a new drawing path or a counted request.
  bool idle() const { return !QVDataTransfer::instance()->isProgressShown(); }
  QString drawingPath() const { return QVHelper::instance()->pathPelkoZezareFiles() + "/Office/Floor 1.pdf"; }
  QString localCopy() const {
    return QVHelper::instance()->currentDrawingDataPathFile("Floor 1_Local.plist");
  }

  // Pages forward one click at a time from wherever the drawing opens, so the page asked for must
  // exist in the file. The closing assertion also catches a drawing that opened beyond it.
  void openDrawing(long page = 1) {
    openDrawingAndWait(drawingPath());
    while (vc()->state()->currentPageNo() < page) vc()->btnNextPage_click();
    ASSERT_EQ(vc()->state()->currentPageNo(), page);
  }
  // A camera position placed with the camera tool; it is selected then.
  std::shared_ptr<QVCameraLayer> placeCamera(QPointF at) {
    // The command only arms the tool; the tap puts the camera on the page. If something else ends
    // up selected the cast gives null, so callers assert the result before using it.
    vc()->commands().placeCamera();
    finger.tap(at);
    return std::dynamic_pointer_cast<QVCameraLayer>(vc()->state()->selectedObject());
  }
  // The photo screen on top, and its camera when it opened one.
  QVCameraVC* cameraScreen() const { return qobject_cast<QVCameraVC*>(top()); }
  // Needs a photo screen whose picker is open. When the screen shows a stored photo the picker is
  // null, and the retake has to be started first.
  void takePicture() {
    QVCameraVC* screen = cameraScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->picker(), nullptr);
    screen->picker()->captureButton()->click();
    settle();
  }
  // Calls the timer's handler directly instead of waiting for the timer, then flushes so that the
  // plist on disk can be read straight afterwards.
  void saveNow() {
    vc()->timerSaveDataTriggered();
    pdfdata::flush();
  }
  void tapScanInTheBrowser() {
    vc()->btnOpenFile_click();
    QVPdfSelectionVC* browser = QVPdfSelectionVC::existingInstance();
    ASSERT_NE(browser, nullptr);
    browser->btnQRScan_Click();
  }
  // The code is appended without escaping, so callers pass plain characters. An empty code gives
  // an address that ends in "code=".
  QString lookupAddress(const QString& code) const {
    return server->rootUrl() + "/scripts/barcode/lookup.php?code=" + code;
  }
  // Fields is a list of name and value pairs, and the first match wins. The "(none)" result tells
  // a field that was not sent from one sent empty, which the empty-prefix test depends on.
  QString fieldOfLastLookup(const QString& name) {
    for (const QVariant& f : server->last("barcode/lookup.php").value("Fields").toList())
      if (f.toList().value(0).toString() == name) return f.toList().value(1).toString();
    return "(none)";
  }

  // Both functions ask for the canvas at the moment of a tap, because this member is built before
  // SetUp and the login. The second maps page points through the layer's transform, so tests can
  // give positions in page coordinates.
  testsupport::Finger finger{[this] { return canvas()->gestureHost(); },
                             [this](QPointF p) { return canvas()->layer()->sceneTransform().map(p); }};

 private:
  int cameraFolders_ = 0;
};

// An unreadable or missing file gives an invalid size, which fails the comparison in the caller
// instead of crashing.
QSize imageSize(const QString& path) { return QImageReader(path).size(); }

TEST_F(CameraScreens, PhotoOfCameraThreeOnPageTwoIsStoredAndARetakeReplacesIt) {
  // The two sizes differ so that the stored file shows which shot it came from.
  cameraSees({testsupport::plainPhoto(3264, 2448, 1), testsupport::plainPhoto(800, 600, 2)});
  startAndLogIn();
  openDrawing(2);
  // Fixes the number of the next camera. The photo's name is then built from drawing, page and
  // camera: "Floor 1", 2 and 3 give "Floor 1_2_3.jpg".
  vc()->state()->setCameraNumber(3);
  auto cam = placeCamera({200, 200});
  ASSERT_TRUE(cam);
  ASSERT_EQ(cam->number, "3");
  // Placing the camera changes the page data. Saving first clears the flag, so when it is set
  // again further down the photo must be the cause.
  saveNow();
  ASSERT_FALSE(vc()->state()->isPdfDataUpdated());

  // No photo yet: the camera opens at once.
  vc()->btnStartCam_click();
  takePicture();
  EXPECT_EQ(top(), vc());
  const QString name = "Floor 1_2_3.jpg";
  const QString path = QVHelper::instance()->getPhotosPathFile(name);
  EXPECT_EQ(cam->photoFile, name);
  EXPECT_TRUE(cam->isPhotoUpdated);
  EXPECT_TRUE(vc()->state()->isPdfDataUpdated());
  // Reduced to 1024 x 768 and kept upright: the source's images are upright
  // already, whatever the rotation table says for this tablet.
  EXPECT_EQ(imageSize(path), QSize(1024, 768));
  EXPECT_EQ(QImageReader(path).format(), "jpeg");
  saveNow();
  // Each missing level turns into an empty map, so a wrong structure shows up as a size of 0 in
  // the next assertion.
  const QVariantMap cameras = plist::readDictFile(localCopy())
                                  .value_or(QVariantMap())
                                  .value("3.1")
                                  .toMap()
                                  .value("Pages")
                                  .toMap()
                                  .value("2")
                                  .toMap()
                                  .value("Cameras")
                                  .toMap();
  ASSERT_EQ(cameras.size(), 1);
  // Searching the XML text finds the file name without tying the test to the key it is stored
  // under.
  EXPECT_TRUE(plist::toXml(cameras).value_or("").contains(name.toUtf8()));

  // With a photo the screen shows it and waits for the retake button.
  cam->isPhotoUpdated = false;
  finger.tap({200, 200});  // the screen came back without a selection
  ASSERT_EQ(vc()->state()->selectedObject(), cam);
  vc()->btnStartCam_click();
  QVCameraVC* screen = cameraScreen();
  ASSERT_NE(screen, nullptr);
  // No picker may be open yet: a camera that has a photo shows it first, and the picker comes with
  // the retake button.
  EXPECT_EQ(screen->picker(), nullptr);
  EXPECT_FALSE(screen->imvPhoto()->pixmap().isNull());
  ASSERT_EQ(screen->rightBarItems().size(), 1);
  EXPECT_EQ(screen->rightBarItems()[0]->text(), tr5("00501"));
  screen->rightBarItems()[0]->click();
  takePicture();
  EXPECT_EQ(cam->photoFile, name);
  EXPECT_TRUE(cam->isPhotoUpdated);
  // 800 x 600 already fits within 1024 x 768, so it is stored at its own size and not enlarged.
  EXPECT_EQ(imageSize(path), QSize(800, 600));
  // The retake uses the same name, so the folder still holds a single picture.
  EXPECT_EQ(QDir(QFileInfo(path).path()).entryList({"*.jpg"}), QStringList{name});
}

TEST_F(CameraScreens, CancelOnTheFirstOpeningReturnsAtOnceAndAFailedWriteKeepsTheOldPhoto) {
  cameraSees({testsupport::plainPhoto(640, 480)});
  startAndLogIn();
  openDrawing();
  auto cam = placeCamera({150, 150});
  ASSERT_TRUE(cam);
  saveNow();
  vc()->btnStartCam_click();
  ASSERT_NE(cameraScreen(), nullptr);
  cameraScreen()->picker()->cancelButton()->click();
  settle();
  EXPECT_EQ(top(), vc());
  EXPECT_TRUE(cam->photoFile.isEmpty());
  // Together with the save above this shows that a cancelled shot leaves the page data unmarked.
  EXPECT_FALSE(vc()->state()->isPdfDataUpdated());

  // The photo's place is taken by a folder: the write fails.
  cam->photoFile = "earlier.jpg";
  // This is the name the screen will build for page 1. A folder at that path blocks the write even
  // for a user whom file permissions do not stop.
  const QString target = QVHelper::instance()->getPhotosPathFile("Floor 1_1_" + cam->number + ".jpg");
  ASSERT_TRUE(QDir().mkpath(target));
  finger.tap({150, 150});
  ASSERT_EQ(vc()->state()->selectedObject(), cam);
  vc()->btnStartCam_click();
  ASSERT_NE(cameraScreen(), nullptr);
  // The retake handler is called directly here; the first test goes through the bar button.
  cameraScreen()->btnRetakePicture_Click();
  takePicture();
  ASSERT_NE(ui::Alert::topAlert(), nullptr);
  EXPECT_EQ(ui::Alert::topAlert()->message(), tr5("00504"));
  testsupport::dismissAlerts();
  // The name, the photo flag and the page's changed flag must all stay as they were: the camera's
  // record may change only once the picture has been written.
  EXPECT_EQ(cam->photoFile, "earlier.jpg");
  EXPECT_FALSE(cam->isPhotoUpdated);
  EXPECT_FALSE(vc()->state()->isPdfDataUpdated());
  EXPECT_EQ(top(), vc());
}

TEST_F(CameraScreens, PhotoDrawingFromTheBrowserOpensAtOnce) {
  cameraSees({testsupport::plainPhoto(3264, 2448)});
  startAndLogIn();
  vc()->btnOpenFile_click();
  QVPdfSelectionVC* browser = QVPdfSelectionVC::existingInstance();
  ASSERT_NE(browser, nullptr);
  browser->btnPhoto_click();
  takePicture();
  ASSERT_TRUE(waitFor([&] { return idle(); }));
  const QString dir = QVHelper::instance()->pathTemporaryFiles();
  // The file name is made up by the application, so the test finds it by pattern and uses made[0]
  // from here on.
  const QStringList made = QDir(dir).entryList({"Photo_*.pdf"});
  ASSERT_EQ(made.size(), 1);
  EXPECT_EQ(QVHelper::instance()->currentfolderInfo()->currentPdfPathFile(), dir + "/" + made[0]);
  EXPECT_EQ(top(), vc());
  // The browser's popover has to be gone, since the new drawing opens without a further choice.
  EXPECT_EQ(vc()->popControllerPdfs(), nullptr);
  QProcess p;
  p.start("pdfinfo", {dir + "/" + made[0]});
  // This is also false when pdfinfo could not be started, so a machine without that program fails
  // here and not at the page size.
  ASSERT_TRUE(p.waitForFinished(30000));
  // The page is measured by an outside program. At 0.75 points per pixel, 1024 pixels give 768
  // points and 768 pixels give 576.
  const QString info = QString::fromUtf8(p.readAllStandardOutput());
  // 1024 x 768 pixels (a photo drawing's photo is not turned here).
  EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+768 x 576 pts"))) << info.toStdString();

  // Temporary Files cannot take it: the user is told, and the open drawing stays.
  ASSERT_TRUE(files::remove(dir));
  // A plain file now has the folder's name, so the folder cannot be made again and nothing can be
  // written below it.
  ASSERT_TRUE(files::writeAtomic(dir, "not a folder"));
  vc()->takePhotoToConvertPDF();
  takePicture();
  ASSERT_NE(ui::Alert::topAlert(), nullptr);
  EXPECT_EQ(ui::Alert::topAlert()->message(), tr5("00504"));
  testsupport::dismissAlerts();
  // The drawing's file went with the folder, yet it remains the current drawing: a failed
  // conversion must not move the path.
  EXPECT_EQ(QVHelper::instance()->currentfolderInfo()->currentPdfPathFile(), dir + "/" + made[0]);
  EXPECT_EQ(top(), vc());
}

TEST_F(CameraScreens, ScannedLookUpAddressFetchesTheDrawingForTheCompany) {
  // The first picture holds no code, so the reader has to go on to the second one.
  cameraSees({testsupport::plainPhoto(300, 200), testsupport::qrCodeImage(lookupAddress("D-1001"))});
  startAndLogIn();
  tapScanInTheBrowser();
  const QString dir = QVHelper::instance()->pathTemporaryFiles();
  // The path may change while the progress is still shown, so the wait asks for both before the
  // checks begin.
  ASSERT_TRUE(waitFor([&] {
    return QVHelper::instance()->currentfolderInfo()->currentPdfPathFile() == dir + "/D-1001.pdf" && idle();
  }));
  EXPECT_EQ(fieldOfLastLookup("code"), "D-1001");
  EXPECT_EQ(fieldOfLastLookup("companyId"), "42");
  QVScanBarcodeVC* scan = QVScanBarcodeVC::instance();
  ASSERT_NE(scan, nullptr);
  // The company's number is added to the address that is requested, while the result text keeps
  // the address as it was scanned.
  EXPECT_EQ(scan->barcodeUrl(), lookupAddress("D-1001") + "&companyId=42");
  EXPECT_EQ(scan->resultText()->text(), "Barcode: " + lookupAddress("D-1001"));
  EXPECT_EQ(QVHelper::instance()->barcodePdfNamePrefix(), "D-1001");
  EXPECT_EQ(top(), vc());
  EXPECT_EQ(files::readAll(dir + "/D-1001.pdf"), files::readAll(data() + "/42/Archive/D-1001.pdf"));
}

TEST_F(CameraScreens, CodesThatAreNoLookUpAddressGetTheMessage) {
  const QString root = server->rootUrl();
  const QString port = QString::number(QUrl(root).port());
  const QList<QImage> codes = {
      testsupport::qrCodeImage("HTTP://127.0.0.1:" + port + "/scripts/barcode/lookup.php?code=D-1001"),
      testsupport::qrCodeImage("http://127.0.0.1:" + QString::number(QUrl(root).port() + 1) +
                               "/scripts/barcode/lookup.php?code=D-1001"),
      testsupport::qrCodeImage("http://u:p@127.0.0.1:" + port + "/scripts/barcode/lookup.php?code=D-1001"),
      testsupport::qrCodeImage(root + "@example.org/scripts/barcode/lookup.php?code=D-1001"),
      testsupport::qrCodeImage(root + "/scripts/barcode/lookup.php?id=D-1001"),
      testsupport::ean13Image("400638133393"),
  };
  startAndLogIn();
  for (int i = 0; i < codes.size(); ++i) {
    SCOPED_TRACE(i);
    // A new folder for every round, so that each scan sees its own code and nothing left from the
    // round before.
    cameraSees({codes[i]});
    tapScanInTheBrowser();
    ASSERT_TRUE(waitFor([&] { return ui::Alert::topAlert() != nullptr; }));
    EXPECT_EQ(ui::Alert::topAlert()->message(), tr5("01500"));
    EXPECT_EQ(top(), vc());
    testsupport::dismissAlerts();
  }
  // Gives a request that was sent late the time to reach the server before the count is taken.
  settle();
  EXPECT_EQ(server->count("barcode/lookup.php"), 0);
}

TEST_F(CameraScreens, CodeAtTheVeryEndIsFetchedWithAnEmptyPrefixAndInterleaved2of5IsNotRead) {
  cameraSees({testsupport::qrCodeImage(lookupAddress(""))});
  startAndLogIn();
  tapScanInTheBrowser();
  // An empty code is still a look-up address, so exactly one request must go out.
  ASSERT_TRUE(waitFor([&] { return server->count("barcode/lookup.php") == 1 && idle(); }));
  EXPECT_EQ(fieldOfLastLookup("code"), "");
  EXPECT_EQ(fieldOfLastLookup("companyId"), "42");
  EXPECT_EQ(QVHelper::instance()->barcodePdfNamePrefix(), "");
  testsupport::dismissAlerts();  // the service knows no such drawing

  // Not decoded at all: the reader ends with nothing, as a cancel.
  cameraSees({testsupport::interleaved2of5Image("0123456789")});
  tapScanInTheBrowser();
  ASSERT_TRUE(waitFor([&] { return top() == vc(); }));
  settle();
  // Unlike a code with the wrong content, a picture in which nothing is read brings no message.
  EXPECT_EQ(ui::Alert::topAlert(), nullptr);
  EXPECT_EQ(server->count("barcode/lookup.php"), 1);
  // The address from the first scan must not linger after a scan without a result.
  EXPECT_EQ(QVScanBarcodeVC::instance()->barcodeUrl(), "");
}

TEST_F(CameraScreens, PacmanRunsOverTheDrawingWithoutTouchingItsDataAndStopsAtATap) {
  startAndLogIn();
  openDrawing();
  // An ordinary text goes in first, so the saved data is not empty and the later count has one
  // text layer to find.
  vc()->commands().drawText();
  testsupport::answerAlert("Door", 1);
  finger.tap({100, 100});

  vc()->commands().drawText();
  // The same text tool is used, but with this word the tap starts the animation and adds no text
  // layer.
  testsupport::answerAlert("PacMan", 1);
  saveNow();  // the text dialog marks the page changed; nothing else changed
  const QByteArray before = files::readAll(localCopy()).value_or("");
  ASSERT_FALSE(before.isEmpty());
  finger.tap({200, 200});
  QList<QVPacmanAnimationView*> runs = vc()->findChildren<QVPacmanAnimationView*>();
  ASSERT_EQ(runs.size(), 1);
  // A QPointer turns null when its object is deleted, which lets the end of the test check the
  // deletion without touching freed memory.
  QPointer<QVPacmanAnimationView> run = runs[0];
  EXPECT_TRUE(run->isRunning());
  EXPECT_EQ(run->geometry(), vc()->rect());
  // Twenty steps are driven by hand, so the test does not depend on the timer's pace.
  for (int i = 0; i < 20; ++i) run->pacmanTimerTriggered();
  int texts = 0;
  for (const auto& l : vc()->canvas()->sublayers()) texts += dynamic_cast<QVTextLayer*>(l.get()) ? 1 : 0;
  EXPECT_EQ(texts, 1);
  EXPECT_FALSE(vc()->state()->isPdfDataUpdated());
  saveNow();
  // Compared byte for byte after another save, so even a change that did not set the flag would be
  // noticed.
  EXPECT_EQ(files::readAll(localCopy()).value_or(""), before);

  // It lies over everything of the drawing screen.
  EXPECT_EQ(vc()->childAt(300, 300), run.data());
  QTest::mouseClick(run.data(), Qt::LeftButton, {}, QPoint(300, 300));
  EXPECT_FALSE(run->isRunning());
  EXPECT_FALSE(run->isVisible());
  // Deferred deletion normally waits for the event loop, to which the test body does not return;
  // sending those events here carries it out at once.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(run.isNull());
  EXPECT_TRUE(vc()->findChildren<QVPacmanAnimationView*>().isEmpty());
}

}  // namespace
