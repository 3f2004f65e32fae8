// The application as main() assembles it (its one application object),
// offscreen, against the local company server on loopback, nothing of our
// own replaced: what the user draws stays on the device and reaches the
// server, across a restart and across pages.
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "workspace/QVPdfContainerState.h"
#include "document/QVAnnotationLayer.h"
#include "document/QVPdfDataFile.h"
#include "document/QVShapeLayer.h"
#include "document/QVTextLayer.h"
#include "exchange/QVDataTransfer.h"
#include "platform/Files.h"
#include "platform/Plist.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "screens/QVLoginVC.h"
#include "support/LoginInput.h"
#include "support/ExchangeFixture.h"
#include "support/Input.h"
#include "support/PdfDataFixtures.h"
#include "support/PdfFixtures.h"
#include "support/Wait.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVPdfContainerVC.h"
#include "workspace/QVPdfObjectsView.h"

namespace {

using testsupport::settle;
using testsupport::waitFor;

// Runs the application against the fixture's server with one three-page drawing on it. The helpers
// act through the real screen, commands and touches, then read the results back from the canvas
// and from the saved property lists. A test logs in first, then opens the drawing, then draws or
// saves, because the helpers reach the screen and its canvas without checking that they exist.
class AppEndToEnd : public testsupport::ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    const QString pdf = tmp.path() + "/drawn.pdf";
    ASSERT_TRUE(testsupport::writeDrawnPdf(pdf, {QSizeF(595, 842), QSizeF(595, 842), QSizeF(595, 842)}));
    // The file is read back without a check of its own; the assertion above has already ended the
    // set-up if it could not be written.
    serverFile("Office/Floor 1.pdf", *files::readAll(pdf));
    ui::Window* w = ui::Window::instance();
    w->applyDeviceProfile();
    w->show();
  }
  void TearDown() override {
    // The window instance is used by every test here, so this test's screen is taken off it before
    // the fixture is torn down.
    ui::Window::instance()->setRootScreen(nullptr);
    ExchangeFixture::TearDown();
  }

  QString savedOnServer() const { return data() + "/42/uploads/Pelko Zezare Files/Office/Floor 1/Floor 1.plist"; }
  QString drawingPath() const { return QVHelper::instance()->pathPelkoZezareFiles() + "/Office/Floor 1.pdf"; }
  QString localCopy() const { return QVHelper::instance()->currentDrawingDataPathFile("Floor 1_Local.plist"); }
  QVPdfContainerVC* vc() const { return QVPdfContainerVC::instance(); }
  QVPdfObjectsView* canvas() const { return vc()->objectsView(); }

  bool idle() const { return !QVDataTransfer::instance()->isProgressShown(); }

  // Opens the drawing as the file browser does, and waits for its data.
  void openDrawing(long page = 1) {
    // Pages are only turned forwards, one click each: page 2 takes one click from page 1. A page
    // before the current one fails at the assertion below.
    openDrawingAndWait(drawingPath());
    while (vc()->state()->currentPageNo() < page) vc()->btnNextPage_click();
    ASSERT_EQ(vc()->state()->currentPageNo(), page);
  }
  void save() {
    // Counted before the click, so an upload from an earlier save cannot satisfy the wait.
    const int uploads = server->count("HTTPPOST_ReceiveFile.php");
    QAbstractButton* button = nullptr;
    for (QAbstractButton* b : vc()->leftBarItems())
      if (b->objectName() == "btnSave") button = b;
    ASSERT_NE(button, nullptr);
    button->click();
    // Both conditions are needed: the request having reached the server does not mean the
    // application has finished handling the exchange.
    ASSERT_TRUE(waitFor([&] { return server->count("HTTPPOST_ReceiveFile.php") > uploads && idle(); }, 15000));
    settle();
    ASSERT_TRUE(vc()->state()->isCurrentDrawingPlistUploaded());
  }
  void drawRuler(QPointF from, QPointF to) {
    // The command is chosen before the touch, so that the drag draws instead of acting as a plain
    // gesture.
    vc()->commands().drawRuler();
    finger.wait(990);  // well apart from the touch before
    // The midpoint gives the drag a real move between press and release: (100, 100) to (300, 100)
    // passes (200, 100).
    finger.drag({from, (from + to) / 2, to});
  }
  void drawText(const QString& text, QPointF at) {
    vc()->commands().drawText();
    // The answer is arranged before the tap that brings up the question.
    testsupport::answerAlert(text, 1);
    finger.tap(at);
  }
  template <typename T>
  std::vector<T*> objects() const {
    // The pointers are borrowed from the canvas's layers, so they must be fetched again after a
    // restart or a page change.
    std::vector<T*> out;
    for (const auto& l : vc()->canvas()->sublayers())
      if (auto* o = dynamic_cast<T*>(l.get())) out.push_back(o);
    return out;
  }
  // Layers on the canvas that are not drawing objects are left out, which makes the number
  // comparable with recordsOf().
  int objectCount() const {
    int n = 0;
    for (const auto& l : vc()->canvas()->sublayers())
      if (QVAnnotationLayer::isPelkoLayer(l.get())) ++n;
    return n;
  }
  // A missing or unreadable file, or a missing key, gives an empty map, so a test sees absent
  // records and not a crash.
  static QVariantMap pagesOf(const QString& path) {
    return plist::readDictFile(path).value_or(QVariantMap()).value("3.1").toMap().value("Pages").toMap();
  }
  // Shapes are stored as a list and the other kinds as maps, hence the different conversions; a
  // kind the page lacks adds 0.
  static int recordsOf(const QVariantMap& page) {
    return int(page.value("Shapes").toList().size() + page.value("Texts").toMap().size() +
               page.value("Cameras").toMap().size() + page.value("Symbols").toMap().size());
  }

  // At canvas points, mapped to scene points at the present zoom.
  testsupport::Finger finger{[this] { return canvas()->gestureHost(); },
                             [this](QPointF p) { return canvas()->layer()->sceneTransform().map(p); }};
};

