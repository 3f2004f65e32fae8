#include "PdfDocument.h"

#include <QFile>
#include <QtMath>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <array>
#include <list>
#include <set>
#include <condition_variable>
#include <unordered_map>
#include <unordered_set>

#include "detail/PdfEngine.h"
#include "detail/PdfListCut.h"
#include "detail/PdfStrokeMerge.h"

namespace pdf {

using engine::caught;

// ---- Cancel ----

// Each render has a cookie of its own (MuPDF counts a render's errors in
// it, and the parts of one tile are drawn at once); cancelling aborts them
// all.
struct Cancel::Impl {
  std::mutex mutex;
  std::vector<fz_cookie*> cookies;
  std::atomic<bool> cancelled{false};
};

struct CancelAccess {
  static void attach(Cancel* c, fz_cookie* cookie) {
    if (!c) return;
    std::lock_guard<std::mutex> lock(c->d->mutex);
    c->d->cookies.push_back(cookie);
    if (c->d->cancelled) reinterpret_cast<volatile int&>(cookie->abort) = 1;
  }
  static void detach(Cancel* c, fz_cookie* cookie) {
    if (!c) return;
    std::lock_guard<std::mutex> lock(c->d->mutex);
    std::erase(c->d->cookies, cookie);
  }
};

Cancel::Cancel() : d(std::make_unique<Impl>()) {}
Cancel::~Cancel() = default;
void Cancel::cancel() {
  std::lock_guard<std::mutex> lock(d->mutex);
  d->cancelled = true;
  for (fz_cookie* c : d->cookies) reinterpret_cast<volatile int&>(c->abort) = 1;
}
bool Cancel::isCancelled() const { return d->cancelled; }

namespace {

std::atomic<quint64> nextContentId{1};

thread_local bool aheadOfNeed = false;

// The squares, in frame pixels, whose pieces of the list regions are drawn
// from: the tiles.
constexpr int kPieceGrid = 512;

fz_matrix toFz(const double m[6]) {
  return fz_make_matrix(float(m[0]), float(m[1]), float(m[2]), float(m[3]), float(m[4]), float(m[5]));
}

// PDF user space to frame pixels of `region` at `scale`: scale and flip only.
fz_matrix userToRegion(const QRectF& mediaBox, double scale, const QRect& region) {
  return fz_make_matrix(float(scale), 0, 0, float(-scale), float(-region.x()),
                        float(mediaBox.height() * scale - region.y()));
}

QRectF toRect(const fz_rect& r) {
  return QRectF(QPointF(qMin(r.x0, r.x1), qMin(r.y0, r.y1)), QPointF(qMax(r.x0, r.x1), qMax(r.y0, r.y1)));
}

// Frame pixels up to this far from the origin are device pixels too, as when
// MuPDF draws a whole page; beyond it MuPDF's coverage grid would overflow,
// and a region's own corner is the origin instead.
constexpr int kFrameDeviceLimit = 1 << 16;

// Draws `drawn` (frame pixels) into a fresh white image with `run` (a
// device, a matrix from the source to the device, a cookie) and keeps the
// part `kept` of it; `toFrame` takes the source to frame pixels. `errors`
// gets the count of what MuPDF swallowed on the way.
template <typename RunFn>
Render draw(const QRect& drawn, const QRect& kept, fz_matrix toFrame, Cancel* cancel, int* errors, RunFn run) {
  Render out;
  if (kept.isEmpty() || !drawn.contains(kept)) {
    out.error = QStringLiteral("empty region");
    return out;
  }
  fz_context* ctx = engine::context();
  if (!ctx) {
    out.error = QStringLiteral("no MuPDF context");
    return out;
  }
  // Drawn without alpha (MuPDF paints opaque spans faster), then turned into
  // the format the screen paints fastest.
  QImage image(drawn.size(), QImage::Format_RGB888);
  if (image.isNull()) {
    out.error = QStringLiteral("out of memory for the image");
    return out;
  }
  image.fill(Qt::white);
  // The device's pixels are the frame's where they can be: MuPDF places
  // pattern cells by truncating toward zero, so a cell left of or above the
  // device origin would sit a pixel off from where the page puts it.
  const bool frameIsDevice = std::max({std::abs(drawn.left()), std::abs(drawn.top()), std::abs(drawn.right()),
                                       std::abs(drawn.bottom())}) < kFrameDeviceLimit;
  const QPoint origin = frameIsDevice ? drawn.topLeft() : QPoint(0, 0);
  const fz_matrix ctm =
      frameIsDevice ? toFrame : fz_concat(toFrame, fz_translate(float(-drawn.x()), float(-drawn.y())));
  fz_cookie cookie{};
  CancelAccess::attach(cancel, &cookie);
  fz_cookie* volatile cookiePtr = &cookie;
  fz_pixmap* volatile pix = nullptr;
  fz_device* volatile dev = nullptr;
  volatile bool failed = false;
  QString message;
  fz_try(ctx) {
    pix = fz_new_pixmap_with_data(ctx, fz_device_rgb(ctx), drawn.width(), drawn.height(), nullptr, 0,
                                  int(image.bytesPerLine()), image.bits());
    pix->x = origin.x();
    pix->y = origin.y();
    dev = fz_new_draw_device(ctx, fz_identity, pix);
    run(ctx, dev, ctm,
        fz_make_rect(float(origin.x()), float(origin.y()), float(origin.x() + drawn.width()),
                     float(origin.y() + drawn.height())),
        cookiePtr);
    fz_close_device(ctx, dev);
  }
  fz_always(ctx) {
    fz_drop_device(ctx, dev);
    fz_drop_pixmap(ctx, pix);
  }
  fz_catch(ctx) {
    failed = true;
    message = caught(ctx);
  }
  CancelAccess::detach(cancel, &cookie);
  if (errors) *errors = cookie.errors;
  if (cancel && cancel->isCancelled()) {
    out.cancelled = true;
    return out;
  }
  if (failed) {
    out.error = message;
    return out;
  }
  const QPoint at = kept.topLeft() - drawn.topLeft();
  const QImage part(image.constBits() + at.y() * image.bytesPerLine() + at.x() * 3, kept.width(), kept.height(),
                    image.bytesPerLine(), QImage::Format_RGB888);
  out.image = part.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return out;
}

// Runs a list into a device through one of our own: the stroke merge, or
// MuPDF's devices as they are with pattern ids of the run's own.
void runList(fz_context* ctx, fz_display_list* list, bool merge, fz_device* dev, fz_matrix m, fz_rect scissor,
             fz_cookie* c) {
  fz_device* volatile front = nullptr;
  fz_try(ctx) {
    front = merge ? engine::newStrokeMergeDevice(ctx, dev) : engine::newFreshPatternDevice(ctx, dev);
    fz_run_display_list(ctx, list, front, m, scissor, c);
    fz_close_device(ctx, front);
  }
  fz_always(ctx) { fz_drop_device(ctx, front); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

}  // namespace

// ---- PageContent ----

// Replaying a list visits every node, even the ones outside the region, and
// MuPDF takes its global allocation lock and writes a reference count into
// the shared list for each path node it passes. A tile at a high zoom shows a
// few hundred of the page's nodes but would pass all of them, and tiles
// replayed at once on several workers then queue on that lock. So a region is
// drawn from a piece of the list that holds just the nodes touching it
// (MuPDF's own culling, replaying a larger list into a list device), cut from
// a cell: a kept list of the nodes touching a part of the page, itself cut
// from a coarser cell or the whole list. The nodes a region draws, and so its
// pixels, are the same as from the whole list.
struct PageContent::List {
  fz_display_list* list = nullptr;
  // The list-space rectangle the cells divide: at level (lx, ly) it is cut
  // into 2^lx columns and 2^ly rows, and cell (i, j) spans two of them each
  // way (so any region no larger than one column and row fits in a cell).
  fz_rect grid = fz_empty_rect;
  static constexpr int kMaxLevel = 5;

  struct Cell {
    int lx = 0, ly = 0, i = 0, j = 0;
    fz_rect area = fz_empty_rect;  // what it holds the nodes of
    fz_display_list* list = nullptr;  // null when it could not be built
    bool done = false;                // under `mutex`
    // The coarser cell it is cut from; none: the whole list.
    bool hasParent = false;
    int plx = 0, ply = 0, pi = 0, pj = 0;
    ~Cell() {
      if (list) fz_drop_display_list(engine::context(), list);
    }
  };
  using PieceKey = std::array<float, 4>;
  struct PieceHash {
    size_t operator()(const PieceKey& k) const { return qHashBits(k.data(), sizeof(float) * k.size()); }
  };
  std::mutex mutex;
  std::condition_variable cutDone;
  // The whole list itself fails in a replay: what fails in a piece is the
  // list's own, drawn as it is.
  std::atomic<bool> replayFails{false};
  // The sources being cut from, under `mutex`. The whole list counts as two:
  // a zoom's cells need not wait for the coarse ones of the view before it.
  std::unordered_set<quint32> cutting;
  std::unordered_map<quint32, std::unique_ptr<Cell>> cells;
  // Cells and pieces asked for and not yet cut, by the key of what they are
  // cut from (0 and 1: the whole list, for the coarse and the finer ones).
  std::unordered_map<quint32, std::vector<Cell*>> waiting;

  // The pieces last cut, newest first: the parts of one tile share one.
  static constexpr size_t kPiecesKept = 64;
  std::list<std::pair<PieceKey, std::shared_ptr<Cell>>> pieces;
  std::unordered_map<PieceKey, decltype(pieces)::iterator, PieceHash> pieceIndex;

  // A large image drawn in parts (the tiles of a zoom level) is decoded by
  // MuPDF once per part, each time from the top of a JPEG to the part's last
  // row. Decoded whole once at a level, it stays in MuPDF's store and every
  // part at that level is cut from it; MuPDF still picks the subsampling.
  struct BigImage {
    fz_image* image = nullptr;
    fz_matrix ctm = fz_identity;  // in list space
  };
  static constexpr qint64 kBigImagePixels = 4 << 20;
  static constexpr qint64 kWholeImageBytes = 192ll << 20;  // within the store's default 256 MB
  std::once_flag imagesFound;
  std::vector<BigImage> bigImages;
  std::mutex imageMutex;
  std::condition_variable imageDone;
  std::set<std::pair<size_t, int>> decodedWhole, decodingWhole;  // (image, subsampling), under imageMutex

  void findBigImages(fz_context* ctx) {
    struct Finder {
      fz_device super;
      std::vector<BigImage>* out;
    };
    Finder* volatile dev = nullptr;
    fz_try(ctx) {
      dev = fz_new_derived_device(ctx, Finder);
      dev->out = &bigImages;
      dev->super.fill_image = [](fz_context* c, fz_device* d, fz_image* img, fz_matrix m, float, fz_color_params) {
        if (qint64(img->w) * img->h >= kBigImagePixels)
          reinterpret_cast<Finder*>(d)->out->push_back(BigImage{fz_keep_image(c, img), m});
      };
      fz_run_display_list(ctx, list, &dev->super, fz_identity, fz_infinite_rect, nullptr);
      fz_close_device(ctx, &dev->super);
    }
    fz_always(ctx) { fz_drop_device(ctx, &dev->super); }
    fz_catch(ctx) {}  // the parts then decode as MuPDF does by itself
  }

  // Before a part at `toFrame` is drawn: each large image it may show, once
  // per subsampling level, decoded whole when that fits the budget. Another
  // worker wanting the same level waits for it rather than decoding parts.
  void decodeBigImagesWhole(fz_context* ctx, fz_matrix toFrame) {
    std::call_once(imagesFound, [&] { findBigImages(ctx); });
    for (size_t k = 0; k < bigImages.size(); ++k) {
      fz_image* img = bigImages[k].image;
      fz_matrix m = fz_concat(bigImages[k].ctm, toFrame);
      const float dw = std::hypot(m.a, m.b), dh = std::hypot(m.c, m.d);
      int l2 = 0;  // as MuPDF chooses it
      while (l2 < 6 && (img->w >> (l2 + 1)) >= dw + 2 && (img->h >> (l2 + 1)) >= dh + 2) ++l2;
      const qint64 bytes = qint64(img->w >> l2) * qint64(img->h >> l2) * std::max<int>(1, img->n);
      if (bytes > kWholeImageBytes) continue;
      const auto key = std::make_pair(k, l2);
      {
        std::unique_lock lock(imageMutex);
        if (decodedWhole.count(key)) continue;
        if (decodingWhole.count(key)) {
          imageDone.wait(lock, [&] { return decodedWhole.count(key) > 0; });
          continue;
        }
        decodingWhole.insert(key);
      }
      // Room in the store first: otherwise the decode is allocated next to
      // what it is about to push out (an earlier level, or this image from a
      // page closed before), and both count towards the peak.
      int phase = 0;
      fz_store_scavenge_external(ctx, size_t(bytes), &phase);
      fz_pixmap* volatile whole = nullptr;
      fz_try(ctx) {
        int w = 0, h = 0;
        whole = fz_get_pixmap_from_image(ctx, img, nullptr, &m, &w, &h);
      }
      fz_always(ctx) { fz_drop_pixmap(ctx, whole); }
      fz_catch(ctx) {}  // the parts decode as before
      std::lock_guard lock(imageMutex);
      decodingWhole.erase(key);
      decodedWhole.insert(key);
      imageDone.notify_all();
    }
  }

  ~List() {
    for (BigImage& b : bigImages) fz_drop_image(engine::context(), b.image);
    pieceIndex.clear();
    pieces.clear();
    cells.clear();
    if (list) fz_drop_display_list(engine::context(), list);
  }

  static quint32 key(int lx, int ly, int i, int j) {
    return quint32(lx) << 28 | quint32(ly) << 24 | quint32(i) << 12 | quint32(j);
  }

  fz_rect cellRect(int lx, int ly, int i, int j) const {
    const float sx = (grid.x1 - grid.x0) / float(1 << lx), sy = (grid.y1 - grid.y0) / float(1 << ly);
    // A little slack, so rounding never leaves out a node at the edge.
    const float px = sx / 32, py = sy / 32;
    return fz_make_rect(grid.x0 + float(i) * sx - px, grid.y0 + float(j) * sy - py,
                        grid.x0 + float(i + 2) * sx + px, grid.y0 + float(j + 2) * sy + py);
  }

  // Where a new cell is cut from (under `mutex`). A cell spanning columns
  // [i, i + 2) lies inside the coarser cell floor(i / 2), and for an even i
  // also inside i / 2 - 1: of those, one already made is taken, so the tiles
  // around one place share one pass over the whole page. Cells of the
  // coarsest levels come from the whole list.
  void chooseParent(Cell& c) {
    if (std::min(c.lx, c.ly) < 3) return;
    c.hasParent = true;
    c.plx = c.lx - 1;
    c.ply = c.ly - 1;
    c.pi = c.i / 2;
    c.pj = c.j / 2;
    for (int pi : {c.i / 2, c.i % 2 == 0 && c.i > 0 ? c.i / 2 - 1 : -1})
      for (int pj : {c.j / 2, c.j % 2 == 0 && c.j > 0 ? c.j / 2 - 1 : -1})
        if (pi >= 0 && pj >= 0 && cells.count(key(c.plx, c.ply, pi, pj))) {
          c.pi = pi;
          c.pj = pj;
          return;
        }
  }
  static int wholeListClass(const Cell& c) { return c.lx >= 2 && c.ly >= 2 ? 1 : 0; }
  // What a cell waits for: its parent, or the whole list (keys 0 and 1 are
  // no cell's).
  quint32 sourceKey(const Cell& c) const {
    return c.hasParent ? key(c.plx, c.ply, c.pi, c.pj) : quint32(wholeListClass(c));
  }

  // A cell, made when first asked for (under `mutex`): it then waits for its
  // source, and its own source is made too, so that the cells asked for
  // next to it take the same one.
  Cell* slot(int lx, int ly, int i, int j) {
    auto& s = cells[key(lx, ly, i, j)];
    if (!s) {
      s = std::make_unique<Cell>();
      s->lx = lx;
      s->ly = ly;
      s->i = i;
      s->j = j;
      s->area = cellRect(lx, ly, i, j);
      chooseParent(*s);
      waiting[sourceKey(*s)].push_back(s.get());
      if (s->hasParent) slot(s->plx, s->ply, s->pi, s->pj);
    }
    return s.get();
  }

  // The list of a cell, built on first use; any thread.
  fz_display_list* cell(int lx, int ly, int i, int j, Cell** made = nullptr) {
    if (lx == 0 && ly == 0) return list;
    Cell* c;
    {
      std::lock_guard<std::mutex> lock(mutex);
      c = slot(lx, ly, i, j);
    }
    cut(c);
    if (made && c->list) *made = c;
    return c->list ? c->list : list;
  }

  // Cuts a waiting cell from its source unless that is done already. Whoever
  // cuts from a source cuts every cell waiting for it in the same pass: the
  // tiles of one view ask for theirs at once, and one pass costs little more
  // than one cell. One pass over a list at a time: passes at once would queue
  // on the same lock as the tiles do. The others wait for it all together
  // (woken one by one, each would wait for the one before it to run).
  void cut(Cell* c) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (c->done) return;
    }
    Cell* parent = nullptr;
    fz_display_list* from = c->hasParent ? cell(c->plx, c->ply, c->pi, c->pj, &parent) : list;
    const quint32 source = sourceKey(*c);
    std::unique_lock<std::mutex> lock(mutex);
    while (!c->done) {
      if (cutting.count(source)) {
        cutDone.wait(lock);
        continue;
      }
      cutting.insert(source);
      std::vector<Cell*> batch;
      batch.swap(waiting[source]);
      lock.unlock();
      std::vector<fz_rect> areas;
      for (Cell* b : batch) areas.push_back(b->area);
      const std::vector<fz_display_list*> lists = engine::cutLists(engine::context(), from, areas);
      lock.lock();
      for (size_t k = 0; k < batch.size(); ++k) {
        batch[k]->list = lists[k];
        batch[k]->done = true;
      }
      cutting.erase(source);
      cutDone.notify_all();
    }
  }

