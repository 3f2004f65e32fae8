/*
 * Checks the camera marker from creation through saving, cloning, selection and export. Markers
 * are made from a position or a stored record, and take their scale from the zoom held in the
 * drawing state at that moment, so the tests set the zoom first. Selecting a marker hands its
 * number and photo to the one overlay layer that the context owns, which the markers share. The
 * drawing state also holds the counter from which clones take their numbers.
 */
#include "document/QVCameraLayer.h"

#include <cmath>
#include <gtest/gtest.h>

#include "document/QVObjectsContext.h"
#include "document/QVSubSymbolsLayer.h"
#include "support/ObjectsTestContext.h"
#include "support/PaintedBox.h"
#include "support/TempDir.h"

namespace {

// The overlay is copied out of ctx, so ctx must stay declared above it: members are initialised in
// the order of declaration.
struct Camera : ::testing::Test {
  testsupport::ObjectsTestContext ctx;
  std::shared_ptr<QVSubSymbolsLayer> overlay = ctx.overlay;
};

// A record with each key filled in, so the round trip can compare whole maps. It is locked and has
// a photo, which the clone and highlight tests build on.
QVariantMap record() {
  return QVariantMap{{"CameraId", "c1"},         {"Position", "{300, 150}"}, {"Number", "4"},
                     {"PhotoFile", "p4.jpg"},    {"IsLocked", true},         {"Angle", 1.0},
                     {"IsPhotoUpdated", true},   {"VersionInfo", "3.1"}};
}

}  // namespace

TEST_F(Camera, PlacedAtZoomTwoDraws35PointsOnScreen) {
  ctx.state()->setPdfScale(2);
  auto cam = QVCameraLayer::initWithPosition(ctx.objects, QPointF(100, 100), "1");
  // The scale is the inverse of the zoom, 1 / 2 = 0.5, so the 35-unit marker measures 17.5 on the
  // page and 35 again once the canvas doubles it.
  EXPECT_NEAR(cam->getScale(), 0.5, 1e-9);
  EXPECT_NEAR(cam->frame().width(), 17.5, 1e-9);
  // The canvas shown at zoom 2: the marker covers 35 view points.
  auto canvas = std::make_shared<Layer>();
  canvas->setAnchorPoint(QPointF(0, 0));
  canvas->setAffineTransform(QTransform::fromScale(2, 2));
  canvas->addSublayer(cam);
  EXPECT_NEAR(cam->sceneBoundingRect().width(), 35, 1e-6);
  // The resting depth; highlight() raises it to 0.9.
  EXPECT_EQ(cam->depth(), 0.1);
  EXPECT_FALSE(cam->contents().isNull());
  EXPECT_FALSE(cam->camTextLayer()->isHidden());
  EXPECT_EQ(cam->camTextLayer()->position(), QPointF(40.95, 17.412935));
  EXPECT_EQ(cam->camTextLayer()->fontSize(), 15);
}

TEST_F(Camera, RecordRoundTripAtAnotherZoom) {
  ctx.state()->setPdfScale(2);
  auto cam = QVCameraLayer::initWithDictionary(ctx.objects, record());
  ASSERT_TRUE(cam);
  EXPECT_NEAR(cam->getRotation(), 1.0, 1e-6);
  // The record holds no scale: it comes from the current zoom, so the same record opened at
  // another zoom gets another scale.
  EXPECT_NEAR(cam->getScale(), 0.5, 1e-6);
  EXPECT_EQ(cam->position(), QPointF(300, 150));
  EXPECT_TRUE(cam->isLocked());
  EXPECT_TRUE(cam->isPhotoUpdated);
  // Comparing the whole map also catches a key that is added, dropped or written with another form
  // of value.
  EXPECT_EQ(cam->getDictionary(), record());
  // Missing keys read as empty; a record that is no dictionary is refused.
  auto bare = QVCameraLayer::initWithDictionary(ctx.objects, QVariantMap{});
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->cameraId.isEmpty());
  EXPECT_EQ(bare->position(), QPointF(0, 0));
  EXPECT_FALSE(QVCameraLayer::initWithDictionary(ctx.objects, QString("camera")));
}

