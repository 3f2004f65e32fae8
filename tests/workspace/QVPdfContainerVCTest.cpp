/*
 * Drives the drawing screen through opening files, turning pages, saving, zooming, rotating and
 * being replaced by a new instance. The screen reaches saving, loading and messages through a
 * shared table of hooks, which the fixture fills with lambdas that append to log and messages, so
 * most tests compare the exact sequence of calls. Two flags in the screen's state carry the saving
 * logic: whether the page has changed, and whether the drawing is uploaded. Screen, state, hooks
 * and device orientation are global, so the hooks must be set before a screen is created and
 * cleared before the fixture goes.
 */
#include "support/FreshContext.h"
#include "workspace/QVPdfContainerVC.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTest>
#include <QToolButton>

#include "document/QVCameraLayer.h"
#include "document/QVPlistPdfLayers.h"
#include "document/QVSubSymbolsLayer.h"

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "context/QVPdfContainerState.h"
#include "context/QVSettings.h"
#include "platform/Device.h"
#include "support/PdfFixtures.h"
#include "support/TempDir.h"
#include "workspace/QVBottomBarManager.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVTiledPDFView.h"

namespace {

// Tests set state flags, call the screen's handlers and then read log. Its entries are "write",
// "load", "load N" and "download".
class DrawingScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::freshContext();
    device::setOrientation(1);
    // Three pages, the last one in landscape, so there is a first, a middle and a last page to
    // turn to.
    ASSERT_TRUE(testsupport::writeDrawnPdf(drawing, {QSizeF(595, 842), QSizeF(595, 842), QSizeF(842, 595)}));
    auto& h = QVPdfContainerVC::hooks();
    // Empties the shared table first, so a hook set by an earlier test cannot stay active.
    h = {};
    // The returned value tells the screen whether the write worked. A test sets writeSucceeds to
    // false to act out a failed one.
    h.writeCurrentPdfObjectsInfoToPlist = [this] {
      log << "write";
      return writeSucceeds;
    };
    h.initObjectsWithLocalOrServerPdfPlist = [this] { log << "load"; };
    h.loadDataFromWhere = [this](int from) { log << QString("load %1").arg(from); };
    h.showInformationMessage = [this](const QString& m) { messages << m; };
    vc = QVPdfContainerVC::newInstance();
    QObject::connect(vc, &QVPdfContainerVC::drawingDataWanted, [this] { log << "download"; });
    QObject::connect(vc, &QVPdfContainerVC::pendingPhotosOfferWanted, [] {});
    // A portrait window size, set before the view is loaded.
    vc->resize(768, 1024);
    vc->loadViewIfNeeded();
    log.clear();
    messages.clear();
  }
  // The hooks go first. Replacing a screen writes its changed page through them, as
  // ReplacedScreenSavesOnceAndFallsSilent shows, and these lambdas capture a fixture that is about
  // to be destroyed.
  void TearDown() override {
    QVPdfContainerVC::hooks() = {};
    QVPdfContainerVC::newInstance();  // leaves a clean screen behind
  }
  // Looked up on each call instead of being stored, because newInstance() brings a new state with
  // it.
  QVPdfContainerState* st() { return QVPdfContainerState::instance(); }

  testsupport::TempDir dir;
  QString drawing = dir.file("Plan.pdf");
  QVPdfContainerVC* vc = nullptr;
  QStringList log, messages;
  bool writeSucceeds = true;
};

}  // namespace

// The last two arguments decide where the page's objects come from. With true, true the data is
// asked for by signal ("download"), with false, true it is loaded through the hook ("load"), and
// with false, false neither happens.
TEST_F(DrawingScreen, OpensAPageCleanAndUploaded) {
  vc->openFile(drawing, 1, true, true);
  ASSERT_TRUE(vc->pdfScrollView());
  EXPECT_EQ(st(), vc->state());
  EXPECT_EQ(st()->currentPageNo(), 1);
  EXPECT_EQ(st()->nTotalPages(), 3);
  EXPECT_FALSE(st()->isPdfDataUpdated());
  EXPECT_TRUE(st()->isCurrentDrawingPlistUploaded());
  EXPECT_EQ(log, QStringList{"download"});
  EXPECT_EQ(QVHelper::instance()->currentfolderInfo()->currentPdfPathFile(), drawing);
  EXPECT_TRUE(QVHelper::instance()->isApplicationLaunched());
  EXPECT_EQ(vc->title(), "Pelko Zezare [Plan - Page 1/3]");
  ASSERT_TRUE(vc->canvas());
  EXPECT_EQ(vc->subSymbolsLayer()->superlayer(), vc->canvas());

  log.clear();
  vc->openFile(drawing, 9, false, true);  // clamped to the last page
  EXPECT_EQ(st()->currentPageNo(), 3);
  EXPECT_EQ(log, QStringList{"load"});
  vc->openFile(drawing, 1, false, false);
  // Still the single entry of the previous call: this opening loaded nothing.
  EXPECT_EQ(log, QStringList{"load"});
}