  // The smallest cell that holds every node touching `area` (list space).
  fz_display_list* listFor(fz_rect area) {
    const float gw = grid.x1 - grid.x0, gh = grid.y1 - grid.y0;
    if (!list || !(gw > 0) || !(gh > 0) || fz_is_empty_rect(area) || fz_is_infinite_rect(area)) return list;
    auto level = [](float size, float extent) {
      int l = 0;
      while (l < kMaxLevel && size <= extent / float(1 << (l + 1))) ++l;
      return l;
    };
    const int lx = level(area.x1 - area.x0, gw), ly = level(area.y1 - area.y0, gh);
    const float fi = std::floor((area.x0 - grid.x0) / (gw / float(1 << lx)));
    const float fj = std::floor((area.y0 - grid.y0) / (gh / float(1 << ly)));
    if (!(fi >= 0 && fj >= 0 && fi < float(1 << lx) && fj < float(1 << ly))) return list;
    if (aheadOfNeed) {
      std::lock_guard<std::mutex> lock(mutex);
      auto it = cells.find(key(lx, ly, int(fi), int(fj)));
      return it != cells.end() && it->second->done && it->second->list ? it->second->list : list;
    }
    return cell(lx, ly, int(fi), int(fj));
  }

  // A list of just the nodes that touch `area` (list space), for drawing a
  // region inside it: a tile visits only its own nodes, which keeps the
  // workers off MuPDF's lock. It is cut from the cell one level coarser than
  // the finest that holds the area, or from the whole list at the coarsest
  // levels, and kept a while, so the parts of one tile share it. Null for a
  // large part of the page, which is drawn from its cell.
  std::shared_ptr<Cell> piece(fz_rect area) {
    std::shared_ptr<Cell> p = pieceEntry(area);
    if (p) cut(p.get());
    return p;
  }
  // The piece of `area`, kept or made to wait for its cut.
  std::shared_ptr<Cell> pieceEntry(fz_rect area) {
    const float gw = grid.x1 - grid.x0, gh = grid.y1 - grid.y0;
    if (!list || !(gw > 0) || !(gh > 0) || fz_is_empty_rect(area) || fz_is_infinite_rect(area)) return nullptr;
    const PieceKey pieceKey{area.x0, area.y0, area.x1, area.y1};
    // The cell is chosen by the area kept inside the grid where it can be.
    auto inside = [](float& a0, float& a1, float g0, float g1) {
      if (a1 - a0 >= g1 - g0) return;
      if (a0 < g0) {
        a1 += g0 - a0;
        a0 = g0;
      } else if (a1 > g1) {
        a0 -= a1 - g1;
        a1 = g1;
      }
    };
    fz_rect pick = area;
    inside(pick.x0, pick.x1, grid.x0, grid.x1);
    inside(pick.y0, pick.y1, grid.y0, grid.y1);
    auto level = [](float size, float extent) {
      int l = 0;
      while (l < kMaxLevel && size <= extent / float(1 << (l + 1))) ++l;
      return l;
    };
    auto p = std::make_shared<Cell>();
    p->lx = level(pick.x1 - pick.x0, gw);
    p->ly = level(pick.y1 - pick.y0, gh);
    // A large part of the page: its cell serves as well.
    if (p->lx < 2 || p->ly < 2) return nullptr;
    const float fi = std::floor((pick.x0 - grid.x0) / (gw / float(1 << p->lx)));
    const float fj = std::floor((pick.y0 - grid.y0) / (gh / float(1 << p->ly)));
    if (!(fi >= 0 && fj >= 0 && fi < float(1 << p->lx) && fj < float(1 << p->ly))) return nullptr;
    p->i = int(fi);
    p->j = int(fj);
    // A little slack, as for the cells.
    const float sx = (area.x1 - area.x0) / 32, sy = (area.y1 - area.y0) / 32;
    p->area = fz_make_rect(area.x0 - sx, area.y0 - sy, area.x1 + sx, area.y1 + sy);
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (auto it = pieceIndex.find(pieceKey); it != pieceIndex.end()) {
        pieces.splice(pieces.begin(), pieces, it->second);
        p = it->second->second;
      } else {
        chooseParent(*p);
        // For the screen, a cell not cut yet is not waited for: the piece
        // comes from the whole list, and the tiles drawn ahead of need make
        // the cell.
        if (p->hasParent && !aheadOfNeed) {
          auto it = cells.find(key(p->plx, p->ply, p->pi, p->pj));
          if (it == cells.end() || !it->second->done) p->hasParent = false;
        }
        waiting[sourceKey(*p)].push_back(p.get());
        if (p->hasParent) slot(p->plx, p->ply, p->pi, p->pj);
        pieces.emplace_front(pieceKey, p);
        pieceIndex[pieceKey] = pieces.begin();
        // The oldest cut ones go; one still waiting to be cut stays.
        for (auto it = std::prev(pieces.end()); pieces.size() > kPiecesKept && it != pieces.begin();) {
          auto older = it == pieces.begin() ? it : std::prev(it);
          if (it->second->done) {
            pieceIndex.erase(it->first);
            pieces.erase(it);
          }
          it = older;
        }
      }
    }
    return p;
  }
};