TEST_F(AppEndToEnd, SavedDataOnTheServerShowsAtItsPlacesWhenTheDrawingOpens) {
  // The data is put on the server before the login, so it is already there when the drawing is
  // opened.
  QDir().mkpath(QFileInfo(savedOnServer()).path());
  ASSERT_TRUE(files::copy(testsupport::pdfDataFixture("paged-1-3.plist"), savedOnServer()));
  startAndLogIn();
  openDrawing();
  const QVariantMap page1 = pagesOf(savedOnServer()).value("1").toMap();
  // Without this, an empty page would let the next comparison pass as 0 equals 0.
  ASSERT_GT(recordsOf(page1), 0);
  EXPECT_EQ(objectCount(), recordsOf(page1));
  // The text stands where it was stored ("{50, 400}" in page units).
  const auto texts = objects<QVTextLayer>();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->text(), "Hello");
  // Page units are divided by the scale to give canvas units: with a scale of 0.5, a stored 50
  // would stand at 100.
  const double toCanvas = 1.0 / vc()->state()->pdfScaleToScale1();
  EXPECT_NEAR(texts[0]->position().x(), 50 * toCanvas, 1.0);
  EXPECT_NEAR(texts[0]->position().y(), 400 * toCanvas, 1.0);
  // Loading objects must not count as an edit, or merely opening a drawing would leave it with
  // changes to save.
  EXPECT_FALSE(vc()->state()->isPdfDataUpdated());
}

TEST_F(AppEndToEnd, WhatWasDrawnIsThereAfterARestartAndASaveTakesItToTheServer) {
  startAndLogIn();
  openDrawing();
  drawRuler({100, 100}, {300, 100});
  drawText("Door", {200, 300});
  ASSERT_EQ(objects<QVShapeLayer>().size(), 1u);
  ASSERT_EQ(objects<QVTextLayer>().size(), 1u);
  // Shows that drawing set the flag; otherwise the wait for the autosave below could succeed at
  // once without any save.
  ASSERT_TRUE(vc()->state()->isPdfDataUpdated());
  // The autosave.
  ASSERT_TRUE(waitFor([&] { return !vc()->state()->isPdfDataUpdated(); }, 5000));
  // Pending writes are finished before the file is looked for and before the application is ended.
  pdfdata::flush();
  ASSERT_TRUE(files::exists(localCopy()));

  // The application ends; a new one starts on the same storage root.
  app.reset();
  // The old screen is taken off the window before the new application starts, so the wait below
  // cannot be met by what the first one left there.
  ui::Window::instance()->setRootScreen(nullptr);
  startApplication();
  app->launch();
  // The stored login is sent at once; the last drawing opens again.
  ASSERT_TRUE(waitFor([&] {
    // The screen's existence is asked first, so the later conditions are evaluated only once there
    // is a screen to ask; the canvas comes last because the checks below read its layers.
    return QVPdfContainerVC::exists() && vc()->navigationStack() && idle() &&
           server->count("HTTPGET_AvailablePhotos.php") > 0 && vc()->canvas();
  }, 20000));
  settle();
  // If the launch ended on another drawing, this one is opened by hand, so the checks below look
  // at the right data.
  if (!QVHelper::instance()->currentfolderInfo()->currentPdfPathFile().endsWith("/Office/Floor 1.pdf")) openDrawing();
  ASSERT_EQ(objects<QVShapeLayer>().size(), 1u);
  ASSERT_EQ(objects<QVTextLayer>().size(), 1u);
  EXPECT_EQ(objects<QVTextLayer>()[0]->text(), "Door");
  EXPECT_EQ(objects<QVShapeLayer>()[0]->shapeType(), 3);

  save();
  // Exactly one of each: a second record would mean that the restart or the save had duplicated an
  // object.
  const QVariantMap page1 = pagesOf(savedOnServer()).value("1").toMap();
  EXPECT_EQ(page1.value("Shapes").toList().size(), 1);
  EXPECT_EQ(page1.value("Texts").toMap().size(), 1);
}

TEST_F(AppEndToEnd, DrawingOnPageTwoKeepsPagesOneAndThreeOnTheDeviceAndTheServer) {
  QDir().mkpath(QFileInfo(savedOnServer()).path());
  ASSERT_TRUE(files::copy(testsupport::pdfDataFixture("paged-1-3.plist"), savedOnServer()));
  // Taken before the application starts, since the save below replaces this very file.
  const QVariantMap before = pagesOf(savedOnServer());
  startAndLogIn();
  openDrawing(2);
  // Page 1 has objects in this data, so 0 here shows that they do not leak onto page 2.
  EXPECT_EQ(objectCount(), 0);
  drawRuler({100, 100}, {300, 100});
  save();
  for (const QString& where : {localCopy(), savedOnServer()}) {
    SCOPED_TRACE(where.toStdString());
    const QVariantMap pages = pagesOf(where);
    // Whole page maps are compared, so a changed value inside a record fails too, not just a lost
    // record.
    EXPECT_EQ(pages.value("1"), before.value("1"));
    EXPECT_EQ(pages.value("3"), before.value("3"));
    EXPECT_EQ(pages.value("2").toMap().value("Shapes").toList().size(), 1);
  }
  // And page 1 still shows its objects.
  vc()->btnPrevPage_click();
  // The expected number comes from the data as it was before the save, so objects lost or added by
  // the page changes would show.
  EXPECT_EQ(objectCount(), recordsOf(before.value("1").toMap()));
}

}  // namespace
