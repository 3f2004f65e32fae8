/*
 * Cuts a page frame into tiles, renders them on a thread pool and keeps the results in a cache
 * bounded by bytes. A request cancels jobs no longer wanted and starts the missing visible tiles;
 * the margin follows once those are done. Workers touch neither the renderer nor the cache: they
 * post a finished image to the application object, and deliver then stores it and emits the
 * signals on the main thread. That is why the cache and the job table have no locks. renderFrame
 * instead blocks its caller until the whole frame is drawn.
 */
#include "PdfTiles.h"

#include <QCoreApplication>
#include <QThread>
#include <QSemaphore>
#include <QThreadPool>
#include <QtMath>
#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace pdf {

size_t qHash(const TileKey& k, size_t seed) {
  return ::qHashMulti(seed, k.source, k.scaleBits, k.col, k.row);
}

// The exact bit pattern serves as the key, so 1.5 becomes 0x3FF8000000000000 and a scale differing
// in the last bit has its own tiles.
quint64 scaleBits(double scale) {
  quint64 bits;
  std::memcpy(&bits, &scale, sizeof bits);
  return bits;
}

// ---- TileCache ----

TileCache::TileCache(qint64 maxBytes) : max_(maxBytes) {}

TileCache& TileCache::shared() {
  // 160 MiB; a full tile at four bytes per pixel is 512 * 512 * 4 = 1 MiB, so about 160 of them
  // fit.
  static TileCache cache(160LL * 1024 * 1024);
  return cache;
}

// A hit counts as a use and moves the entry to the front. Splicing relinks the node, so the
// iterators kept in index_ stay valid. The returned pointer lasts until the entry is replaced,
// trimmed or removed.
const QImage* TileCache::find(const TileKey& key) {
  auto it = index_.find(key);
  if (it == index_.end()) return nullptr;
  order_.splice(order_.begin(), order_, it.value());
  return &it.value()->image;
}

void TileCache::insert(const TileKey& key, const QImage& image) {
  auto it = index_.find(key);
  // An existing entry is taken out first, with its bytes, so that a key is never counted twice.
  if (it != index_.end()) {
    bytes_ -= it.value()->image.sizeInBytes();
    order_.erase(it.value());
    index_.erase(it);
  }
  order_.push_front({key, image});
  index_.insert(key, order_.begin());
  bytes_ += image.sizeInBytes();
  trim();
}

void TileCache::removeSource(quint64 source) {
  for (auto it = order_.begin(); it != order_.end();) {
    if (it->key.source == source) {
      bytes_ -= it->image.sizeInBytes();
      // The key is read from the list entry, so the index must let go of it before the entry is
      // erased.
      index_.remove(it->key);
      it = order_.erase(it);
    } else {
      ++it;
    }
  }
}

void TileCache::clear() {
  order_.clear();
  index_.clear();
  bytes_ = 0;
}

void TileCache::setMaxBytes(qint64 maxBytes) {
  max_ = maxBytes;
  trim();
}

void TileCache::trim() {
  // The newest entry always stays, even when it alone is above the bound.
  while (bytes_ > max_ && order_.size() > 1) {
    auto last = std::prev(order_.end());
    bytes_ -= last->image.sizeInBytes();
    index_.remove(last->key);
    order_.erase(last);
  }
}

// Each copy of the function shares ownership of the content, so a queued job can still render
// after the page was released elsewhere. A failed render becomes a null image, which the callers
// below take as failure.
RenderFn listRenderer(std::shared_ptr<const PageContent> content) {
  return [content](const QRect& region, double scale, Cancel& cancel) {
    Render r = content->render(region, scale, &cancel);
    return r.ok() ? r.image : QImage();
  };
}

// ---- TileRenderer ----

namespace {

// Set when pool() first runs, so that drainPool does not create a pool just to empty it.
QThreadPool* thePool = nullptr;

// Workers post their tiles to the application object: before it goes, the
// queued tiles are dropped and the running ones finish.
void drainPool() {
  if (!thePool) return;
  thePool->clear();
  thePool->waitForDone();
}

QThreadPool& pool() {
  static QThreadPool* p = [] {
    auto* tp = new QThreadPool;
    // One core is left for the main thread, within 2 to 8 workers: 2 cores give 2, 4 give 3 and 16
    // give 8.
    tp->setMaxThreadCount(qBound(2, QThread::idealThreadCount() - 1, 8));
    tp->setExpiryTimeout(30000);
    thePool = tp;
    if (QCoreApplication::instance()) qAddPostRoutine(drainPool);
    return tp;
  }();
  return *p;
}

}  // namespace