PageContent::~PageContent() = default;

QSize PageContent::frameSize(double scale) const {
  return pixelSize(mediaBox_.size() * scale);
}

QSize pixelSize(const QSizeF& size) {
  // Zooms multiply without end; the frame's pixel count stays in int range.
  constexpr double kMax = double(1 << 28);
  auto side = [&](double v) { return std::isfinite(v) ? int(std::ceil(std::clamp(v - 1e-6, 1.0, kMax))) : 1; };
  return QSize(side(size.width()), side(size.height()));
}

QRect PageContent::pieceSquare(const QRect& region) {
  auto down = [](int v) { return v >= 0 ? v / kPieceGrid * kPieceGrid : -((-v + kPieceGrid - 1) / kPieceGrid) * kPieceGrid; };
  return QRect(QPoint(down(region.left()), down(region.top())),
               QPoint(down(region.right()) + kPieceGrid - 1, down(region.bottom()) + kPieceGrid - 1));
}

namespace {
// A square of the tile grid in list space, from the square's own transform,
// so that every region in it finds the same piece.
fz_rect squareArea(const double pageToUser[6], const QRectF& mediaBox, const QRect& square, double scale) {
  const fz_matrix ctm = fz_concat(toFz(pageToUser), userToRegion(mediaBox, scale, square));
  return fz_transform_rect(fz_make_rect(0, 0, float(square.width()), float(square.height())), fz_invert_matrix(ctm));
}
}  // namespace

