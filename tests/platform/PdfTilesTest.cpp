#include "platform/PdfTiles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <atomic>

#include "support/PdfFixtures.h"
#include "support/TempDir.h"
#include "support/Wait.h"

using namespace pdf;

namespace {

QImage solid(QSize s) {
  QImage img(s, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::gray);
  return img;
}

using testsupport::waitFor;

}  // namespace

TEST(TileCache, KeepsWithinItsBytesDroppingTheOldest) {
  TileCache cache(3 * 512 * 512 * 4);
  for (int i = 0; i < 5; ++i) cache.insert(TileKey{1, scaleBits(1.0), i, 0}, solid(QSize(512, 512)));
  EXPECT_EQ(cache.count(), 3);
  EXPECT_LE(cache.bytes(), cache.maxBytes());
  EXPECT_FALSE(cache.find(TileKey{1, scaleBits(1.0), 0, 0}));
  EXPECT_TRUE(cache.find(TileKey{1, scaleBits(1.0), 2, 0}));  // now the most recent
  cache.insert(TileKey{1, scaleBits(1.0), 5, 0}, solid(QSize(512, 512)));
  EXPECT_TRUE(cache.find(TileKey{1, scaleBits(1.0), 2, 0}));
  EXPECT_FALSE(cache.find(TileKey{1, scaleBits(1.0), 3, 0}));
  // Another scale is another tile.
  EXPECT_FALSE(cache.find(TileKey{1, scaleBits(2.0), 2, 0}));
  cache.removeSource(1);
  EXPECT_EQ(cache.count(), 0);
  EXPECT_EQ(cache.bytes(), 0);
}

TEST(TileRenderer, TilesCoverTheFrameCutAtItsEdge) {
  TileRenderer r(7, [](const QRect& region, double, Cancel&) { return solid(region.size()); }, 1.0, QSize(1100, 600));
  EXPECT_EQ(r.columns(), 3);
  EXPECT_EQ(r.rows(), 2);
  EXPECT_EQ(r.tileRect(2, 1), QRect(1024, 512, 76, 88));
  EXPECT_EQ(r.tileRect(0, 0), QRect(0, 0, 512, 512));
}

TEST(TileRenderer, DeliversVisibleTilesFirstOnTheMainThread) {
  TileCache::shared().clear();
  std::atomic<int> calls{0};
  TileRenderer r(
      101,
      [&](const QRect& region, double, Cancel&) {
        ++calls;
        return solid(region.size());
      },
      2.0, QSize(4096, 4096));
  QSignalSpy ready(&r, &TileRenderer::tileReady);
  r.request(QRect(600, 600, 400, 400), 0);  // inside tile (1, 1) only
  ASSERT_TRUE(waitFor([&] { return r.pending() == 0; }));
  ASSERT_EQ(ready.size(), 1);
  EXPECT_EQ(ready[0][0].toInt(), 1);
  EXPECT_EQ(ready[0][1].toInt(), 1);
  EXPECT_TRUE(r.hasAll(QRect(600, 600, 400, 400)));
  // A second request for the same place renders nothing again.
  r.request(QRect(600, 600, 400, 400), 0);
  EXPECT_EQ(r.pending(), 0);
  EXPECT_EQ(calls.load(), 1);
  // With a margin the neighbours come too.
  r.request(QRect(600, 600, 400, 400), 256);
  ASSERT_TRUE(waitFor([&] { return r.pending() == 0; }));
  EXPECT_EQ(calls.load(), 9);
}

