/*
 * Drives the drawing screen through its calls, buttons and save timer, and checks what the page,
 * the title, the messages and the page store make of it. The fixture prepares a storage folder, an
 * application, a login and a three-page drawing, then leaves the screen loaded with no drawing
 * open, so a test that needs a page begins with openFile. Results are read from the shared
 * QVPdfContainerState, the store writes since set-up and the annotation layers on the canvas.
 * State, helper and store are shared by the whole process, so set-up and tear-down reset them in a
 * fixed order.
 */
#include "support/Input.h"
#include "support/LoginRecord.h"
#include "support/FreshContext.h"
#include "workspace/QVPdfContainerVC.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTest>
#include <QToolButton>

#include "context/QVScreenFactory.h"
#include "document/QVCameraLayer.h"
#include "screens/QVApp.h"
#include "document/QVPdfDataFile.h"
#include "platform/Files.h"
#include "platform/ui/Alert.h"
#include "support/PdfDataFixtures.h"
#include <QDir>
#include "document/QVPlistPdfLayers.h"
#include "document/QVSubSymbolsLayer.h"

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "workspace/QVPdfContainerState.h"
#include "context/QVSettings.h"
#include "platform/Device.h"
#include "support/PdfFixtures.h"
#include "support/TempDir.h"
#include "support/Wait.h"
#include "workspace/QVBottomBarManager.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVTiledPDFView.h"

namespace {

// The drawing screen over the real page store in a temporary folder. The
// drawing's server copy holds objects on pages 1 (five) and 3 (three
// cameras), none on page 2, so what a load shows tells which page was read.
class DrawingScreen : public ::testing::Test {
 protected:
  // The storage root is set before the helper is asked for a path, so the fixture plist and later
  // page writes land in the temporary folder. Log, alerts and write count are settled last, so
  // that nothing the building of the screen caused is counted in a test. A failed ASSERT here
  // skips the test body but still runs TearDown.
  void SetUp() override {
    QVHelper::setStorageRoot(dir.path());
    // Nothing listens there: a drawing-data download finds no server.
    qputenv("PELKO_SERVER_URL", "http://127.0.0.1:9/scripts/");
    testsupport::freshContext();
    app = std::make_unique<QVApp>();
    testsupport::logIn();
    device::setOrientation(1);
    ASSERT_TRUE(testsupport::writeDrawnPdf(drawing, {QSizeF(595, 842), QSizeF(595, 842), QSizeF(842, 595)}));
    testsupport::installPdfDataFixture("paged-1-3.plist", QVHelper::instance()->pathPdfDataPlists(), "Plan.plist");
    // Must follow the install: a root the store had cached earlier would hide the file just put on
    // disk.
    pdfdata::forgetCachedFiles();
    vc = newScreen();
    vc->resize(768, 1024);
    vc->loadViewIfNeeded();
    log.clear();
    testsupport::dismissAlerts();
    writesBefore_ = pdfdata::writeCount();
  }
  // The application goes first, while its storage root and server address still stand; cached
  // files and context are dropped after it. The folder itself is removed later, with the member
  // dir.
  void TearDown() override {
    testsupport::dismissAlerts();
    app.reset();
    qunsetenv("PELKO_SERVER_URL");
    pdfdata::forgetCachedFiles();
    testsupport::freshContext();
    QVHelper::setStorageRoot(QString());
  }
  // Looks the instance up at each call. A new screen brings a new state, so a pointer kept from
  // before newScreen would show the old one.
  QVPdfContainerState* st() { return QVPdfContainerState::instance(); }
  // A new drawing screen as the application makes one at a login, joined to
  // the exchange; what it asks the exchange for is logged.
  QVPdfContainerVC* newScreen() {
    auto* screen = qobject_cast<QVPdfContainerVC*>(QVScreenFactory::newInstance(QVScreenFactory::PdfContainerScreen));
    QObject::connect(screen, &QVPdfContainerVC::drawingDataWanted, screen, [this] { log << "download"; });
    return screen;
  }
  // Page writes asked of the store since the set-up.
  int writes() const { return int(pdfdata::writeCount() - writesBefore_); }
  // The annotation objects on the canvas (5: page 1 was read, 3: page 3).
  int objects() const {
    // No canvas counts as 0, the same as a canvas without objects. The sub-symbols layer also sits
    // on the canvas but is not counted, which is why a page just opened can give 0.
    int n = 0;
    if (vc->canvas())
      for (const auto& l : vc->canvas()->sublayers())
        if (QVPlistPdfLayers::isPelkoLayer(l.get())) ++n;
    return n;
  }
  // The information messages shown.
  static QStringList messages() {
    QStringList out;
    for (ui::Alert* a : ui::Alert::openAlerts()) out << a->message();
    return out;
  }
  // The local copy cannot be written: a file stands where its folder was.
  void breakDataFolder() {
    // Page writes run on the store's own thread, so the queued ones are finished before their
    // folder is taken away. The plain file put in its place makes a write below that path fail
    // whatever rights the test runs with.
    pdfdata::flush();
    const QString folder = QVHelper::instance()->pathPdfDataPlists();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(files::writeAtomic(folder, "no folder"));
    pdfdata::forgetCachedFiles();
  }
  void mendDataFolder() {
    // The blocking file has to go before a folder can take its name. The folder comes back empty,
    // without the fixture plist, so a later write can hold just what the screen still has in
    // memory.
    const QString folder = QVHelper::instance()->pathPdfDataPlists();
    files::remove(folder);
    files::makePath(folder);
  }