void PageContent::announce(const QList<QRect>& regions, double scale) const {
  const fz_matrix ctm = fz_concat(toFz(pageToUser_), userToRegion(mediaBox_, scale, QRect()));
  if (!((ctm.b == 0 && ctm.c == 0) || (ctm.a == 0 && ctm.d == 0))) return;
  for (const QRect& r : regions)
    if (!r.isEmpty()) list_->pieceEntry(squareArea(pageToUser_, mediaBox_, pieceSquare(r), scale));
}

Render PageContent::render(const QRect& region, double scale, Cancel* cancel) const {
  if (!list_->list) {
    Render none;
    none.error = QStringLiteral("page loaded without a display list");
    return none;
  }
  // A little more is drawn and only the region kept (kRegionMargin).
  const QRect drawn = region.adjusted(-kRegionMargin, -kRegionMargin, kRegionMargin, kRegionMargin);
  const fz_matrix toFrame = fz_concat(toFz(pageToUser_), userToRegion(mediaBox_, scale, QRect()));
  const fz_matrix ctm = fz_concat(toFrame, fz_translate(float(-drawn.x()), float(-drawn.y())));
  // Cells are axis-aligned, so only a transform that keeps rectangles
  // rectangles (scale, flip, quarter turns) may cut a piece.
  // The piece is the one of the squares of the tile grid the region lies in:
  // a tile's parts draw from the tile's piece (its slack holds the margin).
  std::shared_ptr<List::Cell> piece;
  fz_display_list* whole = list_->list;
  fz_display_list* list = whole;
  if (!region.isEmpty() && ((ctm.b == 0 && ctm.c == 0) || (ctm.a == 0 && ctm.d == 0))) {
    const QRect square = pieceSquare(region);
    piece = list_->piece(squareArea(pageToUser_, mediaBox_, square, scale));
    if (piece)
      list = piece->list ? piece->list : whole;
    else
      list = list_->listFor(fz_transform_rect(fz_make_rect(0, 0, float(drawn.width()), float(drawn.height())),
                                              fz_invert_matrix(ctm)));
  }
  list_->decodeBigImagesWhole(engine::context(), toFrame);
  int errors = 0;
  Render r = draw(drawn, region, toFrame, cancel, &errors,
                  [list](fz_context* ctx, fz_device* dev, fz_matrix m, fz_rect scissor, fz_cookie* c) {
                    runList(ctx, list, true, dev, m, scissor, c);
                  });
  // Whatever went wrong in a piece or the merge, the region is drawn again
  // from the whole list as it stands: nothing is dropped. A list that fails
  // that way too (a broken image of the page, say) is not drawn twice again.
  if (!r.cancelled && (errors > 0 || !r.error.isEmpty()) && !list_->replayFails) {
    int again = 0;
    r = draw(drawn, region, toFrame, cancel, &again,
             [whole](fz_context* ctx, fz_device* dev, fz_matrix m, fz_rect scissor, fz_cookie* c) {
               runList(ctx, whole, false, dev, m, scissor, c);
             });
    if (!r.cancelled && (again > 0 || !r.error.isEmpty())) list_->replayFails = true;
  }
  return r;
}