// Must not run on a pool thread: it would block a worker while waiting for bands that need one.
QImage renderFrame(const RenderFn& render, QSize frameSize, double scale) {
  if (frameSize.isEmpty()) return QImage();
  QImage frame(frameSize, QImage::Format_ARGB32_Premultiplied);
  if (frame.isNull()) return QImage();
  // Up to two bands per worker, but none planned under 64 rows unless the frame itself is lower.
  // With 3 workers and 1000 rows, min(6, 15) = 6 bands of 167 rows, the last one 165.
  const int bands = qMax(1, qMin(pool().maxThreadCount() * 2, frameSize.height() / 64));
  const int bandHeight = (frameSize.height() + bands - 1) / bands;
  // Taken once before any worker starts, because a non-const bits() call may detach the image.
  uchar* const bits = frame.bits();
  const qsizetype stride = frame.bytesPerLine();
  QSemaphore done;
  std::atomic<bool> failed{false};
  int started = 0;
  for (int y = 0; y < frameSize.height(); y += bandHeight) {
    const QRect region(0, y, frameSize.width(), qMin(bandHeight, frameSize.height() - y));
    ++started;
    // The locals are captured by reference, which holds only because the acquire below waits for
    // every started band. So each path through the job must reach release().
    pool().start([&, region] {
      Cancel cancel;
      const QImage band = render(region, scale, cancel);
      // The size check also keeps the row copies below from reading past a smaller band.
      if (band.isNull() || band.size() != region.size()) {
        failed = true;
      } else {
        // Bands do not overlap, so each worker writes its own rows.
        for (int row = 0; row < region.height(); ++row)
          std::memcpy(bits + (region.y() + row) * stride, band.constScanLine(row), size_t(stride));
      }
      done.release();
    });
  }
  done.acquire(started);
  return failed ? QImage() : frame;
}

void seedTiles(quint64 source, double scale, const QImage& frame) {
  if (frame.isNull()) return;
  // Rounded up: a frame 1300 wide has 3 columns, the last 276 pixels wide. Cutting to the frame
  // matters because QImage::copy would pad a tile reaching beyond it.
  const int cols = (frame.width() + kTileSize - 1) / kTileSize;
  const int rows = (frame.height() + kTileSize - 1) / kTileSize;
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < cols; ++col)
      TileCache::shared().insert(TileKey{source, scaleBits(scale), col, row},
                                 frame.copy(QRect(col * kTileSize, row * kTileSize, kTileSize, kTileSize)
                                                .intersected(frame.rect())));
}

struct TileRenderer::Job {
  // Set on the main thread and polled by the worker; `visible` is used on the main thread only.
  Cancel cancel;
  bool visible = false;  // under the visible rectangle of its request
};

// Shared with the workers; only the main thread reads or clears `owner`.
struct TileRenderer::Link {
  // Cleared by stop(), which the destructor calls too, so a delivery still in the event queue
  // finds null instead of a destroyed renderer.
  TileRenderer* owner = nullptr;
};

int TileRenderer::workerCount() { return pool().maxThreadCount(); }

TileRenderer::TileRenderer(quint64 source, RenderFn render, double scale, QSize frameSize, QObject* parent)
    : QObject(parent),
      source_(source),
      render_(std::move(render)),
      scale_(scale),
      frameSize_(frameSize),
      link_(std::make_shared<Link>()) {
  link_->owner = this;
}

TileRenderer::~TileRenderer() { stop(); }

int TileRenderer::columns() const { return (frameSize_.width() + kTileSize - 1) / kTileSize; }
int TileRenderer::rows() const { return (frameSize_.height() + kTileSize - 1) / kTileSize; }

QRect TileRenderer::tileRect(int col, int row) const {
  return QRect(col * kTileSize, row * kTileSize, kTileSize, kTileSize).intersected(QRect(QPoint(0, 0), frameSize_));
}

TileKey TileRenderer::key(int col, int row) const { return TileKey{source_, scaleBits(scale_), col, row}; }