  // Declared before drawing, whose initializer calls dir.file, and before app, so the folder
  // outlives both.
  testsupport::TempDir dir;
  QString drawing = dir.file("Plan.pdf");
  QVPdfContainerVC* vc = nullptr;
  QStringList log;
  quint64 writesBefore_ = 0;
  std::unique_ptr<QVApp> app;
};

}  // namespace

TEST_F(DrawingScreen, OpensAPageCleanAndUploaded) {
  // The third argument asks for a download and the fourth for loading the page. With both set, the
  // page stays empty until the download has answered; with the fourth alone, the objects are read
  // at once; with neither, the page opens bare and nothing is logged.
  vc->openFile(drawing, 1, true, true);
  ASSERT_TRUE(vc->pdfScrollView());
  EXPECT_EQ(st(), vc->state());
  EXPECT_EQ(st()->currentPageNo(), 1);
  EXPECT_EQ(st()->nTotalPages(), 3);
  EXPECT_FALSE(st()->isPdfDataUpdated());
  EXPECT_TRUE(st()->isCurrentDrawingPlistUploaded());
  EXPECT_EQ(log, QStringList{"download"});
  EXPECT_EQ(objects(), 0) << "the objects come with the download";
  EXPECT_EQ(QVHelper::instance()->currentfolderInfo()->currentPdfPathFile(), drawing);
  EXPECT_TRUE(QVHelper::instance()->isApplicationLaunched());
  EXPECT_EQ(vc->title(), "Pelko Zezare [Plan - Page 1/3]");
  ASSERT_TRUE(vc->canvas());
  EXPECT_EQ(vc->subSymbolsLayer()->superlayer(), vc->canvas());

  log.clear();
  vc->openFile(drawing, 9, false, true);  // clamped to the last page
  EXPECT_EQ(st()->currentPageNo(), 3);
  EXPECT_EQ(objects(), 3) << "page 3 was loaded";
  vc->openFile(drawing, 1, false, false);
  EXPECT_EQ(objects(), 0) << "nothing loaded";
  EXPECT_TRUE(log.isEmpty());
}