// Page 2 and the changed flag are set up beforehand, so a refused file that reset anything would
// show. Each of the three paths must give exactly one message and leave page, counts, flag and
// current path as they were.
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
    messages.clear();
    vc->openFile(path, 1, false, true);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("'" + path + "'"));
    // The same pointer, so the page view was not rebuilt.
    EXPECT_EQ(vc->pdfScrollView(), page);
    EXPECT_EQ(st()->currentPageNo(), 2);
    EXPECT_EQ(st()->nTotalPages(), 3);
    EXPECT_TRUE(st()->isPdfDataUpdated());
    EXPECT_EQ(QVHelper::instance()->currentfolderInfo()->currentPdfPathFile(), drawing);
  }
}

// The changed flag decides whether the timer's handler writes. It is called directly first, to
// keep the count exact: clean writes nothing, changed writes once and clears the flag, and the
// call after that finds the page clean again.
TEST_F(DrawingScreen, SaveTimerWritesOncePerChange) {
  vc->openFile(drawing, 1, false, true);
  log.clear();
  EXPECT_TRUE(vc->timerSaveData().isActive());
  EXPECT_EQ(vc->timerSaveData().interval(), 2000);
  vc->timerSaveDataTriggered();
  EXPECT_TRUE(log.isEmpty());  // clean: nothing written
  st()->setIsPdfDataUpdated(true);
  vc->timerSaveDataTriggered();
  vc->timerSaveDataTriggered();
  EXPECT_EQ(log, QStringList{"write"});
  EXPECT_FALSE(st()->isPdfDataUpdated());
  // The change now exists on disk but not on the server, so the drawing no longer counts as
  // uploaded.
  EXPECT_FALSE(st()->isCurrentDrawingPlistUploaded());

  // A real tick.
  log.clear();
  st()->setIsPdfDataUpdated(true);
  // qWaitFor() runs the event loop, without which the timer could not fire. The limit of 10000 ms
  // leaves room for several 2000 ms intervals on a slow machine.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !log.isEmpty(); }, 10000));
  EXPECT_EQ(log, QStringList{"write"});
}

// A write that fails must leave both flags alone: the page stays changed so that the next tick
// tries again, and the uploaded flag stays true because no new local copy exists.
TEST_F(DrawingScreen, FailedWriteStaysChangedAndTriesAgain) {
  vc->openFile(drawing, 1, false, true);
  log.clear();
  writeSucceeds = false;
  st()->setIsPdfDataUpdated(true);
  vc->timerSaveDataTriggered();
  EXPECT_TRUE(st()->isPdfDataUpdated());
  EXPECT_TRUE(st()->isCurrentDrawingPlistUploaded());
  // A page change does not throw the unsaved page away either.
  vc->btnNextPage_click();
  // The page stays put because loading page 2 would replace objects that are not saved yet.
  EXPECT_EQ(st()->currentPageNo(), 1);
  writeSucceeds = true;
  vc->timerSaveDataTriggered();
  // One failed write from the timer, one failed write from the page change and the final one that
  // works. No "load" in between, since the page was not turned.
  EXPECT_EQ(log, (QStringList{"write", "write", "write"}));
  EXPECT_FALSE(st()->isPdfDataUpdated());
}

// The write has to come before the load, because the load replaces the objects of the page being
// left.
TEST_F(DrawingScreen, PageChangeSavesFirstAndKeepsTheUploadedFlag) {
  vc->openFile(drawing, 1, false, true);
  log.clear();
  st()->setIsPdfDataUpdated(true);
  vc->btnNextPage_click();
  EXPECT_EQ(log, (QStringList{"write", "load"}));
  EXPECT_EQ(st()->currentPageNo(), 2);
  EXPECT_FALSE(st()->isPdfDataUpdated());
  EXPECT_FALSE(st()->isCurrentDrawingPlistUploaded());  // written locally, not uploaded

  // Clean and uploaded stays uploaded; the first page's previous is itself.
  st()->setIsCurrentDrawingPlistUploaded(true);
  log.clear();
  vc->btnPrevPage_click();
  vc->btnPrevPage_click();
  EXPECT_EQ(st()->currentPageNo(), 1);
  // The first click goes from page 2 to 1 and the second stays on 1, but both load the page again.
  EXPECT_EQ(log, (QStringList{"load", "load"}));
  EXPECT_TRUE(st()->isCurrentDrawingPlistUploaded());
  vc->btnNextPage_click();
  vc->btnNextPage_click();
  vc->btnNextPage_click();
  // Three clicks from page 1 give 2, 3 and 3 again: the last page is the limit.
  EXPECT_EQ(st()->currentPageNo(), 3);
  EXPECT_EQ(st()->cameraNumber(), 1);
}