AheadOfNeed::AheadOfNeed() : before_(aheadOfNeed) { aheadOfNeed = true; }
AheadOfNeed::~AheadOfNeed() { aheadOfNeed = before_; }

// ---- Page ----

struct Page::Impl {
  fz_page* page = nullptr;
  ~Impl() {
    if (page) fz_drop_page(engine::context(), page);
  }
};

Page::~Page() = default;

Render Page::renderDirect(const QRect& region, double scale, Cancel* cancel) const {
  const fz_matrix toFrame = fz_concat(toFz(content_->pageToUser_), userToRegion(content_->mediaBox_, scale, QRect()));
  fz_page* page = d->page;
  // MuPDF's own drawing, except that a pattern cell drawn by another run
  // (another region, another document with the same object number) is not
  // taken for this one's.
  return draw(region, region, toFrame, cancel, nullptr,
              [page](fz_context* ctx, fz_device* dev, fz_matrix m, fz_rect, fz_cookie* c) {
                fz_device* volatile front = nullptr;
                fz_try(ctx) {
                  front = engine::newFreshPatternDevice(ctx, dev);
                  fz_run_page(ctx, page, front, m, c);
                  fz_close_device(ctx, front);
                }
                fz_always(ctx) { fz_drop_device(ctx, front); }
                fz_catch(ctx) { fz_rethrow(ctx); }
              });
}