// Row by row. QRect's right and bottom are inclusive, so x = 500 with width 100 ends at 599 and
// gives columns 0 and 1. Cutting to the frame first keeps negative coordinates out of the
// divisions.
QList<QPoint> TileRenderer::tilesIn(const QRect& rect) const {
  QList<QPoint> out;
  const QRect r = rect.intersected(QRect(QPoint(0, 0), frameSize_));
  if (r.isEmpty()) return out;
  for (int row = r.top() / kTileSize; row <= r.bottom() / kTileSize; ++row)
    for (int col = r.left() / kTileSize; col <= r.right() / kTileSize; ++col) out.append(QPoint(col, row));
  return out;
}

// Looks in the shared cache, so a tile drawn by another renderer for the same source and scale is
// found too, and looking refreshes its place there.
const QImage* TileRenderer::tile(int col, int row) const { return TileCache::shared().find(key(col, row)); }

// True as well for a rectangle that misses the frame, as it needs no tiles.
bool TileRenderer::hasAll(const QRect& rect) const {
  for (const QPoint& t : tilesIn(rect))
    if (!tile(t.x(), t.y())) return false;
  return true;
}

void TileRenderer::request(const QRect& visible, int margin) {
  if (stopped_) return;
  QList<QPoint> inner = tilesIn(visible);
  const QPointF centre = QRectF(visible).center();
  auto dist = [&](const QPoint& t) {
    return QLineF(QRectF(tileRect(t.x(), t.y())).center(), centre).length();
  };
  std::stable_sort(inner.begin(), inner.end(), [&](const QPoint& a, const QPoint& b) { return dist(a) < dist(b); });
  QList<QPoint> wanted = inner;
  const QSet<QPoint> innerSet(inner.begin(), inner.end());
  QList<QPoint> outer;
  for (const QPoint& t : tilesIn(visible.adjusted(-margin, -margin, margin, margin)))
    if (!innerSet.contains(t)) outer.append(t);
  std::stable_sort(outer.begin(), outer.end(), [&](const QPoint& a, const QPoint& b) { return dist(a) < dist(b); });
  wanted += outer;
  const QSet<QPoint> wantedSet(wanted.begin(), wanted.end());

  // Drop what scrolled away; a tile already being drawn stops at once.
  for (auto it = jobs_.begin(); it != jobs_.end();) {
    if (!wantedSet.contains(it.key())) {
      // Cancelling matters besides erasing: the worker holds its own reference to the job and
      // learns of it only through this flag.
      it.value()->cancel.cancel();
      it = jobs_.erase(it);
    } else {
      ++it;
    }
  }

  // The margin waits until the visible tiles are there: started with them it
  // would take workers and cores from them.
  margin_.clear();
  for (const QPoint& t : outer)
    if (!jobs_.contains(t) && !tile(t.x(), t.y())) margin_.append(t);
  if (announce_) {
    // Uses the same test as the loop that starts the tiles, so just those tiles are announced.
    QList<QRect> fresh;
    for (const QPoint& t : inner)
      if (!jobs_.contains(t) && !tile(t.x(), t.y())) fresh.append(tileRect(t.x(), t.y()));
    if (!fresh.isEmpty()) announce_(fresh, scale_);
  }
  // The pool runs higher numbers first: six visible tiles get 5 down to 0, nearest the centre
  // first.
  int priority = int(inner.size());
  for (const QPoint& t : inner) {
    --priority;
    // A margin tile that scrolled into view keeps its running job; the flag only makes the new
    // margin wait for it.
    if (auto it = jobs_.find(t); it != jobs_.end())
      it.value()->visible = true;
    else if (!tile(t.x(), t.y()))
      start(t, priority, true);
  }
  startMarginWhenVisibleDone();
  // Emitted from inside the call when nothing needs drawing, so a directly connected slot runs
  // before request returns.
  if (jobs_.isEmpty()) emit idle();
}

void TileRenderer::startMarginWhenVisibleDone() {
  for (const auto& job : jobs_)
    if (job->visible) return;
  // The list is emptied as it is taken, so later deliveries do not start the same margin again.
  const QList<QPoint> margin = std::exchange(margin_, {});
  int priority = int(margin.size());
  for (const QPoint& t : margin) {
    --priority;
    if (!jobs_.contains(t) && !tile(t.x(), t.y())) start(t, priority, false);
  }
}

