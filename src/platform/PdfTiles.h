#pragma once
// Page tiles: 512 x 512 pixel pieces of the page frame at one fixed scale,
// rendered on a small pool of worker threads and delivered on the main
// thread, with a byte-bounded cache shared by every tiled view.

#include <QHash>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QSet>
#include <functional>
#include <list>
#include <memory>

#include "PdfDocument.h"

namespace pdf {

inline constexpr int kTileSize = 512;

struct TileKey {
  quint64 source = 0;  // the page content's id
  quint64 scaleBits = 0;
  int col = 0;
  int row = 0;
  bool operator==(const TileKey& o) const {
    return source == o.source && scaleBits == o.scaleBits && col == o.col && row == o.row;
  }
};
size_t qHash(const TileKey& k, size_t seed = 0);
quint64 scaleBits(double scale);

// Least recently used tiles beyond the byte bound are dropped. Main thread.
class TileCache {
 public:
  explicit TileCache(qint64 maxBytes);
  static TileCache& shared();

  const QImage* find(const TileKey& key);
  void insert(const TileKey& key, const QImage& image);
  void removeSource(quint64 source);
  void clear();
  qint64 bytes() const { return bytes_; }
  qint64 maxBytes() const { return max_; }
  void setMaxBytes(qint64 maxBytes);
  int count() const { return int(index_.size()); }

 private:
  struct Entry {
    TileKey key;
    QImage image;
  };
  void trim();
  qint64 max_;
  qint64 bytes_ = 0;
  std::list<Entry> order_;  // front: most recently used
  QHash<TileKey, std::list<Entry>::iterator> index_;
};

// What draws a region of the frame at a scale; called on a worker thread.
using RenderFn = std::function<QImage(const QRect& region, double scale, Cancel& cancel)>;
// The display list of a page as a render function.
RenderFn listRenderer(std::shared_ptr<const PageContent> content);

// Renders the whole frame at a scale in bands on the worker pool and waits
// for them; a null image when a band fails.
QImage renderFrame(const RenderFn& render, QSize frameSize, double scale);
// Puts the tiles of a whole-frame picture at `scale` into the shared cache,
// so a tiled view at that scale needs no rendering.
void seedTiles(quint64 source, double scale, const QImage& frame);

// The tiles of one frame at one scale. Lives on the main thread; once stopped
// (or destroyed) it renders nothing more and drops tiles that arrive late.
class TileRenderer : public QObject {
  Q_OBJECT
 public:
  TileRenderer(quint64 source, RenderFn render, double scale, QSize frameSize, QObject* parent = nullptr);
  ~TileRenderer() override;

  double scale() const { return scale_; }
  QSize frameSize() const { return frameSize_; }
  int columns() const;
  int rows() const;
  QRect tileRect(int col, int row) const;  // in frame pixels, cut at the frame's edge
  TileKey key(int col, int row) const;

  // Wants the tiles under `visible` (frame pixels) and a margin around it:
  // visible ones first, nearest the centre first, the margin once they are
  // there; queued tiles no longer wanted are dropped.
  void request(const QRect& visible, int margin = kTileSize / 2);
  // A tile already rendered, or null.
  const QImage* tile(int col, int row) const;
  // Whether every tile under `rect` is there.
  bool hasAll(const QRect& rect) const;

  // Whether a visible tile is drawn in quarters on several workers at once
  // (its pixels are the same): the last visible tile is then not left to one
  // worker while the others are idle. Off unless set.
  void setSplitsVisibleTiles(bool on) { splitsVisible_ = on; }
  // Told the visible tiles a request is about to start, before any of them.
  void setAnnounce(std::function<void(const QList<QRect>&, double)> announce) { announce_ = std::move(announce); }

  void stop();
  bool isStopped() const { return stopped_; }
  int pending() const { return int(jobs_.size()); }

  // The worker pool's size.
  static int workerCount();

 signals:
  void tileReady(int col, int row);
  // Every requested tile has arrived.
  void idle();

 private:
  struct Job;
  struct Link;
  void deliver(int col, int row, const QImage& image, bool ok);
  QList<QPoint> tilesIn(const QRect& rect) const;
  void start(const QPoint& tile, int priority, bool visible);
  void startMarginWhenVisibleDone();

  quint64 source_;
  RenderFn render_;
  double scale_;
  QSize frameSize_;
  bool stopped_ = false;
  bool splitsVisible_ = false;
  std::function<void(const QList<QRect>&, double)> announce_;
  std::shared_ptr<Link> link_;
  QHash<QPoint, std::shared_ptr<Job>> jobs_;
  QList<QPoint> margin_;  // wanted around the visible ones, not yet started
};

}  // namespace pdf
