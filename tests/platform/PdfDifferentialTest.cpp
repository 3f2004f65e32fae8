// The page view's tile path against MuPDF running the page for the same
// window, on PDFs written by other tools (tests/data/pdf-corpus, made by its
// make-corpus.py) and on pages written here that once lost content or drew
// patterns out of phase.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <cmath>
#include <cstdio>

#include "BuildInfo.h"
#include "platform/PdfDocument.h"
#include "platform/PdfTiles.h"
#include "support/PdfFixtures.h"
#include "support/TempDir.h"
#include "support/Wait.h"

using namespace pdf;

namespace {

const QSize kWindow(768, 1024);

// From the source tree: the tests run elsewhere.
QString corpusDir() { return QDir::cleanPath(QStringLiteral(PZ_SOURCE_RESOURCES "/../tests/data/pdf-corpus")); }

// The scale at which the page fits the window upright.
double fitScale(const QRectF& media) {
  const double W = kWindow.width(), H = kWindow.height();
  return double(float(std::abs(H - media.height()) > std::abs(W - media.width()) ? H / media.height()
                                                                                   : W / media.width()));
}

// The window over the frame at a zoom: centred, or moved by `pan` (a part of
// the frame), never off the frame where the frame is larger.
QRect windowAt(QSize frame, QPointF pan) {
  auto place = [](int f, int w, double p) {
    if (f <= w) return 0;
    return qBound(0, int((f - w) / 2 + p * f), f - w);
  };
  return QRect(QPoint(place(frame.width(), kWindow.width(), pan.x()), place(frame.height(), kWindow.height(), pan.y())),
               kWindow)
      .intersected(QRect(QPoint(0, 0), frame));
}

// What the page view shows in `window`: the visible tiles from the display
// list on the worker pool, each in quarters, assembled.
QImage tilePath(const std::shared_ptr<const PageContent>& content, double scale, const QRect& window) {
  TileRenderer r(content->id(), listRenderer(content), scale, content->frameSize(scale));
  r.setSplitsVisibleTiles(true);
  r.setAnnounce([content](const QList<QRect>& regions, double s) { content->announce(regions, s); });
  r.request(window, 0);
  if (!testsupport::waitFor([&] { return r.pending() == 0; }, 60000)) return QImage();
  QImage out(window.size(), QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::red);
  QPainter p(&out);
  for (int row = window.top() / kTileSize; row <= window.bottom() / kTileSize; ++row)
    for (int col = window.left() / kTileSize; col <= window.right() / kTileSize; ++col) {
      const QImage* t = r.tile(col, row);
      if (!t) return QImage();
      p.drawImage(r.tileRect(col, row).topLeft() - window.topLeft(), *t);
    }
  return out;
}

// MuPDF's own pixels of the window, drawn by running the page for it.
QImage direct(const Page& page, double scale, const QRect& window) {
  const Render r = page.renderDirect(window, scale);
  return r.ok() ? r.image.convertToFormat(QImage::Format_ARGB32_Premultiplied) : QImage();
}

struct Difference {
  double offShare = 0;  // of the pixels, those off by more than 8/255 in a channel
  int worst = 0;        // the largest difference in a channel
};

Difference compare(const QImage& a, const QImage& b, QImage* marks = nullptr) {
  Difference d;
  if (marks) {
    *marks = b.convertToFormat(QImage::Format_RGB32);
    QPainter p(marks);
    p.fillRect(marks->rect(), QColor(255, 255, 255, 190));
  }
  qint64 off = 0;
  for (int y = 0; y < a.height(); ++y) {
    const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      const int m = std::max({std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                              std::abs(qBlue(pa[x]) - qBlue(pb[x]))});
      d.worst = std::max(d.worst, m);
      if (m > 8) {
        ++off;
        if (marks) marks->setPixel(x, y, qRgb(255, 0, 0));
      }
    }
  }
  d.offShare = a.isNull() ? 1.0 : double(off) / (double(a.width()) * a.height());
  return d;
}

