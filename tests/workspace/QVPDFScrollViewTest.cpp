/*
 * Opens small generated PDFs in the page view and checks scale, position and stacking through
 * opening, zooming and returning to the fit scale. A zoom is a begin call followed by an end call
 * with a factor: begin keeps the current tiled view as a placeholder, and end puts a new one over
 * it at the new scale. The scale, page number and page count live in the shared
 * QVPdfContainerState, so the tests read results there as well as from the view. Tile tests swap
 * in their own renderer to hold tiles back or colour them, and wait for results because drawing is
 * asynchronous.
 */
#include "support/FreshContext.h"
#include "workspace/QVPDFScrollView.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsPixmapItem>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QWheelEvent>
#include <atomic>

#include "context/QVHelper.h"
#include "workspace/QVPdfContainerState.h"
#include "context/QVSettings.h"
#include "platform/Device.h"
#include "platform/Layer.h"
#include "support/PdfFixtures.h"
#include "support/TempDir.h"
#include "support/Wait.h"
#include "workspace/QVTiledPDFView.h"

namespace {

using testsupport::waitFor;

// Gives each test a fresh context and a three page file whose middle page is landscape. A test
// that needs its own tiles must set renderer before calling open, which hands it to the view.
class PageView : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::freshContext();
    // Orientation is global and decides how the fit scale is computed, so it is set to 1 here and
    // put back in TearDown.
    device::setOrientation(1);
    // The tile cache is shared by the whole process; tiles left from an earlier test could
    // otherwise satisfy this one.
    pdf::TileCache::shared().clear();
    ASSERT_TRUE(testsupport::writeDrawnPdf(a4, {QSizeF(595, 842), QSizeF(842, 595), QSizeF(595, 842)}));
  }
  void TearDown() override { device::setOrientation(1); }
  QVPdfContainerState* st() { return QVPdfContainerState::instance(); }
  QVSettings* settings() { return QVHelper::instance()->settings(); }
  std::unique_ptr<QVPDFScrollView> open(const QString& path, long page = 1, QSizeF size = QSizeF(768, 1024)) {
    return QVPDFScrollView::initWithFrame(QRectF(QPointF(0, 0), size), path, page, nullptr, nullptr,
                                          renderer);
  }
  // Where the tiles of the views opened come from (unset: MuPDF).
  QVPDFScrollView::TileRenderer renderer;

  testsupport::TempDir dir;
  // Must stay below dir: members are initialised in the order of declaration, and this path is
  // built from dir.
  QString a4 = dir.file("three.pdf");
};

}  // namespace

// The side with the larger difference between view and page sets the scale. In portrait, 768 x
// 1024 against 595 x 842 differs by 173 and 182, so the height decides: 1024 / 842. In landscape
// the view's height is compared with the page's width and the reverse: 1024 - 595 = 429 beats 768
// - 842, giving 1024 / 595. On a tie the view's width decides in both.
TEST_F(PageView, FitScaleByOrientationWithItsTie) {
  auto view = open(a4);
  ASSERT_TRUE(view);
  struct Case {
    int orientation;
    QSizeF viewSize, page;
    double scale;
  } cases[] = {
      {1, {768, 1024}, {595, 842}, 1024.0 / 842},  // height differs more
      {1, {768, 1024}, {842, 595}, 1024.0 / 595},
      {1, {700, 1000}, {600, 900}, 700.0 / 600},   // tie: the width decides
      {2, {768, 900}, {700, 842}, 768.0 / 700},
      {3, {768, 1024}, {595, 842}, 1024.0 / 595},  // landscape compares crosswise
      {4, {1000, 700}, {900, 600}, 1000.0 / 600},
      {3, {1000, 700}, {600, 900}, 1000.0 / 900},  // tie in landscape
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.orientation << " " << c.viewSize.width() << "x" << c.viewSize.height());
    device::setOrientation(c.orientation);
    view->resize(c.viewSize.toSize());
    // Stores the scale in the shared state as well as returning the scaled rectangle. Only the
    // size is multiplied; the origin (5, 7) must come back unchanged.
    const QRectF r = view->updatePdfScaleGetRect(QRectF(QPointF(5, 7), c.page));
    EXPECT_FLOAT_EQ(st()->pdfScale(), float(c.scale));
    EXPECT_EQ(r.topLeft(), QPointF(5, 7));
    EXPECT_NEAR(r.width(), c.page.width() * float(c.scale), 1e-3);
    EXPECT_NEAR(r.height(), c.page.height() * float(c.scale), 1e-3);
  }
}

