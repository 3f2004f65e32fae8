#include "platform/PdfDocument.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <QtConcurrent>

#include "support/PdfFixtures.h"
#include "support/TempDir.h"

using namespace pdf;

namespace {

bool isBlack(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 60; }
bool isWhite(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) > 230; }

}  // namespace

TEST(PdfDocument, ReadsPagesAndMediaBoxes) {
  testsupport::TempDir dir;
  const QString path = dir.file("two.pdf");
  ASSERT_TRUE(testsupport::writeDrawnPdf(path, {QSizeF(595, 842), QSizeF(842, 595)}));
  QString error;
  auto doc = Document::open(path, &error);
  ASSERT_TRUE(doc) << error.toStdString();
  EXPECT_EQ(doc->pageCount(), 2);
  auto p2 = doc->loadPage(1);
  ASSERT_TRUE(p2);
  EXPECT_NEAR(p2->mediaBox().width(), 842, 0.5);
  EXPECT_NEAR(p2->mediaBox().height(), 595, 0.5);
  EXPECT_FALSE(doc->loadPage(2, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(doc->loadPage(-1));
}

TEST(PdfDocument, RefusesWhatIsNoPdf) {
  testsupport::TempDir dir;
  QString error;
  EXPECT_FALSE(Document::open(dir.file("missing.pdf"), &error));
  EXPECT_FALSE(error.isEmpty());

  QFile junk(dir.file("junk.pdf"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("this is not a PDF at all\n");
  junk.close();
  error.clear();
  auto doc = Document::open(junk.fileName(), &error);
  // MuPDF may repair anything into an empty document; either way no page.
  EXPECT_TRUE(!doc || doc->pageCount() == 0);

  ASSERT_TRUE(testsupport::writeEmptyPdf(dir.file("empty.pdf")));
  auto empty = Document::open(dir.file("empty.pdf"));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->pageCount(), 0);
  EXPECT_FALSE(empty->loadPage(0));
}

// The frame is the media box, unrotated; the page is only scaled and flipped.
TEST(PdfDocument, FrameIsTheUnrotatedMediaBox) {
  testsupport::TempDir dir;
  const QList<QRectF> squares = {QRectF(20, 20, 40, 40)};  // user space, near the bottom left
  struct Case {
    const char* name;
    QString extra;
  } cases[] = {
      {"plain", ""},
      {"crop", "/CropBox [100 50 300 250]"},
      {"rotate", "/Rotate 90"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.file(QString(c.name) + ".pdf");
    ASSERT_TRUE(testsupport::writeRawPdf(path, QRectF(0, 0, 400, 300), c.extra, squares));
    auto doc = Document::open(path);
    ASSERT_TRUE(doc);
    auto page = doc->loadPage(0);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->mediaBox(), QRectF(0, 0, 400, 300));
    EXPECT_EQ(page->content()->frameSize(1.0), QSize(400, 300));
    EXPECT_EQ(page->content()->frameSize(2.0), QSize(800, 600));
    // At scale 2 the square (user 20..60) is at frame x 40..120, y 480..560.
    Render r = page->content()->render(QRect(0, 0, 800, 600), 2.0);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_TRUE(isBlack(r.image, 80, 520));
    EXPECT_TRUE(isWhite(r.image, 80, 80));
    EXPECT_TRUE(isWhite(r.image, 700, 520));
    EXPECT_TRUE(isWhite(r.image, 30, 520));
    // A region is the same pixels as the whole.
    Render part = page->content()->render(QRect(60, 500, 100, 100), 2.0);
    ASSERT_TRUE(part.ok());
    EXPECT_TRUE(isBlack(part.image, 20, 20));
    EXPECT_TRUE(isWhite(part.image, 90, 90));
    // Running the page directly agrees with the list.
    Render direct = page->renderDirect(QRect(0, 0, 800, 600), 2.0);
    ASSERT_TRUE(direct.ok());
    EXPECT_TRUE(isBlack(direct.image, 80, 520));
    EXPECT_TRUE(isWhite(direct.image, 700, 520));
  }
  auto rotated = Document::open(dir.file("rotate.pdf"))->loadPage(0);
  EXPECT_EQ(rotated->rotation(), 90);
  auto cropped = Document::open(dir.file("crop.pdf"))->loadPage(0);
  EXPECT_EQ(cropped->cropBox(), QRectF(100, 50, 200, 200));
}

TEST(PdfDocument, RendersFromManyThreadsAndCancels) {
  testsupport::TempDir dir;
  const QString path = dir.file("a.pdf");
  ASSERT_TRUE(testsupport::writeDrawnPdf(path, {QSizeF(595, 842)}));
  auto page = Document::open(path)->loadPage(0);
  ASSERT_TRUE(page);
  auto content = page->content();
  page.reset();  // the list outlives the page
  QList<int> regions;
  for (int i = 0; i < 16; ++i) regions.append(i);
  const QList<bool> ok = QtConcurrent::blockingMapped(regions, [content](int i) {
    Render r = content->render(QRect(0, 0, 120, 120), 4.0 + i * 0.01);
    // The square (10..30 points from the top left) is at 40..120 pixels.
    return r.ok() && qGray(r.image.pixel(80, 80)) < 60 && qGray(r.image.pixel(20, 20)) > 230;
  });
  for (bool b : ok) EXPECT_TRUE(b);

  Cancel cancel;
  cancel.cancel();
  Render r = content->render(QRect(0, 0, 100, 100), 1.0, &cancel);
  EXPECT_TRUE(r.cancelled);
  EXPECT_FALSE(r.ok());
}

// Small regions at a high zoom are drawn from parts of the list cut to their
// neighbourhood; they must be the very pixels of the same place drawn from
// the whole list, also at the edges of those parts and on a rotated page.
TEST(PdfDocument, RegionsAtHighZoomAreThePixelsOfTheWhole) {
  testsupport::TempDir dir;
  QList<QRectF> squares;
  for (int y = 0; y < 300; y += 7)
    for (int x = 0; x < 400; x += 9) squares.append(QRectF(x + 1, y + 1, 2.5 + (x + y) % 4, 2 + y % 3));
  for (const QString& extra : {QString(), QStringLiteral("/Rotate 90 /CropBox [30 20 380 290]")}) {
    SCOPED_TRACE(extra.toStdString());
    const QString path = dir.file(extra.isEmpty() ? "plain.pdf" : "rotated.pdf");
    ASSERT_TRUE(testsupport::writeRawPdf(path, QRectF(0, 0, 400, 300), extra, squares));
    auto content = Document::open(path)->loadPage(0)->content();
    const double scale = 12.0;
    const QSize frame = content->frameSize(scale);  // 4800 x 3600
    // The whole frame in one go comes from the whole list.
    const Render whole = content->render(QRect(QPoint(0, 0), frame), scale);
    ASSERT_TRUE(whole.ok()) << whole.error.toStdString();
    for (int y = 0; y + 200 <= frame.height(); y += 384) {
      for (int x = 0; x + 256 <= frame.width(); x += 448) {
        const QRect region(x, y, 256, 200);
        const Render part = content->render(region, scale);
        ASSERT_TRUE(part.ok());
        ASSERT_EQ(part.image, whole.image.copy(region)) << x << "," << y;
      }
    }
  }
}

namespace {

// The page's display list draws, at each scale, exactly what MuPDF draws
// running the page directly.
void expectListDrawsAsDirect(const Page& page, std::initializer_list<double> scales) {
  for (const double scale : scales) {
    SCOPED_TRACE(scale);
    const QRect whole(QPoint(0, 0), page.content()->frameSize(scale));
    const Render list = page.content()->render(whole, scale);
    const Render direct = page.renderDirect(whole, scale);
    ASSERT_TRUE(list.ok() && direct.ok());
    EXPECT_EQ(list.image, direct.image);
  }
}

// A page of what a list replay culls and joins: runs of strokes of one pen,
// half-transparent and dashed crossings, other colours, clips, text, a
// knockout group and a soft mask.
QString writeMixedPage(const QString& path) {
  QByteArray c;
  // A hatch: parallel diagonals apart, then some arcs, all of one pen.
  c += "0 0 1 RG 0.5 w\n";
  for (int k = 1; k <= 40; ++k)
    c += QByteArray::number(10 + 6 * k) + " 290 m 10 " + QByteArray::number(290 - 6 * k) + " l S\n";
  for (int k = 0; k < 6; ++k) {
    const QByteArray y = QByteArray::number(20 + 12 * k);
    c += "250 " + y + " m 280 " + y + " 300 " + QByteArray::number(30 + 12 * k) + " 390 " + y + " c S\n";
  }
  // Another colour on the same lines, offset, then black over red.
  c += "1 0 0 RG 263 290 m 10 43 l S 0 0 0 RG 269 290 m 10 37 l S\n";
  // Half-transparent crossings of one pen: each one must darken the other.
  c += "/GS0 gs 0 0.6 0 RG 3 w\n";
  for (int k = 0; k < 8; ++k)
    c += QByteArray::number(300 + 10 * k) + " 120 m " + QByteArray::number(380 - 10 * k) + " 200 l S\n";
  // Dashed crossings, opaque.
  c += "/GS1 gs 0.5 0 0.5 RG 2 w [6 3] 0 d\n";
  for (int k = 0; k < 6; ++k)
    c += QByteArray::number(200 + 12 * k) + " 100 m " + QByteArray::number(270 - 12 * k) + " 20 l S\n";
  c += "[] 0 d\n";
  // Strokes and text inside clips.
  c += "q 20 20 150 60 re W n 0 0 0 RG 1 w 20 20 m 170 80 l S 20 40 m 170 100 l S "
       "BT /F1 18 Tf 30 50 Td (Clipped text) Tj ET Q\n";
  c += "BT /F1 9 Tf 0.2 0.2 0.2 rg 300 280 Td (Room 1.1  12 m2) Tj ET\n";
  // A knockout group, where each stroke replaces the one under it, and a
  // soft mask over a filled square.
  c += "q /GS0 gs 1 0.5 0 RG 4 w /Fm0 Do Q\n";
  c += "q /GS2 gs 0 0.5 0.5 rg 300 210 80 60 re f Q\n";
  const QByteArray resources =
      "/ExtGState << /GS0 << /CA 0.5 /ca 0.5 >> /GS1 << /CA 1 /ca 1 >> "
      "/GS2 << /SMask << /S /Luminosity /G 6 0 R >> >> >> "
      "/XObject << /Fm0 5 0 R >> /Font << /F1 7 0 R >>";
  auto form = [](const QByteArray& group, const QByteArray& body) {
    return "<< /Type /XObject /Subtype /Form /BBox [0 0 400 300] /Group " + group + " /Length " +
           QByteArray::number(body.size()) + " >>\nstream\n" + body + "endstream";
  };
  const bool ok = testsupport::writeContentPdf(
      path, QRectF(0, 0, 400, 300), c, resources,
      {form("<< /S /Transparency /K true >>", "0 0 1 rg 180 200 m 240 260 l S 180 260 m 240 200 l S\n"),
       form("<< /S /Transparency /CS /DeviceGray >>", "1 g 320 220 40 40 re f 0.5 g 300 210 20 60 re f\n"),
       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
  return ok ? path : QString();
}

}  // namespace

// Runs of strokes of one pen are drawn as one path from the list; where no
// two of them share a pixel that must change nothing, and what may not be
// joined (half-transparent, dashed, another colour, a knockout group) is
// drawn as it stands.
TEST(PdfDocument, ListDrawsStrokeRunsAsThePageDoes) {
  testsupport::TempDir dir;
  const QString path = writeMixedPage(dir.file("mixed.pdf"));
  ASSERT_FALSE(path.isEmpty());
  auto page = Document::open(path)->loadPage(0);
  ASSERT_TRUE(page);
  expectListDrawsAsDirect(*page, {1.0, 4.0});
}

// Tiles drawn at once on many threads: their cells are cut together, several
// from one pass, and each tile is still the page's own pixels.
TEST(PdfDocument, TilesDrawnAtOnceFromCellsCutTogether) {
  testsupport::TempDir dir;
  const QString path = writeMixedPage(dir.file("mixed.pdf"));
  ASSERT_FALSE(path.isEmpty());
  auto doc = Document::open(path);
  auto page = doc->loadPage(0);
  ASSERT_TRUE(page);
  for (const double scale : {6.0, 12.0, 24.0}) {
    SCOPED_TRACE(scale);
    const QSize frame = page->content()->frameSize(scale);
    QList<QRect> tiles;
    for (int y = 0; y < frame.height(); y += 512)
      for (int x = 0; x < frame.width(); x += 512) tiles.append(QRect(x, y, 512, 512).intersected(QRect(QPoint(0, 0), frame)));
    // A fresh list, so every cell is cut while the tiles are drawn.
    auto content = doc->loadPage(0)->content();
    QList<QImage> drawn(tiles.size());
    QThreadPool pool;
    pool.setMaxThreadCount(8);
    QtConcurrent::blockingMap(&pool, tiles, [&](const QRect& r) {
      const Render part = content->render(r, scale);
      drawn[tiles.indexOf(r)] = part.ok() ? part.image : QImage();
    });
    // A tile is drawn with a margin around it (no edge is clipped at its
    // border), so it is the page run for the tile and that margin.
    for (qsizetype k = 0; k < tiles.size(); ++k) {
      const QRect grown = tiles[k].adjusted(-kRegionMargin, -kRegionMargin, kRegionMargin, kRegionMargin);
      const Render direct = page->renderDirect(grown, scale);
      ASSERT_TRUE(direct.ok());
      ASSERT_EQ(drawn[k], direct.image.copy(tiles[k].translated(-grown.topLeft())))
          << tiles[k].x() << "," << tiles[k].y();
    }
  }
}

// Strokes of one pen that share pixels are drawn one over another, as the
// page does, not as one path: their union would paint a shared pixel once
// (lines drawn twice, crossings, lines closer than a pixel).
TEST(PdfDocument, StrokesThatSharePixelsAreDrawnOneByOne) {
  testsupport::TempDir dir;
  QByteArray c = "0 0 0 RG 0.3 w\n";
  for (int k = 0; k < 3; ++k) c += "20 20 m 380 140 l S\n";  // a border drawn three times
  for (int k = 0; k < 30; ++k)                                   // a hatch and its crossing one
    c += QByteArray::number(20 + 8 * k) + " 160 m " + QByteArray::number(60 + 8 * k) + " 280 l S " +
         QByteArray::number(60 + 8 * k) + " 160 m " + QByteArray::number(20 + 8 * k) + " 280 l S\n";
  for (int k = 0; k < 20; ++k)  // contour lines a tenth of a point apart
    c += "20 " + QByteArray::number(150 + 0.1 * k) + " m 140 " + QByteArray::number(60 + 0.1 * k) + " 260 " +
         QByteArray::number(60 + 0.1 * k) + " 380 " + QByteArray::number(150 + 0.1 * k) + " c S\n";
  ASSERT_TRUE(testsupport::writeContentPdf(dir.file("shared.pdf"), QRectF(0, 0, 400, 300), c));
  auto page = Document::open(dir.file("shared.pdf"))->loadPage(0);
  ASSERT_TRUE(page);
  expectListDrawsAsDirect(*page, {1.3, 4.0, 9.0});
}

// A large JPEG is decoded whole once per subsampling level and the regions
// cut from it: their pixels are those of MuPDF drawing the whole page
// directly, at full resolution and subsampled, from many threads at once.
TEST(PdfDocument, RegionsOfALargeImageAreThoseDrawnDirectly) {
  testsupport::TempDir dir;
  QImage scan(2400, 1800, QImage::Format_RGB888);
  scan.fill(QColor(240, 236, 228));
  {
    QPainter p(&scan);
    for (int x = 0; x < 2400; x += 37) p.fillRect(QRect(x, 0, 3, 1800), QColor(90, 40, 160));
    for (int y = 0; y < 1800; y += 29) p.fillRect(QRect(0, y, 2400, 2), QColor(20, 120, 60));
  }
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(scan.save(&buffer, "JPEG", 85));
  const QString path = dir.file("scan.pdf");
  ASSERT_TRUE(testsupport::writeContentPdf(
      path, QRectF(0, 0, 600, 450), "q 600 0 0 450 0 0 cm /Im0 Do Q\n", "/XObject << /Im0 5 0 R >>",
      {"<< /Type /XObject /Subtype /Image /Width 2400 /Height 1800 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
       "/Filter /DCTDecode /Length " + QByteArray::number(jpeg.size()) + " >>\nstream\n" + jpeg + "\nendstream"}));
  auto doc = pdf::Document::open(path);
  ASSERT_TRUE(doc);
  auto listed = doc->loadPage(0);
  auto direct = pdf::Document::open(path)->loadPage(0, nullptr, false);
  ASSERT_TRUE(listed && direct);
  for (double scale : {1.0, 5.0}) {  // subsampled by 2, and at full resolution
    QList<QRect> regions;
    for (int k = 0; k < 8; ++k) regions.append(QRect(20 + k * 50, 15 + k * 35, 128, 128));
    const QList<QImage> parts = QtConcurrent::blockingMapped(
        regions, [&](const QRect& r) { return listed->content()->render(r, scale).image; });
    const QImage page = direct->renderDirect(QRect(QPoint(0, 0), direct->content()->frameSize(scale)), scale).image;
    for (int k = 0; k < regions.size(); ++k) {
      const QImage want = page.copy(regions[k]);
      ASSERT_FALSE(want.isNull());
      int worst = 0, off = 0;
      for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
          const QRgb a = parts[k].pixel(x, y), b = want.pixel(x, y);
          const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
          worst = std::max(worst, d);
          off += d > 0;
        }
      // MuPDF resamples an enlarged image per region it draws, so a region's
      // pixels may differ from the whole page's by a level or two; a wrong
      // part of the image, or a blank one, differs by far more.
      EXPECT_LE(worst, 2) << "scale " << scale << ", region " << k << ": " << off << " pixels differ";
    }
  }
}
