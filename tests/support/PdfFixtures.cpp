/*
 * Writes the PDF files the tests open, by two routes. writeDrawnPdf lets QPdfWriter and a painter
 * make ordinary pages. The other writers compose PDF objects as text and pass them to
 * writeObjects, which numbers them, records their byte offsets and adds the cross-reference table
 * and trailer. One-page files go through writePage first, which fixes objects 1 to 4. Each writer
 * reports success as a bool.
 */
#include "support/PdfFixtures.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "platform/NumberText.h"

namespace testsupport {

bool writeDrawnPdf(const QString& path, const QList<QSizeF>& pageSizes) {
  // Without a size there is no first page to lay out, so this returns before the writer is made.
  if (pageSizes.isEmpty()) return false;
  QPdfWriter writer(path);
  // At 72 dots per inch one painter unit is one point, so the coordinates below are points.
  writer.setResolution(72);
  auto layoutFor = [](const QSizeF& s) {
    return QPageLayout(QPageSize(s, QPageSize::Point, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
  };
  writer.setPageLayout(layoutFor(pageSizes.first()));
  QPainter p;
  if (!p.begin(&writer)) return false;
  for (int i = 0; i < pageSizes.size(); ++i) {
    if (i > 0) {
      // A page layout applies to pages begun after it is set, so it comes before newPage(); the
      // first page got its layout before begin().
      writer.setPageLayout(layoutFor(pageSizes[i]));
      writer.newPage();
    }
    p.fillRect(QRectF(10, 10, 20, 20), Qt::black);
    QFont f = p.font();
    f.setPointSizeF(12);
    p.setFont(f);
    p.drawText(QRectF(QPointF(0, 0), pageSizes[i]), Qt::AlignCenter, QString::number(i + 1));
  }
  return p.end();
}

namespace {

QByteArray n(double v) { return num::shortest(v).toLatin1(); }

// The object at index i gets number i + 1. The trailer names object 1 as the root, so the catalog
// must come first in the list.
bool writeObjects(const QString& path, const QList<QByteArray>& objects) {
  QByteArray out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  QList<qsizetype> offsets;
  for (int i = 0; i < objects.size(); ++i) {
    // The offset is taken before the object's text is added. The header is 15 bytes long, so
    // object 1 is entered as 0000000015.
    offsets.append(out.size());
    out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const qsizetype xref = out.size();
  // The table also counts the free entry 0: four objects give "0 5" here and /Size 5 in the
  // trailer.
  out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (qsizetype o : offsets) out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
  out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         QByteArray::number(xref) + "\n%%EOF\n";
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(out) == out.size();
}

}  // namespace

namespace {
bool writePage(const QString& path, const QRectF& media, const QByteArray& extraEntries, const QByteArray& content,
               const QByteArray& resources, const QList<QByteArray>& moreObjects = {}) {
  // A MediaBox holds two corners, not a size: QRectF(10, 20, 100, 200) becomes [10 20 110 220].
  const QByteArray box = "[" + n(media.left()) + " " + n(media.top()) + " " + n(media.right()) + " " +
                         n(media.bottom()) + "]";
  // The references between these objects are fixed text, so their order must stay; moreObjects
  // follow from number 5.
  return writeObjects(path, QList<QByteArray>{
                                "<< /Type /Catalog /Pages 2 0 R >>",
                                "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                "<< /Type /Page /Parent 2 0 R /MediaBox " + box + " " + extraEntries +
                                    " /Contents 4 0 R /Resources << " + resources + " >> >>",
                                "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
                                    "endstream",
                            } + moreObjects);
}
}  // namespace

bool writeRawPdf(const QString& path, const QRectF& media, const QString& extraEntries,
                 const QList<QRectF>& blackRects) {
  QByteArray content = "0 0 0 rg\n";
  // PDF user space has y growing upwards, so r.y() is the rectangle's lower edge on an unrotated
  // page.
  for (const QRectF& r : blackRects)
    content += n(r.x()) + " " + n(r.y()) + " " + n(r.width()) + " " + n(r.height()) + " re f\n";
  return writePage(path, media, extraEntries.toLatin1(), content, QByteArray());
}

bool writeContentPdf(const QString& path, const QRectF& media, const QByteArray& content,
                     const QByteArray& resources, const QList<QByteArray>& moreObjects) {
  return writePage(path, media, QByteArray(), content, resources, moreObjects);
}

bool writeEmptyPdf(const QString& path) {
  return writeObjects(path, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"});
}

}  // namespace testsupport