// The regions the tile path draws for `window`: the visible tiles, each in
// quarters, or at the fit scale the frame's bands.
QList<QRect> tileRegions(QSize frame, const QRect& window) {
  QList<QRect> out;
  const QRect all(QPoint(0, 0), frame);
  const int half = kTileSize / 2;
  for (int row = window.top() / kTileSize; row <= window.bottom() / kTileSize; ++row)
    for (int col = window.left() / kTileSize; col <= window.right() / kTileSize; ++col) {
      const QRect t = QRect(col * kTileSize, row * kTileSize, kTileSize, kTileSize).intersected(all);
      if (t.width() <= half || t.height() <= half) {
        out.append(t);
        continue;
      }
      for (const QRect& q : {QRect(0, 0, half, half), QRect(half, 0, t.width() - half, half),
                             QRect(0, half, half, t.height() - half),
                             QRect(half, half, t.width() - half, t.height() - half)})
        out.append(q.translated(t.topLeft()));
    }
  return out;
}
QList<QRect> bandRegions(QSize frame) {
  QList<QRect> out;
  const int bands = qMax(1, qMin(TileRenderer::workerCount() * 2, frame.height() / 64));
  const int h = (frame.height() + bands - 1) / bands;
  for (int y = 0; y < frame.height(); y += h) out.append(QRect(0, y, frame.width(), qMin(h, frame.height() - y)));
  return out;
}

// MuPDF running the page for each of those regions with a margin of a few
// pixels, put together: what the tile path must give. Without the margin
// its pixels along a region's border would differ (a seam).
constexpr int kMargin = 4;
QImage directInRegions(const Page& page, double scale, const QRect& window, const QList<QRect>& regions) {
  QImage out(window.size(), QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::red);
  QPainter p(&out);
  for (const QRect& r : regions) {
    if (!r.intersects(window)) continue;
    const QRect grown = r.adjusted(-kMargin, -kMargin, kMargin, kMargin);
    const Render d = page.renderDirect(grown, scale);
    if (!d.ok()) return QImage();
    p.drawImage(r.topLeft() - window.topLeft(), d.image, QRect(r.topLeft() - grown.topLeft(), r.size()));
  }
  return out;
}

struct Zoom {
  const char* name;
  double zoom;   // times the fit scale
  QPointF pan;   // of the frame, from the centre
};
const Zoom kZooms[] = {
    {"fit", 1.0, {0, 0}},
    {"2.6x", 2.6, {0, 0}},
    {"8x", 8.0, {0, 0}},
    {"8x-panned", 8.0, {-0.31, 0.23}},
};

constexpr double kMaxShare = 0.005;

void saveMarks(const QString& name, const QImage& marks, const char* against) {
  const QString dir = QDir(QDir::tempPath()).filePath(QStringLiteral("pz-pdf-differences"));
  QDir().mkpath(dir);
  const QString file = QDir(dir).filePath(name + QLatin1Char('-') + QLatin1String(against) + QStringLiteral(".png"));
  marks.save(file);
  ADD_FAILURE() << qPrintable(name) << ": too many pixels off by more than 8/255 against " << against
                << "; differences in " << qPrintable(file);
}