// ---- Document ----

struct Document::Impl {
  pdf_document* doc = nullptr;
  ~Impl() {
    if (doc) pdf_drop_document(engine::context(), doc);
  }
};

Document::~Document() = default;

std::unique_ptr<Document> Document::open(const QString& path, QString* error) {
  auto fail = [error](const QString& m) -> std::unique_ptr<Document> {
    if (error) *error = m;
    return nullptr;
  };
  if (!QFile::exists(path)) return fail(QStringLiteral("no file at %1").arg(path));
  fz_context* ctx = engine::context();
  if (!ctx) return fail(QStringLiteral("no MuPDF context"));
  const QByteArray local = QFile::encodeName(path);
  pdf_document* volatile doc = nullptr;
  volatile int count = 0;
  QString message;
  fz_try(ctx) {
    doc = pdf_open_document(ctx, local.constData());
    count = pdf_count_pages(ctx, doc);
  }
  fz_catch(ctx) {
    message = caught(ctx);
    if (doc) pdf_drop_document(ctx, doc);
    doc = nullptr;
  }
  if (!doc) return fail(message.isEmpty() ? QStringLiteral("not a PDF file") : message);
  std::unique_ptr<Document> result(new Document);
  result->d = std::make_unique<Impl>();
  result->d->doc = doc;
  result->pageCount_ = count;
  return result;
}