TEST_F(Camera, CloneTakesTheNextNumberAndNoPhoto) {
  auto cam = QVCameraLayer::initWithDictionary(ctx.objects, record());
  // Set after the original is made, so that the clone alone draws on it: the clone takes 9 and
  // leaves 10 for the next camera.
  ctx.state()->setCameraNumber(9);
  auto copy = cam->clonedCamera();
  EXPECT_EQ(copy->number, "9");
  EXPECT_EQ(copy->camTextLayer()->text(), "9");
  EXPECT_EQ(ctx.objects.cameraNumber(), 10);
  EXPECT_EQ(copy->position(), cam->position());
  EXPECT_NEAR(copy->getRotation(), cam->getRotation(), 1e-9);
  EXPECT_TRUE(copy->isLocked());
  EXPECT_TRUE(copy->photoFile.isEmpty());
  EXPECT_FALSE(copy->isPhotoUpdated);
  // The clone gets an id of its own. Sharing the original's would leave two cameras that records
  // could not tell apart.
  EXPECT_FALSE(copy->cameraId.isEmpty());
  EXPECT_NE(copy->cameraId, cam->cameraId);
}

TEST_F(Camera, HighlightShowsPhotoAndNumberInTheOverlay) {
  const QString photos = ctx.photosFolder();
  auto cam = QVCameraLayer::initWithDictionary(ctx.objects, record());
  // record() gives a locked camera, and this test selects an unlocked one.
  cam->setIsLocked(false);
  cam->highlight();
  EXPECT_EQ(cam->depth(), 0.9);
  // The overlay shows the number while the camera is selected, so the marker's own label is hidden
  // meanwhile.
  EXPECT_TRUE(cam->camTextLayer()->isHidden());
  EXPECT_FALSE(overlay->isHidden());
  EXPECT_EQ(overlay->position(), cam->position());
  EXPECT_EQ(overlay->camTextLayer()->text(), "4");
  EXPECT_FALSE(overlay->photoLayer()->isHidden());  // shown empty: the file is missing
  EXPECT_EQ(cam->photoPath(), photos + "/p4.jpg");
  cam->unhighlight();
  EXPECT_TRUE(overlay->isHidden());
  // Making a camera while something is selected hides the overlay.
  overlay->showAtPosition(QPointF(1, 1), false, 2);
  // The returned camera is dropped at once; creating it is what hides the overlay.
  QVCameraLayer::initWithPosition(ctx.objects, QPointF(5, 5), "2");
  EXPECT_TRUE(overlay->isHidden());
}

TEST_F(Camera, PhotoNamesStayInsideThePhotoFolder) {
  const QString photos = ctx.photosFolder();
  auto cam = QVCameraLayer::initWithPosition(ctx.objects, QPointF(), "1");
  // A parent step, an absolute path, a climb that starts inside a subfolder, and the bare parent
  // folder.
  for (const char* bad : {"../secret.jpg", "/etc/passwd", "a/../../b.jpg", ".."}) {
    cam->photoFile = bad;
    EXPECT_TRUE(cam->photoPath().isEmpty()) << bad;
    // The overlay gets the name directly, not through the camera's photoPath(), so it has to
    // refuse it by itself. A refused name hides the photo layer, whereas a missing file leaves it
    // shown and empty.
    overlay->setPhotoFile(bad);
    overlay->showAtPosition(QPointF(), false, 3);
    EXPECT_TRUE(overlay->photoLayer()->isHidden()) << bad;
  }
}

TEST_F(Camera, NumberLabelAndItsExportDrawing) {
  auto cam = QVCameraLayer::initWithPosition(ctx.objects, QPointF(100, 200), "12");
  const QSizeF natural = cam->camTextLayer()->preferredSize();
  // The label's box is cut to 82 percent of the height the text asks for.
  EXPECT_NEAR(cam->camTextLayer()->bounds().height(), natural.height() * 0.82, 1e-9);
  ctx.state()->setTextScaleDownValueWhileExport(2);
  const QRect drawn = testsupport::paintedBox(
      [&](QPainter* p) { cam->camTextLayer()->getTextContext(p, cam.get()); });
  // 7 units right of the centre, at about the centre's height.
  ASSERT_FALSE(drawn.isEmpty());
  // The camera sits at x = 100, so the text should start near 107. The tolerance leaves room for
  // the shape of the glyphs.
  EXPECT_NEAR(drawn.left(), 107, 4);
  EXPECT_NEAR(drawn.center().y(), 200, 6);
}