// Draws every page of a file through the tile path at each zoom and holds
// it against MuPDF running the page: for the same regions the pixels must
// be MuPDF's (at most 0.5 % off by more than 8/255); for the window drawn
// whole, no more than 0.5 % further off than MuPDF's own regions are, which
// differ from the whole window where MuPDF clips an edge at a region's
// border (its coverage grid has 15 steps). A failing case leaves an image
// of where it differs.
void checkFile(const QString& path) {
  SCOPED_TRACE(path.toStdString());
  QString error;
  auto doc = Document::open(path, &error);
  ASSERT_TRUE(doc) << error.toStdString();
  for (int index = 0; index < doc->pageCount(); ++index) {
    auto page = doc->loadPage(index, &error);
    ASSERT_TRUE(page) << error.toStdString();
    auto content = page->content();
    const double fit = fitScale(content->mediaBox());
    for (const Zoom& z : kZooms) {
      SCOPED_TRACE(z.name);
      const double scale = double(float(fit * z.zoom));
      const QSize frame = content->frameSize(scale);
      const QRect window = windowAt(frame, z.pan);
      const QImage whole = direct(*page, scale, window);
      ASSERT_FALSE(whole.isNull());
      struct Way {
        const char* how;
        QImage image;
        QList<QRect> regions;
      };
      QList<Way> ways{{"tiles", tilePath(content, scale, window), tileRegions(frame, window)}};
      // At the fit scale the page view takes its tiles from the whole
      // frame drawn in bands.
      if (z.zoom == 1.0)
        ways.append({"bands", renderFrame(listRenderer(content), frame, scale).copy(window), bandRegions(frame)});
      for (const Way& w : ways) {
        ASSERT_EQ(w.image.size(), whole.size()) << w.how;
        const QImage regions = directInRegions(*page, scale, window, w.regions);
        ASSERT_FALSE(regions.isNull());
        QImage marks, wholeMarks;
        const Difference own = compare(w.image, regions, &marks);
        const Difference off = compare(w.image, whole, &wholeMarks);
        const Difference mupdf = compare(regions, whole);
        const QString name = QStringLiteral("%1-p%2-%3-%4").arg(QFileInfo(path).completeBaseName()).arg(index + 1)
                                 .arg(QString::fromLatin1(z.name), QString::fromLatin1(w.how));
        std::printf("[differential] %-40s vs MuPDF in its regions %6.3f %% (worst %3d); vs the whole window "
                    "%6.3f %% (worst %3d), MuPDF's regions %6.3f %%\n",
                    qPrintable(name), own.offShare * 100, own.worst, off.offShare * 100, off.worst,
                    mupdf.offShare * 100);
        if (own.offShare > kMaxShare) saveMarks(name, marks, "regions");
        if (off.offShare > mupdf.offShare + kMaxShare) saveMarks(name, wholeMarks, "window");
      }
    }
  }
}

// A polygon of 13 points about (x, y): MuPDF's list packs it flat into the
// node that draws it, but it no longer fits there when that node is the
// first of a list and carries the whole state along.
QByteArray polygon13(double x, double y) {
  QByteArray c;
  for (int k = 0; k < 13; ++k) {
    const double a = k * 2 * M_PI / 13, r = k % 2 ? 6 : 9;
    c += QByteArray::number(x + r * std::cos(a), 'f', 2) + " " + QByteArray::number(y + r * std::sin(a), 'f', 2) +
         (k ? " l\n" : " m\n");
  }
  return c + "h\n";
}

// One such polygon in every part of the page that a tile at a high zoom
// covers, each painted as `paint` does.
QByteArray polygonsEverywhere(const QByteArray& paint) {
  QByteArray c;
  for (int y = 12; y < 300; y += 25)
    for (int x = 12; x < 400; x += 25) c += paint.isEmpty() ? polygon13(x, y) + "f\n" : "q " + polygon13(x, y) + paint;
  return c;
}

QByteArray squaresAfter() {
  // Small marks all over the page after the first node: a piece that lost
  // its first node lost these too.
  QByteArray c = "0 0 0 rg\n";
  for (int y = 8; y < 300; y += 23)
    for (int x = 6; x < 400; x += 29)
      c += QByteArray::number(x) + " " + QByteArray::number(y) + " 4 3 re f\n";
  return c;
}

// A tiling pattern of thin diagonals whose step is no whole number of pixels.
QByteArray hatchPattern(const char* colour, double step) {
  const QByteArray s = QByteArray::number(step);
  const QByteArray body = QByteArray(colour) + " RG 0.35 w 0 0 m " + s + " " + s + " l S 0 " + s + " m " + s +
                          " 0 l S\n";
  return "<< /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 " + s + " " + s + "] /XStep " +
         s + " /YStep " + s + " /Resources << >> /Length " + QByteArray::number(body.size()) + " >>\nstream\n" +
         body + "endstream";
}

}  // namespace

