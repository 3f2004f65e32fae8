// The photo steps: reduction, the turn by device class and camera, and the
// photo drawing's PDF read back with pdfinfo.
#include <QProcess>
#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>

#include "context/QVSession.h"
#include "support/TempDir.h"
#include "workspace/QVCameraVC.h"
#include "workspace/QVPDFImageConverter.h"

namespace {

using camera::Facing;

// Checks that an image is scaled so that its longer side becomes 1024, whichever side that is, and
// that one already within 1024 keeps its size. For 3264 x 2448 the factor is 1024 / 3264, which
// takes 2448 to 768. In the 1025 x 10 case the short side works out at 9.99 and must come out as
// 10, so cutting off the fraction would fail.
TEST(QVCameraVCTest, ReducesTheLongerSideToExactly1024) {
  const std::vector<std::pair<QSize, QSize>> cases = {
      {{3264, 2448}, {1024, 768}},  {{2448, 3264}, {768, 1024}}, {{1000, 800}, {1000, 800}},
      {{1024, 1024}, {1024, 1024}}, {{1025, 10}, {1024, 10}},    {{4000, 3000}, {1024, 768}},
  };
  for (const auto& [in, out] : cases) {
    QImage image(in, QImage::Format_RGB32);
    image.fill(Qt::red);
    EXPECT_EQ(QVCameraVC::reduceImageSize(image).size(), out) << in.width() << "x" << in.height();
  }
}

// Picks rows where one input changes the answer. On DEVICE_TYPE_IPAD at 0 the rear camera gives pi
// / 2 for a plain photo but 0 for a photo drawing; on DEVICE_TYPE_IPAD_RETINA at pi the rear
// drawing gives pi and the front one 0.
TEST(QVCameraVCTest, RotationTableByDeviceClassCameraAndPurpose) {
  const double pi = M_PI;
  struct Case {
    int device;
    double vr;
    Facing facing;
    bool photoDrawing;
    double expected;
  };
  const std::vector<Case> cases = {
      {DEVICE_TYPE_IPAD, 0, Facing::Rear, false, pi / 2},
      {DEVICE_TYPE_IPAD, 0, Facing::Rear, true, 0},
      {DEVICE_TYPE_IPAD, 0, Facing::Front, false, pi / 2},
      {DEVICE_TYPE_IPAD, pi, Facing::Front, true, 3 * pi / 2},
      {DEVICE_TYPE_IPAD, pi / 2, Facing::Rear, false, 0},
      {DEVICE_TYPE_IPAD, 3 * pi / 2, Facing::Rear, true, 3 * pi / 2},
      {DEVICE_TYPE_IPAD_RETINA, pi, Facing::Rear, true, pi},
      {DEVICE_TYPE_IPAD_RETINA, pi, Facing::Rear, false, 0},
      {DEVICE_TYPE_IPAD_RETINA, pi, Facing::Front, true, 0},
      {DEVICE_TYPE_IPHONE_35_INCH, pi / 2, Facing::Rear, true, pi / 2},
      {DEVICE_TYPE_IPHONE_35_INCH, pi / 2, Facing::Front, false, 0},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(QVCameraVC::getImageRotation(c.device, c.vr, c.facing, c.photoDrawing), float(c.expected))
        << c.device << " " << c.vr << " " << int(c.facing) << c.photoDrawing;
  // These never turn a photo.
  for (int device : {DEVICE_TYPE_UNKNOWN, DEVICE_TYPE_IPHONE, DEVICE_TYPE_IPHONE_4_INCH})
    for (double vr : {0.0, pi / 2, pi, 3 * pi / 2})
      for (Facing f : {Facing::Rear, Facing::Front})
        for (bool drawing : {false, true})
          EXPECT_EQ(QVCameraVC::getImageRotation(device, vr, f, drawing), 0.0f);
}

// The image is wider than high and has a single black corner, so the swapped size proves a quarter
// turn and the corner's new place proves its direction. Pure black at (19, 0) also shows that the
// turn blends no neighbouring pixels.
TEST(QVCameraVCTest, AQuarterTurnIsClockwiseOnScreenAndExact) {
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  image.setPixelColor(0, 0, Qt::black);  // top left
  const QImage turned = QVCameraVC::imageRotatedByRadians(float(M_PI / 2), image);
  ASSERT_EQ(turned.size(), QSize(20, 40));
  // The top-left corner goes to the top right.
  EXPECT_EQ(turned.pixelColor(19, 0), QColor(Qt::black));
  EXPECT_EQ(QVCameraVC::imageRotatedByRadians(float(M_PI), image).size(), QSize(40, 20));
}

// A PDF point is 1/72 inch, so at 96 dpi a side of 1024 pixels becomes 1024 * 72 / 96 = 768
// points, and 768 pixels become 576.
TEST(QVPDFImageConverterTest, PageIsThreeQuartersOfThePixelsAt96Dpi) {
  QImage image(1024, 768, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  testsupport::TempDir dir;
  const QByteArray pdf = QVPDFImageConverter::convertImageToPDF(image);
  ASSERT_FALSE(pdf.isEmpty());
  QFile f(dir.file("photo.pdf"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(pdf);
  // Closing flushes QFile's buffer; pdfinfo is a separate process and reads only what has reached
  // the file.
  f.close();
  QProcess p;
  p.start("pdfinfo", {f.fileName()});
  // Also fails when pdfinfo can't be started, so the test needs that program on the path.
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString info = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\b"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+768 x 576 pts"))) << info.toStdString();
  // At 72 dpi the page has the pixel size; no resolution, no page.
  EXPECT_FALSE(QVPDFImageConverter::convertImageToPDF(image, 72.0).isEmpty());
  EXPECT_TRUE(QVPDFImageConverter::convertImageToPDF(image, 0.0).isEmpty());
  EXPECT_TRUE(QVPDFImageConverter::convertImageToPDF(image, 96.0, -1.0).isEmpty());
}

}  // namespace
