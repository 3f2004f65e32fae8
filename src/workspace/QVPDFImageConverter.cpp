/*
 * Draws the image over a whole PDF page written to memory. The shorter overloads only fill in
 * resolutions and end in the last one.
 */
#include "workspace/QVPDFImageConverter.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

QByteArray QVPDFImageConverter::convertImageToPDF(const QImage& image) {
  return convertImageToPDF(image, 96.0);
}

QByteArray QVPDFImageConverter::convertImageToPDF(const QImage& image, double resolution) {
  return convertImageToPDF(image, resolution, resolution);
}

QByteArray QVPDFImageConverter::convertImageToPDF(const QImage& image, double horizontalResolution,
                                                  double verticalResolution) {
  if (horizontalResolution <= 0 || verticalResolution <= 0 || image.isNull()) return {};
  // Points from the image's size in points times its scale, that is its pixels.
  const double s = image.devicePixelRatio();
  // The scale cancels out, leaving pixels * 72 / resolution: 960 pixels at 96 give 720 points.
  const QSizeF points(image.width() / s * s * 72.0 / horizontalResolution,
                      image.height() / s * s * 72.0 / verticalResolution);
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  {
    // The inner block destroys the painter, then the writer, before the return, so the document is
    // finished when the bytes are handed back.
    QPdfWriter writer(&buffer);
    writer.setCreator(QString());
    writer.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter(&writer);
    if (!painter.isActive()) return {};
    // Device units per point: at a writer resolution of 1200, 720 points become 12000 units.
    const double k = writer.resolution() / 72.0;
    painter.drawImage(QRectF(0, 0, points.width() * k, points.height() * k), image);
  }
  return out;
}