TEST(PdfDifferential, CorpusOfOtherWritersDrawsAsMuPdf) {
  const QStringList files = QDir(corpusDir()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
  ASSERT_GE(files.size(), 8) << qPrintable(corpusDir());
  for (const QString& f : files) checkFile(QDir(corpusDir()).filePath(f));
}

// Pages whose first node in every region is a filled path or a clip path:
// cutting a piece of the list once lost that node and everything after it.
TEST(PdfDifferential, FirstNodeOfEveryRegionIsKept) {
  testsupport::TempDir dir;
  const QRectF media(0, 0, 400, 300);
  ASSERT_TRUE(testsupport::writeContentPdf(dir.file("fill.pdf"), media,
                                           "0.2 0.6 0.2 rg\n" + polygonsEverywhere({}) + squaresAfter()));
  ASSERT_TRUE(testsupport::writeContentPdf(dir.file("clip.pdf"), media,
                                           "0.9 0.5 0.2 rg\n" + polygonsEverywhere("W n 0 0 400 300 re f Q\n") +
                                               squaresAfter()));
  for (const char* name : {"fill.pdf", "clip.pdf"}) {
    SCOPED_TRACE(name);
    checkFile(dir.file(name));
    // Cut into pieces at this zoom: the tiles are MuPDF's own pixels.
    auto page = Document::open(dir.file(name))->loadPage(0);
    auto content = page->content();
    const double scale = 9.5;
    const QSize frame = content->frameSize(scale);
    const QRect window = windowAt(frame, {0.1, -0.2});
    const Difference d =
        compare(tilePath(content, scale, window), directInRegions(*page, scale, window, tileRegions(frame, window)));
    EXPECT_EQ(d.worst, 0);
  }
}

// A hatch pattern over the whole page is in phase across tiles and quarters,
// whichever worker draws first, and at every zoom.
TEST(PdfDifferential, PatternsStayInPhaseAcrossTiles) {
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::writeContentPdf(dir.file("hatch.pdf"), QRectF(0, 0, 400, 300),
                                           "/Pattern cs /P0 scn 0 0 400 300 re f 20 20 200 120 re f\n",
                                           "/Pattern << /P0 5 0 R >>", {hatchPattern("0.1 0.1 0.6", 5.3)}));
  checkFile(dir.file("hatch.pdf"));
}

// Two documents whose patterns have the same object number: the second is
// drawn with its own pattern, not the cell the first left behind.
TEST(PdfDifferential, PatternOfOneDocumentIsNotDrawnForAnother) {
  testsupport::TempDir dir;
  const QRectF media(0, 0, 300, 300);
  const QByteArray content = "/Pattern cs /P0 scn 10 10 280 280 re f\n";
  ASSERT_TRUE(testsupport::writeContentPdf(dir.file("a.pdf"), media, content, "/Pattern << /P0 5 0 R >>",
                                           {hatchPattern("1 0 0", 6)}));
  ASSERT_TRUE(testsupport::writeContentPdf(dir.file("b.pdf"), media, content, "/Pattern << /P0 5 0 R >>",
                                           {hatchPattern("0 0 1", 4)}));
  // B's pattern as another object: no cell of A's can stand for it.
  ASSERT_TRUE(testsupport::writeContentPdf(dir.file("b-elsewhere.pdf"), media, content,
                                           "/Pattern << /P0 6 0 R >>", {"<< >>", hatchPattern("0 0 1", 4)}));
  const double scale = 3.37;
  const QRect window(0, 0, 768, 1011);
  auto a = Document::open(dir.file("a.pdf"))->loadPage(0);
  auto b = Document::open(dir.file("b.pdf"))->loadPage(0);
  auto own = Document::open(dir.file("b-elsewhere.pdf"))->loadPage(0);
  ASSERT_TRUE(a && b && own);
  const QImage aDirect = direct(*a, scale, window);
  const QImage aTiles = tilePath(a->content(), scale, window);
  ASSERT_FALSE(aDirect.isNull() || aTiles.isNull());
  const QImage want = direct(*own, scale, window);
  EXPECT_EQ(compare(direct(*b, scale, window), want).worst, 0);
  const QSize frame = b->content()->frameSize(scale);
  EXPECT_EQ(compare(tilePath(b->content(), scale, window),
                    directInRegions(*own, scale, window, tileRegions(frame, window)))
                .worst,
            0);
  // And A is still A's.
  EXPECT_GT(compare(aDirect, want).offShare, 0.05);
}