TEST_F(PageView, OpensAClampedPageAndSetsTheScales) {
  // Page numbers start at 1. Numbers below that open the first page, and 4 opens the last of
  // three.
  struct Case {
    long asked, opened;
  } cases[] = {{0, 1}, {-3, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    auto view = open(a4, c.asked);
    ASSERT_TRUE(view);
    EXPECT_EQ(st()->currentPageNo(), c.opened);
    EXPECT_EQ(st()->nTotalPages(), 3);
    const QRectF media = view->mediaBox();
    EXPECT_NEAR(media.width(), c.opened == 2 ? 842 : 595, 0.5);
    EXPECT_FLOAT_EQ(st()->pdfScaleToScale1(), 1.0f / st()->pdfScale());
    EXPECT_FLOAT_EQ(view->fitScale(), st()->pdfScale());
    // The paper-size defaults ran for this page.
    EXPECT_GT(st()->userDrawingScale(), 1.0);
    EXPECT_EQ(view->backgroundBrush().color(), QColor::fromRgbF(0.9f, 0.9f, 0.9f));
    ASSERT_TRUE(view->pdfObjectsView());
    // The canvas covers the page at the fit scale: about 595 * 1024 / 842 = 723.6 wide for page 1.
    EXPECT_NEAR(view->pdfObjectsView()->bounds().width(), media.width() * view->fitScale(), 0.01);
  }
}

TEST_F(PageView, RefusesFilesWithoutPagesLeavingTheStateAlone) {
  QFile junk(dir.file("junk.pdf"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("no pdf here");
  junk.close();
  ASSERT_TRUE(testsupport::writeEmptyPdf(dir.file("empty.pdf")));
  // Values that opening a file here would not leave behind, so a write made before the failure is
  // noticed would show.
  st()->setNTotalPages(7);
  st()->setCurrentPageNo(5);
  st()->setPdfScale(2.5f);
  st()->setPdfScaleToScale1(0.5f);
  for (const QString& path : {junk.fileName(), dir.file("empty.pdf"), dir.file("missing.pdf")}) {
    SCOPED_TRACE(path.toStdString());
    QString error;
    // A failed open returns null and fills in the error text, for a file that isn't a PDF, one
    // without pages and one that doesn't exist.
    EXPECT_FALSE(QVPDFScrollView::initWithFrame(QRectF(0, 0, 768, 1024), path, 1, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(st()->nTotalPages(), 7);
    EXPECT_EQ(st()->currentPageNo(), 5);
    EXPECT_FLOAT_EQ(st()->pdfScale(), 2.5f);
    EXPECT_FLOAT_EQ(st()->pdfScaleToScale1(), 0.5f);
  }
}

TEST_F(PageView, CentresASmallPageAndStartsALargeOneTopLeft) {
  auto view = open(a4);
  ASSERT_TRUE(view);
  // At the fit scale the A4 page is narrower than the view: centred across.
  const double w = 595 * view->fitScale();
  EXPECT_NEAR(view->tiledPDFView()->pos().x(), (768 - w) / 2, 0.01);
  EXPECT_EQ(view->tiledPDFView()->pos().y(), 0);
  // Canvas, background and tiles must share one origin, or drawn objects would slide off the page
  // under them.
  EXPECT_EQ(view->pdfObjectsView()->position(), view->tiledPDFView()->pos());
  EXPECT_EQ(view->backgroundImageView()->pos(), view->tiledPDFView()->pos());

  // Zoomed out with the fit setting off: centred both ways.
  settings()->setIsFitDwgWhenZoomedOut(false);
  view->scrollViewWillBeginZooming();
  // The factor applies to the current scale, here the fit scale. With the fit setting on, this
  // zoom would snap back to fit and leave nothing to centre vertically.
  view->scrollViewDidEndZooming(0.25f);
  const QSizeF s = view->tiledPDFView()->frameSize();
  EXPECT_NEAR(view->tiledPDFView()->pos().x(), (768 - s.width()) / 2, 0.01);
  EXPECT_NEAR(view->tiledPDFView()->pos().y(), (1024 - s.height()) / 2, 0.01);
  EXPECT_EQ(view->oldTiledPDFView()->pos(), view->tiledPDFView()->pos());
  // The placeholder is shrunk by the same factor, so it covers exactly the area of the new view.
  EXPECT_NEAR(view->oldTiledPDFView()->scale(), 0.25, 1e-6);

  // Zoomed in: at the top left, and the scene grows to scroll over it.
  view->scrollViewWillBeginZooming();
  // 0.25 * 16 is 4 times the fit scale, so the page is now larger than the view both ways.
  view->scrollViewDidEndZooming(16.0f);
  EXPECT_EQ(view->tiledPDFView()->pos(), QPointF(0, 0));
  EXPECT_GT(view->sceneRect().width(), 768);
}

TEST_F(PageView, ZoomStepsMultiplyAndZoomExtentsReturnsToFit) {
  for (bool fitSetting : {true, false}) {
    SCOPED_TRACE(fitSetting);
    settings()->setIsFitDwgWhenZoomedOut(fitSetting);
    auto view = open(a4);
    ASSERT_TRUE(view);
    const float fit = view->fitScale();
    view->scrollViewWillBeginZooming();
    view->scrollViewDidEndZooming(2.0f);
    view->scrollViewWillBeginZooming();
    view->scrollViewDidEndZooming(2.0f);
    // Each factor multiplies the scale the last gesture left: 2 * 2 = 4 times fit.
    EXPECT_FLOAT_EQ(st()->pdfScale(), 4 * fit);
    EXPECT_FLOAT_EQ(view->tiledPDFView()->pdfScale(), 4 * fit);
    EXPECT_NEAR(view->tiledPDFView()->frameSize().width(), 595 * 4 * fit, 0.01);
    // The canvas is shown enlarged by the zoom relative to the fit scale.
    EXPECT_NEAR(view->pdfObjectsView()->transformScale(), 4.0, 1e-5);

    // A factor of 0.0001 yields the fit scale with either setting, although plain multiplication
    // from 4 * fit would give a tiny scale.
    EXPECT_FLOAT_EQ(view->updateGetPdfScale(0.0001f), fit);
    view->scrollViewWillBeginZooming();
    // Moves away from the fit scale again, so that zoomExtents has something to undo.
    view->scrollViewDidEndZooming(3.0f);
    view->zoomExtents();
    EXPECT_FLOAT_EQ(st()->pdfScale(), fit);
    EXPECT_NEAR(view->pdfObjectsView()->transformScale(), 1.0, 1e-5);
  }
}

TEST_F(PageView, ZoomBelowFitSnapsBackOnlyWithTheFitSetting) {
  auto view = open(a4);
  ASSERT_TRUE(view);
  const float fit = view->fitScale();
  settings()->setIsFitDwgWhenZoomedOut(true);
  // The scale was at fit and the result is stored, so each call here starts from fit again; that
  // is why the later 0.5 gives fit / 2.
  EXPECT_FLOAT_EQ(view->updateGetPdfScale(0.5f), fit);
  EXPECT_FLOAT_EQ(view->updateGetPdfScale(1.0f), fit);  // at the fit scale counts too
  settings()->setIsFitDwgWhenZoomedOut(false);
  EXPECT_FLOAT_EQ(view->updateGetPdfScale(0.5f), fit / 2);
  // A pinch to nothing keeps a positive scale.
  EXPECT_GT(view->updateGetPdfScale(0.0f), 0.0f);
  EXPECT_GT(view->updateGetPdfScale(-2.0f), 0.0f);
  // NaN fails every ordinary comparison, so a plain lower limit could let it through and spoil all
  // later scales.
  EXPECT_GT(view->updateGetPdfScale(std::nanf("")), 0.0f);
  EXPECT_FLOAT_EQ(st()->pdfScale(), QVPDFScrollView::kMinPdfScale);
}

// Follows one tiled view through its life: current, then placeholder when a gesture begins, then
// out of the scene when the next one begins.
TEST_F(PageView, GestureKeepsTheOldViewBehindAndHidesTheCanvas) {
  auto view = open(a4);
  ASSERT_TRUE(view);
  int ended = 0;
  float endedScale = 0;
  QObject::connect(view.get(), &QVPDFScrollView::zoomEnded, [&](float p) {
    ++ended;
    endedScale = p;
  });
  QVTiledPDFView* first = view->tiledPDFView();
  view->scrollViewWillBeginZooming();
  EXPECT_EQ(view->oldTiledPDFView(), first);
  EXPECT_TRUE(view->pdfObjectsView()->isHidden());
  view->zoomGestureChanged(1.5f, QPointF(100, 100));
  view->scrollViewDidEndZooming(1.5f);
  EXPECT_FALSE(view->pdfObjectsView()->isHidden());
  EXPECT_NE(view->tiledPDFView(), first);
  EXPECT_EQ(view->oldTiledPDFView(), first);
  EXPECT_TRUE(first->isCallDrawLayer());  // still the placeholder
  // From back to front the order is background, placeholder, new tiles, canvas. The placeholder
  // shows through where a sharp tile has not arrived, and the drawn objects stay on top.
  EXPECT_GT(view->tiledPDFView()->zValue(), first->zValue());
  EXPECT_GT(view->pdfObjectsView()->zValue(), view->tiledPDFView()->zValue());
  EXPECT_LT(view->backgroundImageView()->zValue(), first->zValue());
  EXPECT_EQ(ended, 1);
  // The signal carries the resulting page scale, not the factor of the gesture.
  EXPECT_FLOAT_EQ(endedScale, st()->pdfScale());
  // The live preview may scale the whole view during the gesture. It has to be undone at the end,
  // or the new tiles would be enlarged twice.
  EXPECT_TRUE(view->transform().isIdentity());

  QVTiledPDFView* second = view->tiledPDFView();
  view->scrollViewWillBeginZooming();  // the first placeholder goes now
  EXPECT_EQ(view->oldTiledPDFView(), second);
  // Only compares pointers, so it is fine even if the item has been deleted.
  EXPECT_FALSE(view->scene()->items().contains(first));
  view->scrollViewDidEndZooming(1.0f);
}

// Holds the tiles of one view inside the renderer, discards that view, then lets them finish.
// Neither its signal nor the shared cache may receive them.
TEST_F(PageView, DiscardedTiledViewDeliversNoTile) {
  // Shared with the renderers: a tile still being drawn after the test may
  // not reach into its frame.
  struct Gate {
    std::atomic<bool> block{false};
    QSemaphore started, release;
  };
  auto gate = std::make_shared<Gate>();
  std::atomic<bool>& block = gate->block;
  QSemaphore &started = gate->started, &release = gate->release;
  renderer = [gate](std::shared_ptr<const pdf::PageContent>) {
    return pdf::RenderFn([gate](const QRect& region, double, pdf::Cancel&) {
      // While block is set, each tile reports that it has begun and then waits, which fixes the
      // moment of discarding in the middle of a drawing.
      if (gate->block) {
        gate->started.release();
        gate->release.acquire();
      }
      QImage img(region.size(), QImage::Format_ARGB32_Premultiplied);
      img.fill(Qt::white);
      return img;
    });
  };
  auto view = open(a4);
  ASSERT_TRUE(view);
  view->show();
  ASSERT_TRUE(waitFor([&] { return view->hasVisibleTiles(); }));

  // Set only after the first view has its tiles, so the ones held back belong to the view made by
  // the next zoom.
  block = true;
  view->scrollViewWillBeginZooming();
  view->scrollViewDidEndZooming(2.0f);
  QVTiledPDFView* doomed = view->tiledPDFView();
  // Copied now, because the view is gone when the cache is searched; source and scale identify its
  // tiles there.
  const pdf::TileKey someKey = doomed->renderer()->key(0, 0);
  int delivered = 0;
  QObject::connect(doomed, &QVTiledPDFView::tileArrived, [&] { ++delivered; });
  ASSERT_TRUE(started.tryAcquire(1, 5000));  // a tile of it is being drawn

  // Two gestures later it is no longer even the placeholder.
  block = false;
  view->scrollViewWillBeginZooming();
  view->scrollViewDidEndZooming(1.5f);
  view->scrollViewWillBeginZooming();
  // Released after the second begin has dropped the view, with far more permits than there are
  // tiles waiting.
  release.release(100);
  view->scrollViewDidEndZooming(1.5f);
  // The tiles held back arrive at once; the new view's follow them.
  testsupport::settle();
  EXPECT_EQ(delivered, 0);
  // Builds the discarded view's keys for its first 4 x 4 tiles and expects none of them in the
  // cache.
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row)
      EXPECT_FALSE(pdf::TileCache::shared().find(pdf::TileKey{someKey.source, someKey.scaleBits, col, row}));
}

TEST_F(PageView, SharpTilesAppearAfterAZoomEnd) {
  const QString small = dir.file("small.pdf");
  ASSERT_TRUE(testsupport::writeDrawnPdf(small, {QSizeF(200, 300)}));
  // Shared and atomic because render functions may run on other threads and outlive this frame. It
  // starts at 0, which matches no scale, since the fit scale is known only once the view is open.
  auto fit = std::make_shared<std::atomic<float>>(0.0f);
  // At the fit scale the tiles are red, so a placeholder shows where a sharp
  // tile is missing.
  renderer = [fit](std::shared_ptr<const pdf::PageContent> content) {
    return pdf::RenderFn([content, fit](const QRect& region, double scale, pdf::Cancel& cancel) {
      // Narrowed to float because the stored fit scale is one; comparing it with a double could
      // miss by rounding.
      if (float(scale) == fit->load()) {
        QImage red(region.size(), QImage::Format_ARGB32_Premultiplied);
        red.fill(Qt::red);
        return red;
      }
      return content->render(region, scale, &cancel).image;
    });
  };
  auto view = open(small, 1, QSizeF(400, 600));
  ASSERT_TRUE(view);
  fit->store(view->fitScale());
  // Both sides agree: 400 / 200 and 600 / 300 are 2, so the zoom by 2 below ends at scale 4.
  ASSERT_FLOAT_EQ(fit->load(), 2.0f);
  view->show();
  ASSERT_TRUE(waitFor([&] { return view->hasVisibleTiles(); }));
  EXPECT_EQ(view->grab().toImage().pixelColor(200, 300), QColor(Qt::red));

  view->scrollViewWillBeginZooming();
  view->zoomGestureChanged(2.0f, QPointF(0, 0));
  view->scrollViewDidEndZooming(2.0f);
  ASSERT_TRUE(waitFor([&] { return view->hasVisibleTiles(); }));
  const QImage shot = view->grab().toImage();
  // The square (10..30 points) at scale 4 is at 40..120 pixels.
  EXPECT_LT(qGray(shot.pixel(80, 80)), 60);
  EXPECT_LT(qGray(shot.pixel(42, 118)), 60);
  // White just right of the square and far from it: a missing sharp tile would show the red
  // placeholder here.
  EXPECT_EQ(shot.pixelColor(130, 80), QColor(Qt::white));
  EXPECT_EQ(shot.pixelColor(300, 500), QColor(Qt::white));
}

TEST_F(PageView, CtrlWheelBurstIsOneZoomGesture) {
  settings()->setIsFitDwgWhenZoomedOut(true);
  auto view = open(a4);
  ASSERT_TRUE(view);
  view->show();
  const float fit = view->fitScale();
  int ended = 0;
  QObject::connect(view.get(), &QVPDFScrollView::zoomEnded, [&](float) { ++ended; });
  auto wheel = [&](int delta, Qt::KeyboardModifiers mods) {
    // An angle delta of 120 is one notch of a common mouse wheel; the pixel delta stays empty, as
    // such a mouse sends none.
    QWheelEvent e(QPointF(300, 400), view->mapToGlobal(QPointF(300, 400)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  mods, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view->viewport(), &e);
  };
  // Four notches with Ctrl: one gesture of 2x.
  for (int i = 0; i < 4; ++i) wheel(120, Qt::ControlModifier);
  // The gesture stays open after the last notch, since another may follow; it closes by itself,
  // which the wait below relies on.
  EXPECT_TRUE(view->isZooming());
  EXPECT_TRUE(view->pdfObjectsView()->isHidden());
  ASSERT_TRUE(waitFor([&] { return ended == 1; }));
  // Four notches make 2x together, about 1.19 each when multiplied.
  EXPECT_NEAR(st()->pdfScale(), 2 * fit, 1e-4);
  EXPECT_FALSE(view->isZooming());
  // Without Ctrl the wheel scrolls and zooms nothing.
  wheel(-120, Qt::NoModifier);
  EXPECT_FALSE(view->isZooming());
  // Gives a gesture started by mistake time to end, so that it would show in the count below.
  testsupport::settle();
  EXPECT_FALSE(view->isZooming());
  EXPECT_EQ(ended, 1);
}

TEST_F(PageView, RepeatedExtremeZoomsStayUsable) {
  settings()->setIsFitDwgWhenZoomedOut(false);
  auto view = open(a4);
  ASSERT_TRUE(view);
  for (int i = 0; i < 3; ++i) {
    view->scrollViewWillBeginZooming();
    view->scrollViewDidEndZooming(5000.0f);  // one gesture zooms at most 1000x
  }
  // Without a limit, three gestures of 1000x would make the page about 7e11 pixels wide, far past
  // the range of int, and the size could turn negative.
  const QSize pixels = view->tiledPDFView()->renderer()->frameSize();
  EXPECT_GT(pixels.width(), 0);
  EXPECT_GT(pixels.height(), 0);
  EXPECT_TRUE(std::isfinite(st()->pdfScale()));
  // Even from the extreme scale the view must find its way back to the fit scale.
  view->zoomExtents();
  EXPECT_FLOAT_EQ(st()->pdfScale(), view->fitScale());
}