void TileRenderer::start(const QPoint& t, int priority, bool visible) {
  auto job = std::make_shared<Job>();
  job->visible = visible;
  jobs_.insert(t, job);
  const QRect region = tileRect(t.x(), t.y());
  // Everything the worker needs is copied into locals, since the renderer may be destroyed while
  // the job runs.
  std::shared_ptr<Link> link = link_;
  RenderFn render = render_;
  const double scale = scale_;
  const int col = t.x(), row = t.y();
  QCoreApplication* app = QCoreApplication::instance();
  auto post = [job, link, col, row, app](const QImage& image, bool ok) {
    if (job->cancel.isCancelled() || !app) return;
    // Queued to the application object, not the renderer, whose lifetime the worker cannot know.
    QMetaObject::invokeMethod(
        app,
        [job, link, col, row, image, ok] {
          // Late tiles of a stopped or discarded renderer go nowhere.
          if (!link->owner || job->cancel.isCancelled()) return;
          link->owner->deliver(col, row, image, ok);
        },
        Qt::QueuedConnection);
  };

  // A visible tile in quarters, each drawn into its own part of the tile.
  const int half = kTileSize / 2;
  // Both sides must exceed 256, so that no quarter is empty. A 276 x 388 edge tile splits into 256
  // x 256, 20 x 256, 256 x 132 and 20 x 132. If the image cannot be allocated, the tile is drawn
  // whole further down.
  if (visible && splitsVisible_ && region.width() > half && region.height() > half) {
    struct Assembly {
      QImage image;
      uchar* bits = nullptr;
      qsizetype stride = 0;
      // Must equal the number of parts queued below.
      std::atomic<int> remaining{4};
      std::atomic<bool> failed{false};
    };
    auto whole = std::make_shared<Assembly>();
    whole->image = QImage(region.size(), QImage::Format_ARGB32_Premultiplied);
    if (!whole->image.isNull()) {
      // Taken here, on the main thread: the workers write through it only.
      whole->bits = whole->image.bits();
      whole->stride = whole->image.bytesPerLine();
      for (const QRect& part : {QRect(0, 0, half, half), QRect(half, 0, region.width() - half, half),
                                QRect(0, half, half, region.height() - half),
                                QRect(half, half, region.width() - half, region.height() - half)}) {
        pool().start(
            [job, render, region, part, scale, whole, post] {
              if (job->cancel.isCancelled()) return;
              QImage image = render(part.translated(region.topLeft()), scale, job->cancel);
              // The count then never reaches zero and nothing is posted, which is fine for a job
              // already taken out of jobs_.
              if (job->cancel.isCancelled()) return;
              // The copy below counts four bytes per pixel, so other formats are converted first.
              if (!image.isNull() && image.format() != QImage::Format_ARGB32_Premultiplied)
                image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
              if (image.size() != part.size()) {
                whole->failed = true;
              } else {
                for (int y = 0; y < part.height(); ++y)
                  std::memcpy(whole->bits + (part.y() + y) * whole->stride + part.x() * 4, image.constScanLine(y),
                              size_t(part.width()) * 4);
              }
              // The decrement is atomic, so exactly one worker, the last to finish, sees zero and
              // posts the tile.
              if (--whole->remaining == 0) post(whole->failed ? QImage() : whole->image, !whole->failed);
            },
            priority);
      }
      return;
    }
  }
  pool().start(
      [job, render, region, scale, post, visible] {
        if (job->cancel.isCancelled()) return;
        // Exists only while a margin tile is rendered and posted; visible tiles run without it.
        std::optional<AheadOfNeed> ahead;
        if (!visible) ahead.emplace();
        QImage image = render(region, scale, job->cancel);
        post(image, !image.isNull());
      },
      priority);
}

void TileRenderer::deliver(int col, int row, const QImage& image, bool ok) {
  // Removed before the checks below, which read jobs_ to see what is still running. A failed tile
  // leaves no job and no cache entry, so the next request tries it again.
  jobs_.remove(QPoint(col, row));
  if (ok) {
    TileCache::shared().insert(key(col, row), image);
    emit tileReady(col, row);
  }
  // A slot connected to tileReady may have called stop().
  if (stopped_) return;
  startMarginWhenVisibleDone();
  if (jobs_.isEmpty()) emit idle();
}

// Does not wait for running workers: they keep their own references, and their results are
// discarded on arrival. No idle signal follows.
void TileRenderer::stop() {
  if (stopped_) return;
  stopped_ = true;
  link_->owner = nullptr;
  for (auto& job : jobs_) job->cancel.cancel();
  jobs_.clear();
  margin_.clear();
}

}  // namespace pdf
