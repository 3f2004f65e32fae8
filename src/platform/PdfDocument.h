#pragma once
// PDF documents and pages over MuPDF. Nothing outside the Pdf* files sees a
// MuPDF type: errors come back as results, never as exceptions or jumps.
//
// The page frame is the page's media box, unrotated: x to the right, y
// downwards, frame pixel (x, y) at scale s shows the PDF point
// (x / s, height - y / s). The crop box and /Rotate are ignored on purpose:
// stored annotation positions are relative to this frame.

#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <memory>

namespace pdf {

// Stops a render in progress from another thread.
class Cancel {
 public:
  Cancel();
  ~Cancel();
  Cancel(const Cancel&) = delete;
  Cancel& operator=(const Cancel&) = delete;
  void cancel();  // any thread
  bool isCancelled() const;

 private:
  friend struct CancelAccess;
  struct Impl;
  std::unique_ptr<Impl> d;
};

struct Render {
  QImage image;  // ARGB32 premultiplied, opaque, on white
  bool cancelled = false;
  QString error;
  bool ok() const { return !image.isNull() && !cancelled && error.isEmpty(); }
};

// While one lives on a thread, what is drawn there is drawn ahead of need
// (the tiles around the visible ones, which are often cancelled): it starts
// no long cut of a large part of the page, drawing from the whole list where
// such a cell is not there yet, and it makes the cells that later tiles are
// cut from, which drawing for the screen leaves to it.
class AheadOfNeed {
 public:
  AheadOfNeed();
  ~AheadOfNeed();
  AheadOfNeed(const AheadOfNeed&) = delete;
  AheadOfNeed& operator=(const AheadOfNeed&) = delete;

 private:
  bool before_;
};

// Pixels a region is drawn with beyond its edges, then cut away: MuPDF clips
// an edge at the border of what it draws on its coarse coverage grid, so
// the border pixels of a region are not those of a larger one.
inline constexpr int kRegionMargin = 4;

// The page's display list with the page frame: immutable once built, so any
// thread may render from it at the same time.
class PageContent {
 public:
  ~PageContent();
  PageContent(const PageContent&) = delete;
  PageContent& operator=(const PageContent&) = delete;

  // Unique per built list, for cache keys.
  quint64 id() const { return id_; }
  // Media box in PDF points (user space, unrotated).
  QRectF mediaBox() const { return mediaBox_; }
  // Pixel size of the frame at a scale (rounded up).
  QSize frameSize(double scale) const;
  // Renders `region` (pixels of the frame at `scale`) from the list.
  Render render(const QRect& region, double scale, Cancel* cancel = nullptr) const;
  // Says which regions are about to be drawn at `scale`, so that the first
  // of them to be drawn cuts what they all need in one pass. Any thread.
  void announce(const QList<QRect>& regions, double scale) const;

 private:
  friend class Page;
  friend class Document;
  PageContent() = default;
  struct List;
  static QRect pieceSquare(const QRect& region);
  std::shared_ptr<List> list_;
  QRectF mediaBox_;
  quint64 id_ = 0;
  double pageToUser_[6] = {1, 0, 0, 1, 0, 0};  // inverse of MuPDF's page transform
};

class Document;

// One loaded page. Used on the thread that opened its document.
class Page {
 public:
  ~Page();
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  int index() const { return index_; }  // counted from 0
  QRectF mediaBox() const { return content_->mediaBox(); }
  QRectF cropBox() const { return cropBox_; }
  int rotation() const { return rotation_; }  // the page's /Rotate, 0, 90, 180, 270
  std::shared_ptr<const PageContent> content() const { return content_; }

  // Renders `region` by running the page itself (no display list), on the
  // document's thread. For comparison with the list.
  Render renderDirect(const QRect& region, double scale, Cancel* cancel = nullptr) const;

 private:
  friend class Document;
  Page() = default;
  struct Impl;
  std::unique_ptr<Impl> d;
  std::shared_ptr<const PageContent> content_;
  QRectF cropBox_;
  int rotation_ = 0;
  int index_ = 0;
};

class Document {
 public:
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // A PDF file; null with `error` set when it cannot be read as one.
  static std::unique_ptr<Document> open(const QString& path, QString* error = nullptr);
  int pageCount() const { return pageCount_; }
  // Loads a page (index from 0) and builds its display list once. Without
  // the list the page can only be run directly (renderDirect).
  std::shared_ptr<Page> loadPage(int index, QString* error = nullptr, bool withList = true) const;

 private:
  Document() = default;
  struct Impl;
  std::unique_ptr<Impl> d;
  int pageCount_ = 0;
};

// Whole pixels covering a size, at least 1 and at most 2^28 a side.
QSize pixelSize(const QSizeF& size);

// The transform from the page frame at scale 1 to PDF user space.
QTransform frameToUser(const QRectF& mediaBox);

}  // namespace pdf