// The three files fail in different ways: one is absent, one is no PDF and one is a PDF made
// empty. The screen stands on page 2 while page 1 is asked for, so a page number still at 2 proves
// that the refused open touched nothing. The changed flag has to survive as well, or the unsaved
// edits would never be written.
TEST_F(DrawingScreen, RefusesMissingOrUnreadableFilesKeepingThePage) {
  vc->openFile(drawing, 2, false, true);
  QVPDFScrollView* page = vc->pdfScrollView();
  st()->setIsPdfDataUpdated(true);
  QFile junk(dir.file("Junk.pdf"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a drawing");
  junk.close();
  ASSERT_TRUE(testsupport::writeEmptyPdf(dir.file("Empty.pdf")));
  for (const QString& path : {dir.file("Missing.pdf"), junk.fileName(), dir.file("Empty.pdf")}) {
    SCOPED_TRACE(path.toStdString());
    // Clears the message of the previous path, so the count of 1 belongs to this one.
    testsupport::dismissAlerts();
    vc->openFile(path, 1, false, true);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains("'" + path + "'"));
    EXPECT_EQ(vc->pdfScrollView(), page);
    EXPECT_EQ(st()->currentPageNo(), 2);
    EXPECT_EQ(st()->nTotalPages(), 3);
    EXPECT_TRUE(st()->isPdfDataUpdated());
    EXPECT_EQ(QVHelper::instance()->currentfolderInfo()->currentPdfPathFile(), drawing);
  }
}

TEST_F(DrawingScreen, SaveTimerWritesOncePerChange) {
  vc->openFile(drawing, 1, false, true);
  log.clear();
  EXPECT_TRUE(vc->timerSaveData().isActive());
  EXPECT_EQ(vc->timerSaveData().interval(), 2000);
  // The timer's handler is called directly up to the real tick below. No event loop runs in
  // between, so the 2000 ms timer cannot add a write of its own to these counts.
  const int before = writes();
  vc->timerSaveDataTriggered();
  EXPECT_EQ(writes(), before);  // clean: nothing written
  // Stands for an edit. The first call writes and clears the flag, so the second finds a clean
  // page: before + 1, not before + 2. The local copy is then newer than the server's, hence the
  // uploaded flag goes off.
  st()->setIsPdfDataUpdated(true);
  vc->timerSaveDataTriggered();
  vc->timerSaveDataTriggered();
  EXPECT_EQ(writes(), before + 1);
  EXPECT_FALSE(st()->isPdfDataUpdated());
  EXPECT_FALSE(st()->isCurrentDrawingPlistUploaded());

  // A real tick.
  st()->setIsPdfDataUpdated(true);
  // Waiting lets the timer fire by itself; 10 seconds leave room for several intervals of 2
  // seconds.
  ASSERT_TRUE(testsupport::waitFor([&] { return writes() > before + 1; }, 10000));
  EXPECT_EQ(writes(), before + 2);
}

TEST_F(DrawingScreen, FailedWriteStaysChangedAndTriesAgain) {
  vc->openFile(drawing, 1, false, true);
  const int before = writes();
  breakDataFolder();
  st()->setIsPdfDataUpdated(true);
  vc->timerSaveDataTriggered();
  // The flag is read after flush, because the outcome of a write on another thread is certain only
  // once flush has waited for it.
  EXPECT_FALSE(pdfdata::flush());  // the write fails on the writer thread
  EXPECT_TRUE(st()->isPdfDataUpdated());
  // Its changes are on no disk and on no server.
  EXPECT_FALSE(st()->isCurrentDrawingPlistUploaded());
  // A page change does not throw the unsaved page away either.
  vc->btnNextPage_click();
  EXPECT_EQ(st()->currentPageNo(), 1);
  EXPECT_TRUE(st()->isPdfDataUpdated());
  mendDataFolder();
  vc->timerSaveDataTriggered();
  // Requests are counted, not successes: the two failed writes raise the count as the good one
  // does.
  EXPECT_EQ(writes(), before + 3);  // the timer's, the page change's, this one
  EXPECT_FALSE(st()->isPdfDataUpdated());
  ASSERT_TRUE(pdfdata::flush());
  EXPECT_TRUE(QFile::exists(QVPlistPdfLayers::getLocalPdfPlistWithFullPath(vc->state()->objects())));
}

// Follows the pages 1, 2, 1, 1, 2, 3, 3. A changed page is written before the next is read, and
// the uploaded flag describes the whole drawing, so moving between clean pages leaves it alone.
TEST_F(DrawingScreen, PageChangeSavesFirstAndKeepsTheUploadedFlag) {
  vc->openFile(drawing, 1, false, true);
  const int before = writes();
  st()->setIsPdfDataUpdated(true);
  vc->btnNextPage_click();
  EXPECT_EQ(writes(), before + 1);
  EXPECT_EQ(st()->currentPageNo(), 2);
  EXPECT_EQ(objects(), 0);  // page 2 has none
  EXPECT_FALSE(st()->isPdfDataUpdated());
  EXPECT_FALSE(st()->isCurrentDrawingPlistUploaded());  // written locally, not uploaded

  // Clean and uploaded stays uploaded; the first page's previous is itself.
  st()->setIsCurrentDrawingPlistUploaded(true);
  vc->btnPrevPage_click();
  EXPECT_EQ(objects(), 5) << "page 1 read back from the local copy";
  // Previous on page 1 reads the same page again. Five objects, not ten, show that the old layers
  // were removed first.
  vc->btnPrevPage_click();
  EXPECT_EQ(st()->currentPageNo(), 1);
  EXPECT_EQ(objects(), 5);
  EXPECT_EQ(writes(), before + 1) << "clean pages are not written";
  EXPECT_TRUE(st()->isCurrentDrawingPlistUploaded());
  vc->btnNextPage_click();
  EXPECT_EQ(st()->cameraNumber(), 1);  // page 2 has no camera: the counter starts again
  vc->btnNextPage_click();
  vc->btnNextPage_click();
  EXPECT_EQ(st()->currentPageNo(), 3);
  // The next number is the highest numeric one plus one, 7 + 1 = 8; "abc" adds nothing. The second
  // click on next changed nothing, as page 3 is the last.
  EXPECT_EQ(st()->cameraNumber(), 8);  // from page 3's cameras "2", "7" and "abc"
}

TEST_F(DrawingScreen, TitleTable) {
  QVHelper* h = QVHelper::instance();
  // Sets the phone flag, file path and page numbers directly, so updateTitle is checked without a
  // drawing being opened; the path need not exist.
  auto title = [&](bool phone, const QString& name, long p, long n) {
    h->setIsIPhone(phone);
    h->currentfolderInfo()->updateCurrentPdfPathFile("/drawings/" + name + ".pdf");
    st()->setCurrentPageNo(p);
    st()->setNTotalPages(n);
    vc->updateTitle();
    return vc->title();
  };
  EXPECT_EQ(title(true, "Plan", 1, 1), "Pelko");
  EXPECT_EQ(title(true, "Plan", 2, 5), "Pelko [Page 2/5]");
  EXPECT_EQ(title(false, "Plan", 1, 1), "Pelko Zezare [Plan]");
  EXPECT_EQ(title(false, "Plan", 2, 5), "Pelko Zezare [Plan - Page 2/5]");
  const QString longName = "A very long drawing name for the third floor";
  const QString one = title(false, longName, 1, 1);
  // The name has 44 characters. The opening "Pelko Zezare [" takes 14 and "...]" takes 4, which
  // leaves 23 for the name: 14 + 23 + 4 = 41.
  EXPECT_EQ(one.size(), 41);
  EXPECT_EQ(one, "Pelko Zezare [" + longName.left(23) + "...]");
  const QString many = title(false, longName, 12, 30);
  // The page part is kept whole and the name pays for it: 14 in front, 3 dots and 14 for " - Page
  // 12/30]" leave 10 characters, "A very lon".
  EXPECT_EQ(many.size(), 41);
  EXPECT_TRUE(many.endsWith("... - Page 12/30]"));
  // 41 characters exactly are not cut.
  const QString fits = QString(41 - 15, 'x');
  EXPECT_EQ(title(false, fits, 1, 1), "Pelko Zezare [" + fits + "]");
}

// The two angles run in opposite directions: orientation 3 turns the transform by 270 degrees
// while the view rotation is a quarter turn, about 1.57, and orientation 4 is the reverse. At 0
// and 180 degrees they agree.
TEST_F(DrawingScreen, RotationTable) {
  struct Case {
    int orientation;
    double degrees;
    double viewRotation;
  } cases[] = {{1, 0, 0}, {2, 180, 3.1415927}, {3, 270, 1.5707964}, {4, 90, 4.712389}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    const QTransform t = QVPdfContainerVC::getRotationFromInterfaceOrientation(c.orientation);
    // Mapping (1, 0) gives the cosine and sine of the turn, so its direction is checked too: 270
    // degrees must give (0, -1), where 90 gives (0, 1).
    const QPointF x = t.map(QPointF(1, 0));
    EXPECT_NEAR(x.x(), std::cos(c.degrees * M_PI / 180), 1e-6);
    EXPECT_NEAR(x.y(), std::sin(c.degrees * M_PI / 180), 1e-6);
    vc->willRotateToInterfaceOrientation(c.orientation);
    EXPECT_NEAR(QVHelper::instance()->settings()->viewRotation(), c.viewRotation, 1e-5);
  }
  EXPECT_TRUE(QVPdfContainerVC::getRotationFromInterfaceOrientation(7).isIdentity());
}

TEST_F(DrawingScreen, ReplacedScreenSavesOnceAndFallsSilent) {
  vc->openFile(drawing, 1, false, true);
  const int before = writes();
  st()->setIsPdfDataUpdated(true);
  // Making a new screen may or may not delete the old one, so it is watched through a QPointer and
  // used only if it still exists. The old state's address is kept just for comparing.
  QPointer<QVPdfContainerVC> old = vc;
  QVPdfContainerState* oldState = vc->state();
  // The write happens inside this call: the replaced screen saves its changed page before the new
  // state takes over.
  QVPdfContainerVC* fresh = newScreen();
  vc = fresh;
  EXPECT_EQ(writes(), before + 1);
  EXPECT_NE(fresh, old.data());
  EXPECT_EQ(QVPdfContainerVC::instance(), fresh);
  EXPECT_NE(st(), oldState);
  EXPECT_FLOAT_EQ(st()->pdfScale(), 1.0f);  // a fresh state
  if (old) {
    EXPECT_FALSE(old->timerSaveData().isActive());
    // The flag goes on the new state. A replaced screen that still reacted to its timer would
    // write here and raise the count.
    st()->setIsPdfDataUpdated(true);
    old->timerSaveDataTriggered();
  }
  EXPECT_EQ(writes(), before + 1);
}

TEST_F(DrawingScreen, FailedDownloadLoadsTheLocalCopy) {
  vc->openFile(drawing, 1, true, true);
  ASSERT_EQ(objects(), 0);
  // No local copy yet: the server copy from before.
  ASSERT_FALSE(QFile::exists(QVPlistPdfLayers::getLocalPdfPlistWithFullPath(vc->state()->objects())));
  vc->downloadCurrentDrawingPlistFailed();
  EXPECT_EQ(objects(), 5) << "page 1 of the server copy";
  // A repeated failure must not load the page a second time, which would give 10 objects.
  vc->downloadCurrentDrawingPlistFailed();
  EXPECT_EQ(objects(), 5) << "loaded once";
  EXPECT_FALSE(st()->isPdfDataUpdated());
}

TEST_F(DrawingScreen, BottomBarIsTheScreensWithPageButtons) {
  // Opened on the middle page of three, so next has a page to go to.
  vc->openFile(drawing, 2, false, true);
  ASSERT_TRUE(vc->bottomBarManager());
  vc->bottomBarManager()->setDefaultsAndShowButtons();
  const QStringList shown = vc->bottomBarManager()->shownItemNames();
  EXPECT_TRUE(shown.contains("btnPrevPage"));
  EXPECT_TRUE(shown.contains("btnNextPage"));
  // The page buttons call the screen.
  log.clear();
  vc->bottomBarManager()->button(QVBottomBarManager::NextPage)->click();
  EXPECT_EQ(st()->currentPageNo(), 3);
}

TEST_F(DrawingScreen, ZoomEndClearsTheSelectionAndRescalesTheOverlay) {
  vc->openFile(drawing, 1, false, true);
  // A selected object: each zoom end lets it go.
  auto select = [&] {
    // Picks the first camera on the canvas. A page without one leaves the selection empty, which
    // the assertion after the first call catches.
    for (const auto& l : vc->canvas()->sublayers())
      if (auto* c = dynamic_cast<QVCameraLayer*>(l.get())) {
        st()->setSelectedObject(l);
        st()->setSelectedObjectType(SELECTED_OBJECT_CAMERA);
        c->highlight();
        return;
      }
  };
  select();
  ASSERT_NE(st()->selectedObject(), nullptr);
  vc->pdfScrollView()->scrollViewWillBeginZooming();
  vc->pdfScrollView()->scrollViewDidEndZooming(3.0f);
  EXPECT_EQ(st()->selectedObject(), nullptr);
  EXPECT_NEAR(st()->zoomFactor(), 3.0, 1e-5);
  select();
  vc->btnZoomExtents_click();
  EXPECT_EQ(st()->selectedObject(), nullptr);
  EXPECT_NEAR(st()->zoomFactor(), 1.0, 1e-5);
}

// The value given at a zoom end multiplies the zoom so far: 1 x 2 = 2 makes a new marker 1/2, and
// another 2 gives 4 and 1/4. Zooming to the extents returns the zoom to 1 and the marker to full
// size.
TEST_F(DrawingScreen, MarkersKeepTheirSizeOnScreenAndScaleDownForExport) {
  vc->openFile(drawing, 1, false, true);
  vc->pdfScrollView()->scrollViewWillBeginZooming();
  vc->pdfScrollView()->scrollViewDidEndZooming(2.0f);
  auto camera = QVCameraLayer::initWithPosition(vc->state()->objects(), QPointF(100, 100), "1");
  ASSERT_TRUE(camera);
  vc->canvas()->addSublayer(camera);
  EXPECT_NEAR(camera->transformScale(), 0.5, 1e-5);
  vc->pdfScrollView()->scrollViewWillBeginZooming();
  vc->pdfScrollView()->scrollViewDidEndZooming(2.0f);
  EXPECT_NEAR(camera->transformScale(), 0.25, 1e-5);  // 1 / zoom

  st()->setSymbolScaleDownValueWhileExport(4.0f);
  vc->scaleDownAllSymbols();
  EXPECT_NEAR(camera->transformScale(), 0.25, 1e-5);  // ends at 1 / scale-down
  vc->btnZoomExtents_click();
  EXPECT_NEAR(camera->transformScale(), 1.0, 1e-5);
}

TEST_F(DrawingScreen, LandscapeFitsThePageAcrossTheTurnedScreen) {
  // Orientation and size are set before openFile, which works out the scale. 1024 / 595 is about
  // 1.72, so the page becomes some 1449 high and runs past the 768 of the screen.
  device::setOrientation(3);
  vc->resize(1024, 768);  // the emulated window has turned
  vc->openFile(drawing, 1, false, true);
  // The fit rule sees the portrait sides: the page's width fills the
  // landscape screen's width.
  EXPECT_FLOAT_EQ(st()->pdfScale(), float(1024.0 / 595));
  EXPECT_EQ(vc->pdfScrollView()->geometry(), QRect(0, 0, 1024, 768));
  EXPECT_EQ(vc->pdfScrollView()->tiledPDFView()->pos().x(), 0);
  vc->willRotateToInterfaceOrientation(3);
  EXPECT_NEAR(QVHelper::instance()->settings()->viewRotation(), 1.5707964, 1e-5);
}

TEST_F(DrawingScreen, FirstDrawingByStartFlow) {
  QVHelper* h = QVHelper::instance();
  const QString startup = h->getStartupPdfPathFile();
  // When the last opened file gives nothing to show, such as Gone/Away.pdf, which does not exist,
  // the startup drawing is chosen.
  for (const QString& last : {QString(""), QString("startup.pdf"), QString("Gone/Away.pdf")}) {
    SCOPED_TRACE(last.toStdString());
    h->settings()->setLastOpenedPdfFile(last);
    EXPECT_EQ(vc->getPdfPathFile(), startup);
  }
  // A sibling's path stays inside the drawings folder.
  h->setAppFlowFrom(APP_FLOW_FROM_BRUNVIK);
  // The path climbs above the drawings folder. The answer is then empty, not the startup drawing
  // that the loop above falls back to.
  h->setDrawingPathFileToOpen("../../etc/passwd");
  EXPECT_TRUE(vc->getPdfPathFile().isEmpty());
  // ... and opening it is refused like a missing file.
  vc->openFile(vc->getPdfPathFile(), 1, true, true);
  EXPECT_EQ(messages().size(), 1);
}
