/*
 * Makes file contents in memory, with the variant number changing the hue of an image or the page
 * width of a drawing.
 */
#include "support/FileFixtures.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include "platform/Files.h"
#include "support/PdfFixtures.h"

namespace testsupport {
namespace {

QByteArray imageBytes(int variant, const char* format) {
  QImage image(48, 40, QImage::Format_RGB32);
  // Variants 1 and 2 get hues 47 and 94; as 47 and 360 share no factor, a hue returns only after
  // 360 variants.
  image.fill(QColor::fromHsv((variant * 47) % 360, 200, 220));
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return buffer.data();
}

}  // namespace

QByteArray drawingBytes(int variant) {
  QTemporaryDir dir;
  const QString path = dir.filePath("d.pdf");
  // Variant 1 is a page 301 wide; a failed write gives empty bytes.
  if (!writeDrawnPdf(path, {QSizeF(300 + variant, 200)})) return {};
  return files::readAll(path).value_or(QByteArray());
}

QByteArray pngBytes(int variant) { return imageBytes(variant, "PNG"); }
QByteArray jpegBytes(int variant) { return imageBytes(variant, "JPEG"); }

}  // namespace testsupport