std::shared_ptr<Page> Document::loadPage(int index, QString* error, bool withList) const {
  auto fail = [error](const QString& m) -> std::shared_ptr<Page> {
    if (error) *error = m;
    return nullptr;
  };
  if (index < 0 || index >= pageCount_) return fail(QStringLiteral("no page %1").arg(index + 1));
  fz_context* ctx = engine::context();
  pdf_page* volatile page = nullptr;
  fz_display_list* volatile list = nullptr;
  fz_rect media = fz_make_rect(0, 0, 612, 792);
  fz_rect crop = fz_empty_rect;
  fz_matrix pageCtm = fz_identity;
  volatile int rotate = 0;
  volatile bool failed = false;
  QString message;
  fz_try(ctx) {
    page = pdf_load_page(ctx, d->doc, index);
    pdf_obj* box = pdf_dict_get_inheritable(ctx, page->obj, PDF_NAME(MediaBox));
    if (pdf_is_array(ctx, box)) {
      fz_rect r = pdf_to_rect(ctx, box);
      if (!fz_is_empty_rect(r)) media = r;
    }
    rotate = pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, page->obj, PDF_NAME(Rotate)));
    crop = pdf_bound_page(ctx, page);
    pdf_page_transform(ctx, page, nullptr, &pageCtm);
    if (withList) list = fz_new_display_list_from_page(ctx, &page->super);
  }
  fz_catch(ctx) {
    failed = true;
    message = caught(ctx);
  }
  if (failed) {
    if (list) fz_drop_display_list(ctx, list);
    if (page) fz_drop_page(ctx, &page->super);
    return fail(message);
  }
  auto content = std::shared_ptr<PageContent>(new PageContent);
  content->list_ = std::make_shared<PageContent::List>();
  content->list_->list = list;
  // The cells cover the page and its frame (the media box may be larger
  // than the crop box the list was made for).
  if (list)
    content->list_->grid = fz_union_rect(fz_bound_display_list(ctx, list), fz_transform_rect(media, pageCtm));
  content->mediaBox_ = toRect(media);
  content->id_ = nextContentId++;
  const fz_matrix inv = fz_invert_matrix(pageCtm);
  const double m[6] = {inv.a, inv.b, inv.c, inv.d, inv.e, inv.f};
  std::copy(std::begin(m), std::end(m), content->pageToUser_);

  std::shared_ptr<Page> result(new Page);
  result->d = std::make_unique<Page::Impl>();
  result->d->page = &page->super;
  result->content_ = std::move(content);
  // The crop box in user space, for callers that want to know it.
  result->cropBox_ = toRect(fz_transform_rect(crop, inv));
  result->rotation_ = ((rotate % 360) + 360) % 360;
  result->index_ = index;
  return result;
}

QTransform frameToUser(const QRectF& mediaBox) {
  // Frame (x, y) at scale 1 is the user point (x, height - y).
  return QTransform(1, 0, 0, -1, 0, mediaBox.height());
}

}  // namespace pdf
