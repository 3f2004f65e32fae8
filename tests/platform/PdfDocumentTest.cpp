#include "platform/PdfDocument.h"

#include <gtest/gtest.h>

#include <QFile>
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
