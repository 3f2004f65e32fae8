/*
 * Builds small source PDFs, has pdf::writeSnapshot or pdf::makeSnapshot turn them into a one-page
 * document, and judges the result from outside. Poppler's command-line tools report page count,
 * size, fonts and text, and pdftoppm rasterises the page so that single pixels can be probed. The
 * failure test instead looks at what is left on disk after writeSnapshot returns false.
 */
#include "platform/PdfSnapshot.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QDir>

#include "support/PdfFixtures.h"
#include "support/TempDir.h"

namespace {

// Waits at most 30 seconds. A tool that cannot start yields an empty string, on which the callers'
// contains() checks fail.
QString run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

TEST(PdfSnapshot, PageAndOverlayInOneVectorPage) {
  testsupport::TempDir dir;
  const QString source = dir.file("source.pdf");
  ASSERT_TRUE(testsupport::writeDrawnPdf(source, {QSizeF(400, 300)}));
  // The overlay: a red bar across the lower half, and a text.
  const QString overlay = dir.file("overlay.pdf");
  {
    // The block ends the painter first and then the writer, so the overlay file is complete before
    // writeSnapshot reads it.
    QPdfWriter w(overlay);
    // At 72 dots per inch one painter unit is one point, so the bar at y 400..440 keeps those
    // numbers in the output.
    w.setResolution(72);
    w.setPageLayout(QPageLayout(QPageSize(QSizeF(800, 600), QPageSize::Point, QString(), QPageSize::ExactMatch),
                                QPageLayout::Portrait, QMarginsF()));
    QPainter p(&w);
    p.fillRect(QRectF(0, 400, 800, 40), Qt::red);
    p.drawText(QPointF(100, 500), "overlay text");
  }
  const QString out = dir.file("snapshot.pdf");
  pdf::SnapshotPage page;
  page.sourcePath = source;
  page.size = QSizeF(800, 600);
  page.frameToOutput = QTransform::fromScale(2, 2);
  page.overlayPath = overlay;
  QString error;
  ASSERT_TRUE(pdf::writeSnapshot(page, out, &error)) << error.toStdString();

  const QString info = run("pdfinfo", {out});
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\b"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+800 x 600 pts"))) << info.toStdString();
  // Fonts stay embedded (both the page number and the overlay text).
  const QString fonts = run("pdffonts", {out});
  EXPECT_TRUE(fonts.contains(" yes ")) << fonts.toStdString();
  // Both texts are still text.
  const QString text = run("pdftotext", {out, "-"});
  EXPECT_TRUE(text.contains("overlay text")) << text.toStdString();
  EXPECT_TRUE(text.contains(QRegularExpression("^1$", QRegularExpression::MultilineOption)))
      << text.toStdString();

  // At 72 dpi a point becomes a pixel, so page positions serve as pixel positions below. With
  // -singlefile the name is plain shot.png, without a page number.
  ASSERT_EQ(QProcess::execute("pdftoppm", {"-r", "72", "-png", "-singlefile", out, dir.file("shot")}), 0);
  QImage img(dir.file("shot.png"));
  ASSERT_EQ(img.size(), QSize(800, 600));
  // The source's square (10..30 points) is doubled to 20..60.
  EXPECT_LT(qGray(img.pixel(40, 40)), 60);
  EXPECT_GT(qGray(img.pixel(100, 40)), 230);
  const QColor bar = img.pixelColor(400, 420);
  EXPECT_GT(bar.red(), 200);
  EXPECT_LT(bar.green(), 60);
}

// A page whose content is split over two streams (the colour set in the
// first paints the square of the second).
TEST(PdfSnapshot, ContentInSeveralStreamsStaysOnePage) {
  testsupport::TempDir dir;
  const QString source = dir.file("split.pdf");
  QByteArray pdf = "%PDF-1.4\n";
  QList<int> offsets;
  auto object = [&](const QByteArray& body) {
    // The offset is noted before the object is appended, and the list's new length is its number.
    // Objects are thus numbered from 1 in call order, which the references below rely on: page 3
    // names streams 4 and 5.
    offsets << int(pdf.size());
    pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  auto stream = [&](const QByteArray& data) {
    object("<< /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream");
  };
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents [4 0 R 5 0 R] >>");
  stream("0 0 1 rg");
  stream("10 10 40 40 re f");
  const int xref = int(pdf.size());
  // The size counts object 0, the head of the free list, so five objects give 6. Each entry must
  // be exactly 20 bytes: ten padded digits and the ten characters after them.
  pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (int o : offsets) pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         QByteArray::number(xref) + "\n%%EOF\n";
  QFile f(source);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(pdf);
  f.close();

  pdf::SnapshotPage page;
  page.sourcePath = source;
  page.size = QSizeF(400, 200);
  page.frameToOutput = QTransform::fromScale(2, 2);
  const pdf::Snapshot s = pdf::makeSnapshot(page);
  ASSERT_TRUE(s.ok()) << s.error.toStdString();
  const QString out = dir.file("out.pdf");
  QFile o(out);
  ASSERT_TRUE(o.open(QIODevice::WriteOnly));
  o.write(s.bytes);
  o.close();
  ASSERT_EQ(QProcess::execute("pdftoppm", {"-r", "72", "-png", "-singlefile", out, dir.file("shot")}), 0);
  QImage img(dir.file("shot.png"));
  ASSERT_EQ(img.size(), QSize(400, 200));
  // The square (10..50 up from the bottom) doubled: 20..100 from the left,
  // 100..180 from the top.
  const QColor in = img.pixelColor(60, 140);
  // Without the first stream the fill would be the default black, which fails here.
  EXPECT_GT(in.blue(), 200);
  EXPECT_LT(in.red(), 60);
  EXPECT_GT(qGray(img.pixel(60, 60)), 230);
  EXPECT_GT(qGray(img.pixel(150, 140)), 230);
}

TEST(PdfSnapshot, FailureLeavesNoFile) {
  testsupport::TempDir dir;
  pdf::SnapshotPage page;
  page.sourcePath = dir.file("missing.pdf");
  page.size = QSizeF(100, 100);
  const QString out = dir.file("out.pdf");
  EXPECT_FALSE(pdf::writeSnapshot(page, out));
  EXPECT_FALSE(QFile::exists(out));

  QFile junk(dir.file("junk.pdf"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a pdf");
  junk.close();
  page.sourcePath = junk.fileName();
  QString error;
  EXPECT_FALSE(pdf::writeSnapshot(page, out, &error));
  EXPECT_FALSE(QFile::exists(out));
  // Only junk.pdf may remain; hidden files are counted so that a leftover temporary file with a
  // dot name shows up too.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}