TEST_F(DrawingScreen, TitleTable) {
  QVHelper* h = QVHelper::instance();
  // Sets the path and page numbers straight in the shared state, so no file with that name needs
  // to exist.
  auto title = [&](bool phone, const QString& name, long p, long n) {
    h->setIsIPhone(phone);
    h->currentfolderInfo()->updateCurrentPdfPathFile("/drawings/" + name + ".pdf");
    st()->setCurrentPageNo(p);
    st()->setNTotalPages(n);
    vc->updateTitle();
    return vc->title();
  };
  // The phone title leaves out the drawing's name, and a single page gets no page part on either
  // device.
  EXPECT_EQ(title(true, "Plan", 1, 1), "Pelko");
  EXPECT_EQ(title(true, "Plan", 2, 5), "Pelko [Page 2/5]");
  EXPECT_EQ(title(false, "Plan", 1, 1), "Pelko Zezare [Plan]");
  EXPECT_EQ(title(false, "Plan", 2, 5), "Pelko Zezare [Plan - Page 2/5]");
  const QString longName = "A very long drawing name for the third floor";
  const QString one = title(false, longName, 1, 1);
  EXPECT_EQ(one.size(), 41);
  // "Pelko Zezare [" takes 14 characters, the dots 3 and the bracket 1, which leaves 23 of the 41
  // for the name.
  EXPECT_EQ(one, "Pelko Zezare [" + longName.left(23) + "...]");
  const QString many = title(false, longName, 12, 30);
  EXPECT_EQ(many.size(), 41);
  // The page part and the bracket take 14 characters here, so the name is cut to 10: 14 + 10 + 3 +
  // 14 = 41. The page numbers are kept whole at the name's expense.
  EXPECT_TRUE(many.endsWith("... - Page 12/30]"));
  // 41 characters exactly are not cut.
  const QString fits = QString(41 - 15, 'x');
  EXPECT_EQ(title(false, fits, 1, 1), "Pelko Zezare [" + fits + "]");
}

// The transform and the stored view rotation turn opposite ways: orientation 3 gives a transform
// of 270 degrees but a view rotation of a quarter turn, and orientation 4 the reverse.
TEST_F(DrawingScreen, RotationTable) {
  struct Case {
    int orientation;
    double degrees;
    double viewRotation;
  } cases[] = {{1, 0, 0}, {2, 180, 3.1415927}, {3, 270, 1.5707964}, {4, 90, 4.712389}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    const QTransform t = QVPdfContainerVC::getRotationFromInterfaceOrientation(c.orientation);
    // The image of the unit x vector is (cos, sin) of the angle, which checks the direction of the
    // turn as well as its size. For 270 degrees it is (0, -1).
    const QPointF x = t.map(QPointF(1, 0));
    EXPECT_NEAR(x.x(), std::cos(c.degrees * M_PI / 180), 1e-6);
    EXPECT_NEAR(x.y(), std::sin(c.degrees * M_PI / 180), 1e-6);
    vc->willRotateToInterfaceOrientation(c.orientation);
    EXPECT_NEAR(QVHelper::instance()->settings()->viewRotation(), c.viewRotation, 1e-5);
  }
  // A value outside 1 to 4 means no rotation.
  EXPECT_TRUE(QVPdfContainerVC::getRotationFromInterfaceOrientation(7).isIdentity());
}

TEST_F(DrawingScreen, ReplacedScreenSavesOnceAndFallsSilent) {
  vc->openFile(drawing, 1, false, true);
  log.clear();
  st()->setIsPdfDataUpdated(true);
  // The old screen may be destroyed at once or later, so it is used below only if the QPointer
  // still holds it.
  QPointer<QVPdfContainerVC> old = vc;
  QVPdfContainerState* oldState = vc->state();
  QVPdfContainerVC* fresh = QVPdfContainerVC::newInstance();
  EXPECT_EQ(log, QStringList{"write"});
  EXPECT_NE(fresh, old.data());
  EXPECT_EQ(QVPdfContainerVC::instance(), fresh);
  EXPECT_NE(st(), oldState);
  EXPECT_FLOAT_EQ(st()->pdfScale(), 1.0f);  // a fresh state
  if (old) {
    EXPECT_FALSE(old->timerSaveData().isActive());
    // st() now gives the new screen's state. The old screen must not write on its behalf, even
    // when its handler is called directly.
    st()->setIsPdfDataUpdated(true);
    old->timerSaveDataTriggered();
  }
  EXPECT_EQ(log, QStringList{"write"});
}