TEST(TileRenderer, StoppedRendererDeliversNothingLate) {
  TileCache::shared().clear();
  QSemaphore started, release;
  std::atomic<int> finished{0};
  // Each worker's task holds a copy of the render function: when the copies
  // are gone, so are the tasks, and what they posted is in the queue.
  auto copies = std::make_shared<int>(0);
  auto blocking = [&, copies](const QRect& region, double, Cancel&) {
    started.release();
    release.acquire();
    ++finished;
    return solid(region.size());
  };
  auto r = std::make_unique<TileRenderer>(202, blocking, 1.0, QSize(512, 512));
  QSignalSpy ready(r.get(), &TileRenderer::tileReady);
  long idle = copies.use_count();
  r->request(QRect(0, 0, 512, 512), 0);
  ASSERT_TRUE(started.tryAcquire(1, 5000));
  r->stop();
  release.release();
  ASSERT_TRUE(waitFor([&] { return finished.load() == 1 && copies.use_count() <= idle; }));
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(ready.size(), 0);
  EXPECT_FALSE(r->tile(0, 0));
  // A stopped renderer takes no new work.
  r->request(QRect(0, 0, 512, 512), 0);
  EXPECT_EQ(r->pending(), 0);

  // Destroyed while its tile is being drawn: the late tile goes nowhere.
  auto r2 = std::make_unique<TileRenderer>(203, blocking, 1.0, QSize(512, 512));
  idle = copies.use_count();
  r2->request(QRect(0, 0, 512, 512), 0);
  ASSERT_TRUE(started.tryAcquire(1, 5000));
  r2.reset();
  release.release();
  ASSERT_TRUE(waitFor([&] { return finished.load() == 2 && copies.use_count() <= idle - 1; }));
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(TileCache::shared().find(TileKey{203, scaleBits(1.0), 0, 0}));
}

TEST(TileRenderer, RendersTheDisplayList) {
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::writeDrawnPdf(dir.file("a.pdf"), {QSizeF(595, 842)}));
  auto page = Document::open(dir.file("a.pdf"))->loadPage(0);
  auto content = page->content();
  TileRenderer r(content->id(), listRenderer(content), 3.0, content->frameSize(3.0));
  r.request(QRect(0, 0, 768, 1024));
  ASSERT_TRUE(waitFor([&] { return r.pending() == 0; }));
  const QImage* t = r.tile(0, 0);
  ASSERT_TRUE(t);
  EXPECT_LT(qGray(t->pixel(60, 60)), 60);  // the square, 30..90 pixels
  EXPECT_GT(qGray(t->pixel(10, 10)), 230);
}

TEST(TileRenderer, MarginWaitsForTheVisibleTiles) {
  TileCache::shared().clear();
  QSemaphore release;
  std::atomic<int> started{0};
  QList<QRect> order;
  QMutex orderLock;
  TileRenderer r(
      104,
      [&](const QRect& region, double, Cancel&) {
        {
          QMutexLocker l(&orderLock);
          order.append(region);
        }
        ++started;
        if (region.topLeft() == QPoint(512, 512)) release.acquire();
        return solid(region.size());
      },
      2.0, QSize(4096, 4096));
  r.request(QRect(600, 600, 400, 400), 256);  // tile (1, 1) and its 8 neighbours
  // Tiles are started on this thread: while the visible one is drawn, none
  // of the margin is handed to a worker.
  ASSERT_TRUE(waitFor([&] { return started.load() >= 1; }));
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(r.pending(), 1);
  EXPECT_EQ(started.load(), 1);  // only the visible one while it is drawn
  release.release();
  ASSERT_TRUE(waitFor([&] { return r.pending() == 0; }));
  EXPECT_EQ(started.load(), 9);
  EXPECT_EQ(order.first().topLeft(), QPoint(512, 512));
}

// A visible tile drawn in quarters on several workers is the tile drawn in
// one go, also where the frame's edge cuts it.
TEST(TileRenderer, VisibleTilesInQuartersAreTheWholeTile) {
  TileCache::shared().clear();
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::writeDrawnPdf(dir.file("a.pdf"), {QSizeF(595, 842)}));
  auto content = Document::open(dir.file("a.pdf"))->loadPage(0)->content();
  const double scale = 2.0;  // a frame of 1190 x 1684: the last column and row are cut
  TileRenderer r(content->id(), listRenderer(content), scale, content->frameSize(scale));
  r.setSplitsVisibleTiles(true);
  r.request(QRect(QPoint(0, 0), content->frameSize(scale)), 0);
  ASSERT_TRUE(waitFor([&] { return r.pending() == 0; }));
  for (int row = 0; row < r.rows(); ++row) {
    for (int col = 0; col < r.columns(); ++col) {
      const QImage* t = r.tile(col, row);
      ASSERT_TRUE(t) << col << "," << row;
      const Render whole = content->render(r.tileRect(col, row), scale);
      ASSERT_TRUE(whole.ok());
      EXPECT_EQ(*t, whole.image) << col << "," << row;
    }
  }
}
