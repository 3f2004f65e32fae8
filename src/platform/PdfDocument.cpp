#include "PdfDocument.h"

#include <QFile>
#include <QtMath>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "PdfEngine.h"
#include "PdfListCut.h"
#include "PdfStrokeMerge.h"

namespace pdf {

using engine::caught;

// ---- Cancel ----

struct Cancel::Impl {
  fz_cookie cookie{};
};

struct CancelAccess {
  static fz_cookie* cookie(Cancel* c) { return c ? &c->d->cookie : nullptr; }
};

Cancel::Cancel() : d(std::make_unique<Impl>()) {}
Cancel::~Cancel() = default;
void Cancel::cancel() { reinterpret_cast<volatile int&>(d->cookie.abort) = 1; }
bool Cancel::isCancelled() const { return reinterpret_cast<const volatile int&>(d->cookie.abort) != 0; }

namespace {

std::atomic<quint64> nextContentId{1};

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

// Draws into a fresh white image with `run` (a device and a matrix).
template <typename RunFn>
Render draw(const QRect& region, fz_matrix ctm, Cancel* cancel, RunFn run) {
  Render out;
  if (region.isEmpty()) {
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
  QImage image(region.size(), QImage::Format_RGB888);
  if (image.isNull()) {
    out.error = QStringLiteral("out of memory for the image");
    return out;
  }
  image.fill(Qt::white);
  fz_cookie* volatile cookie = CancelAccess::cookie(cancel);
  fz_pixmap* volatile pix = nullptr;
  fz_device* volatile dev = nullptr;
  volatile bool failed = false;
  QString message;
  fz_try(ctx) {
    pix = fz_new_pixmap_with_data(ctx, fz_device_rgb(ctx), region.width(), region.height(), nullptr, 0,
                                  int(image.bytesPerLine()), image.bits());
    dev = fz_new_draw_device(ctx, fz_identity, pix);
    run(ctx, dev, ctm, fz_make_rect(0, 0, float(region.width()), float(region.height())), cookie);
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
  if (cancel && cancel->isCancelled()) {
    out.cancelled = true;
    return out;
  }
  if (failed) {
    out.error = message;
    return out;
  }
  out.image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return out;
}

}  // namespace

// ---- PageContent ----

// Replaying a list visits every node, even the ones outside the region, and
// MuPDF takes its global allocation lock and writes a reference count into
// the shared list for each path node it passes. A tile at a high zoom shows a
// few hundred of the page's nodes but would pass all of them, and tiles
// replayed at once on several workers then queue on that lock. So the list is
// split on demand into cells: a cell's list holds the nodes that touch the
// cell (MuPDF's own culling, replaying a coarser cell that holds it, or the
// whole list, into a list device), and a region is drawn from the smallest
// cell that contains it. The nodes a region draws, and so its pixels, are the
// same as from the whole list.
struct PageContent::List {
  fz_display_list* list = nullptr;
  // The list-space rectangle the cells divide: at level (lx, ly) it is cut
  // into 2^lx columns and 2^ly rows, and cell (i, j) spans two of them each
  // way (so any region no larger than one column and row fits in a cell).
  fz_rect grid = fz_empty_rect;
  static constexpr int kMaxLevel = 5;

  struct Cell {
    int lx = 0, ly = 0, i = 0, j = 0;
    fz_display_list* list = nullptr;  // null when it could not be built
    bool done = false;                // under `mutex`
    std::mutex pass;                  // one pass over this cell's list at a time
    // The coarser cell it is cut from; none: the whole list.
    bool hasParent = false;
    int plx = 0, ply = 0, pi = 0, pj = 0;
  };
  std::mutex mutex;
  std::mutex wholeListPass;
  std::unordered_map<quint32, std::unique_ptr<Cell>> cells;
  // Cells asked for and not yet cut, by the key of what they are cut from
  // (0: the whole list).
  std::unordered_map<quint32, std::vector<Cell*>> waiting;

  ~List() {
    fz_context* ctx = engine::context();
    for (auto& [key, cell] : cells)
      if (cell->list) fz_drop_display_list(ctx, cell->list);
    if (list) fz_drop_display_list(ctx, list);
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
  quint32 sourceKey(const Cell& c) const { return c.hasParent ? key(c.plx, c.ply, c.pi, c.pj) : 0; }

  // The list of a cell, built on first use; any thread. Whoever cuts from a
  // source cuts every cell waiting for it in the same pass: the tiles of one
  // view ask for theirs at once, and one pass costs little more than one cell.
  fz_display_list* cell(int lx, int ly, int i, int j, Cell** made = nullptr) {
    if (lx == 0 && ly == 0) return list;
    auto result = [&](Cell* c) {
      if (made && c->list) *made = c;
      return c->list ? c->list : list;
    };
    Cell* c;
    {
      std::lock_guard<std::mutex> lock(mutex);
      auto& slot = cells[key(lx, ly, i, j)];
      if (!slot) {
        slot = std::make_unique<Cell>();
        slot->lx = lx;
        slot->ly = ly;
        slot->i = i;
        slot->j = j;
        chooseParent(*slot);
        waiting[sourceKey(*slot)].push_back(slot.get());
      }
      c = slot.get();
      if (c->done) return result(c);
    }
    Cell* parent = nullptr;
    fz_display_list* from = c->hasParent ? cell(c->plx, c->ply, c->pi, c->pj, &parent) : list;
    // One pass over a list at a time: passes at once would queue on the same
    // lock as the tiles do.
    std::lock_guard<std::mutex> pass(parent ? parent->pass : wholeListPass);
    std::vector<Cell*> batch;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (c->done) return result(c);
      batch.swap(waiting[sourceKey(*c)]);
    }
    std::vector<fz_rect> areas;
    for (Cell* b : batch) areas.push_back(cellRect(b->lx, b->ly, b->i, b->j));
    const std::vector<fz_display_list*> lists = engine::cutLists(engine::context(), from, areas);
    std::lock_guard<std::mutex> lock(mutex);
    for (size_t k = 0; k < batch.size(); ++k) {
      batch[k]->list = lists[k];
      batch[k]->done = true;
    }
    return result(c);
  }

  // The smallest list that holds every node touching `area` (list space).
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
    return cell(lx, ly, int(fi), int(fj));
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

Render PageContent::render(const QRect& region, double scale, Cancel* cancel) const {
  if (!list_->list) {
    Render none;
    none.error = QStringLiteral("page loaded without a display list");
    return none;
  }
  fz_matrix ctm = fz_concat(toFz(pageToUser_), userToRegion(mediaBox_, scale, region));
  fz_display_list* list = list_->list;
  // Cells are axis-aligned, so only a transform that keeps rectangles
  // rectangles (scale, flip, quarter turns) may pick one.
  if (!region.isEmpty() && ((ctm.b == 0 && ctm.c == 0) || (ctm.a == 0 && ctm.d == 0)))
    list = list_->listFor(fz_transform_rect(fz_make_rect(0, 0, float(region.width()), float(region.height())),
                                            fz_invert_matrix(ctm)));
  return draw(region, ctm, cancel, [list](fz_context* ctx, fz_device* dev, fz_matrix m, fz_rect scissor, fz_cookie* c) {
    fz_device* volatile merge = nullptr;
    fz_try(ctx) {
      merge = engine::newStrokeMergeDevice(ctx, dev);
      fz_run_display_list(ctx, list, merge, m, scissor, c);
      fz_close_device(ctx, merge);
    }
    fz_always(ctx) { fz_drop_device(ctx, merge); }
    fz_catch(ctx) { fz_rethrow(ctx); }
  });
}

// ---- Page ----

struct Page::Impl {
  fz_page* page = nullptr;
  ~Impl() {
    if (page) fz_drop_page(engine::context(), page);
  }
};

Page::~Page() = default;

Render Page::renderDirect(const QRect& region, double scale, Cancel* cancel) const {
  fz_matrix ctm = fz_concat(toFz(content_->pageToUser_), userToRegion(content_->mediaBox_, scale, region));
  fz_page* page = d->page;
  return draw(region, ctm, cancel, [page](fz_context* ctx, fz_device* dev, fz_matrix m, fz_rect, fz_cookie* c) {
    fz_run_page(ctx, page, dev, m, c);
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