// With no local file present the fallback asks the hook for source 2, and loading it does not
// count as a change by the user.
TEST_F(DrawingScreen, FailedDownloadLoadsTheLocalCopy) {
  vc->openFile(drawing, 1, true, true);
  log.clear();
  // No local copy yet: the server copy from before.
  ASSERT_FALSE(QFile::exists(QVPlistPdfLayers::getLocalPdfPlistWithFullPath()));
  vc->downloadCurrentDrawingPlistFailed();
  EXPECT_EQ(log, QStringList{"load 2"});
  EXPECT_FALSE(st()->isPdfDataUpdated());
}

TEST_F(DrawingScreen, BottomBarIsTheScreensWithPageButtons) {
  // Page 2 of 3 has a neighbour on both sides, so both page buttons have somewhere to go.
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
  int unhighlighted = 0;
  QVPdfContainerVC::hooks().unHighlightSelectedGeometry = [&] { ++unhighlighted; };
  vc->openFile(drawing, 1, false, true);
  // Opening may clear the selection as well, so counting starts after it.
  unhighlighted = 0;
  vc->pdfScrollView()->scrollViewWillBeginZooming();
  vc->pdfScrollView()->scrollViewDidEndZooming(3.0f);
  EXPECT_EQ(unhighlighted, 1);
  EXPECT_NEAR(st()->zoomFactor(), 3.0, 1e-5);
  vc->btnZoomExtents_click();
  EXPECT_EQ(unhighlighted, 2);
  EXPECT_NEAR(st()->zoomFactor(), 1.0, 1e-5);
}

// Zoom ends multiply up while a marker's own scale is the inverse of the total. After one zoom by
// 2 a new camera gets 1/2; after a second one the total is 4 and it gets 1/4.
TEST_F(DrawingScreen, MarkersKeepTheirSizeOnScreenAndScaleDownForExport) {
  vc->openFile(drawing, 1, false, true);
  vc->pdfScrollView()->scrollViewWillBeginZooming();
  vc->pdfScrollView()->scrollViewDidEndZooming(2.0f);
  auto camera = QVCameraLayer::initWithPosition(QPointF(100, 100), "1");
  ASSERT_TRUE(camera);
  vc->canvas()->addSublayer(camera);
  EXPECT_NEAR(camera->transformScale(), 0.5, 1e-5);
  vc->pdfScrollView()->scrollViewWillBeginZooming();
  vc->pdfScrollView()->scrollViewDidEndZooming(2.0f);
  EXPECT_NEAR(camera->transformScale(), 0.25, 1e-5);  // 1 / zoom

  st()->setSymbolScaleDownValueWhileExport(4.0f);
  vc->scaleDownAllSymbols();
  // The value is 0.25 before and after. If the export scale were multiplied in instead of set, it
  // would be 0.25 / 4 = 0.0625.
  EXPECT_NEAR(camera->transformScale(), 0.25, 1e-5);  // ends at 1 / scale-down
  vc->btnZoomExtents_click();
  EXPECT_NEAR(camera->transformScale(), 1.0, 1e-5);
}

// 1024 / 595 is about 1.72, at which the page is about 1449 high and runs past the 768 of the
// window. The x position of 0 shows that no margin is left at the side.
TEST_F(DrawingScreen, LandscapeFitsThePageAcrossTheTurnedScreen) {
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
  // Nothing stored, the startup drawing itself and a file that no longer exists lead to the same
  // startup drawing.
  for (const QString& last : {QString(""), QString("startup.pdf"), QString("Gone/Away.pdf")}) {
    SCOPED_TRACE(last.toStdString());
    h->settings()->setLastOpenedPdfFile(last);
    EXPECT_EQ(vc->getPdfPathFile(), startup);
  }
  // A sibling's path stays inside the drawings folder.
  h->setAppFlowFrom(APP_FLOW_FROM_BRUNVIK);
  h->setDrawingPathFileToOpen("../../etc/passwd");
  EXPECT_TRUE(vc->getPdfPathFile().isEmpty());
  // ... and opening it is refused like a missing file.
  vc->openFile(vc->getPdfPathFile(), 1, true, true);
  // One message in total, so getPdfPathFile() returned the empty path silently and openFile() did
  // the reporting.
  EXPECT_EQ(messages.size(), 1);
}
