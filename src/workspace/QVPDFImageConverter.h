#pragma once
// An image as a one-page PDF document whose page has the image's size at a
// resolution (96 dots per inch unless told).

#include <QByteArray>
#include <QImage>

class QVPDFImageConverter {
 public:
  static QByteArray convertImageToPDF(const QImage& image);
  static QByteArray convertImageToPDF(const QImage& image, double resolution);
  // No data when either resolution is 0 or less, or the image is empty.
  static QByteArray convertImageToPDF(const QImage& image, double horizontalResolution,
                                      double verticalResolution);
};
