/*
 * Checks the marker overlay of a selected object: one layer moved to the object's point on the
 * canvas, with its markers at offsets in its own coordinates. Showing it picks the marker places
 * by object kind and their visibility from the settings and the lock state; a ruler needs a second
 * call with its end points. Zoom and rotation are applied to the overlay as a whole, which is how
 * the markers keep their screen size.
 */
#include "document/QVSubSymbolsLayer.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

#include "document/QVObjectsContext.h"
#include "platform/Device.h"
#include "support/ObjectsTestContext.h"
#include "support/TempDir.h"

namespace {

// Sideways distance, about 23.33, of the lock and delete markers from the overlay's point for
// shapes and texts; cameras and symbols use 28.
constexpr double kD = 70.0 / 3.0;

struct Overlay : ::testing::Test {
  // Has to be declared before the two pointers below, since members are initialised in declaration
  // order and both are taken from it.
  testsupport::ObjectsTestContext ctx;
  std::shared_ptr<Layer> canvas = ctx.canvas;
  std::shared_ptr<QVSubSymbolsLayer> overlay = ctx.overlay;
};

void expectNear(QPointF got, QPointF want, double tol = 0.02) {
  EXPECT_NEAR(got.x(), want.x(), tol);
  EXPECT_NEAR(got.y(), want.y(), tol);
}

}  // namespace

TEST_F(Overlay, MadeHiddenWithEveryMarkerInOrder) {
  auto bare = std::make_shared<QVSubSymbolsLayer>(ctx.objects);
  EXPECT_TRUE(bare->isHidden());
  EXPECT_TRUE(bare->sublayers().empty());
  EXPECT_EQ(bare->depth(), 1.0);
  const auto& subs = overlay->sublayers();
  ASSERT_EQ(subs.size(), 7u);
  EXPECT_EQ(subs[0].get(), overlay->lockLayer());
  EXPECT_EQ(subs[1].get(), overlay->deleteLayer());
  EXPECT_EQ(subs[2].get(), overlay->camTextLayer());
  EXPECT_EQ(subs[3].get(), overlay->photoLayer());
  EXPECT_EQ(subs[4].get(), overlay->gotoFormLayer());
  EXPECT_TRUE(overlay->gotoFormLayer()->isHidden());
  EXPECT_FALSE(overlay->lockLayer()->showsLocked());
  EXPECT_EQ(overlay->lockLayer()->bounds().size(), QSizeF(24.5, 24.5));
  expectNear(overlay->camTextLayer()->position(), QPointF(kD, 0));
  EXPECT_EQ(overlay->photoLayer()->bounds().width(), 210);
  expectNear(overlay->photoLayer()->position(), QPointF(0, 105 + 17.5));
  expectNear(overlay->gotoFormLayer()->position(), QPointF(5, -25));
  EXPECT_EQ(overlay->circleLayer1()->bounds().width(), 50);
  EXPECT_FALSE(overlay->lockLayer()->contents().isNull());
  EXPECT_FALSE(overlay->deleteLayer()->contents().isNull());
}

TEST_F(Overlay, MarkerPlacesByKind) {
  struct Case {
    int kind, shapeType;
    QPointF lock, del;
  } cases[] = {
      {1, 1, {kD, 0}, {-kD, 0}},          // free-hand shape
      {1, 5, {kD, -20}, {-kD, -20}},      // area
      {2, 0, {kD, -14}, {-kD, -14}},      // text
      {3, 0, {28, -24.5}, {-28, -24.5}},  // camera
      {6, 0, {28, -24.5}, {-28, -24.5}},  // symbol
  };
  // One overlay serves all the cases, so a marker place left over from the previous kind would be
  // noticed. Lock and delete mirror each other about the overlay's point.
  for (const Case& c : cases) {
    overlay->showAtPosition(QPointF(100, 200), false, c.kind, c.shapeType);
    EXPECT_FALSE(overlay->isHidden());
    EXPECT_EQ(overlay->position(), QPointF(100, 200));
    expectNear(overlay->lockLayer()->position(), c.lock);
    expectNear(overlay->deleteLayer()->position(), c.del);
    EXPECT_FALSE(overlay->lockLayer()->isHidden());
    EXPECT_FALSE(overlay->deleteLayer()->isHidden());
  }
}

TEST_F(Overlay, RulerDrawnRightToLeftFoldsIntoTheRightHalfPlane) {
  for (auto [s, e] : {std::pair{QPointF(300, 100), QPointF(100, 100)},
                      std::pair{QPointF(100, 100), QPointF(300, 100)}}) {
    // The overlay goes to the ruler's middle first, (300 + 100) / 2 = 200, because the marker
    // places checked below are measured from there.
    overlay->showAtPosition(QPointF(200, 100), false, 1, 3);
    overlay->showCirclesWithLockDelete(false, s, e, canvas.get());
    // Lock right of the middle, delete left, both 17 below the segment.
    expectNear(overlay->lockLayer()->position(), QPointF(kD, 17), 0.1);
    expectNear(overlay->deleteLayer()->position(), QPointF(-kD, 17), 0.1);
    // Drawn right to left, the segment has an angle of half a turn. It is folded to 0, so the
    // markers stay upright and both directions give the same layout.
    EXPECT_NEAR(overlay->lockLayer()->transformRotation(), 0, 0.01);
    EXPECT_FALSE(overlay->circleLayer1()->isHidden());
    // Handles 50 screen points beyond each end, outwards.
    const QPointF h1 = canvas->convertPointFrom(overlay->circleLayer1()->position(), overlay.get());
    const QPointF h2 = canvas->convertPointFrom(overlay->circleLayer2()->position(), overlay.get());
    expectNear(h1, s + (s.x() < e.x() ? QPointF(-50, 0) : QPointF(50, 0)));
    expectNear(h2, e + (s.x() < e.x() ? QPointF(50, 0) : QPointF(-50, 0)));
  }
  // A ruler going up and to the left turns its markers by the folded angle.
  overlay->showCirclesWithLockDelete(false, QPointF(300, 300), QPointF(200, 200), canvas.get());
  // atan2(-100, -100) is about -2.36; adding pi gives about 0.79, which is back in the right half
  // plane.
  EXPECT_NEAR(overlay->lockLayer()->transformRotation(), -2.36 + M_PI, 0.01);
}

TEST_F(Overlay, SettingsAndLockDecideTheMarkers) {
  ctx.settings()->setIsShowLockSymbol(false);
  ctx.settings()->setIsShowDeleteSymbol(true);
  // The lock setting hides the lock marker here. The delete marker and both handles are hidden by
  // the object being locked, although the delete setting is on.
  overlay->showAtPosition(QPointF(10, 10), true, 1, 3);
  overlay->showCirclesWithLockDelete(true, QPointF(0, 0), QPointF(100, 0), canvas.get());
  EXPECT_TRUE(overlay->lockLayer()->isHidden());
  EXPECT_TRUE(overlay->deleteLayer()->isHidden());
  EXPECT_TRUE(overlay->circleLayer1()->isHidden());
  EXPECT_TRUE(overlay->circleLayer2()->isHidden());

  ctx.settings()->setIsShowLockSymbol(true);
  ctx.settings()->setIsShowDeleteSymbol(false);
  overlay->showAtPosition(QPointF(10, 10), false, 2);
  EXPECT_FALSE(overlay->lockLayer()->isHidden());
  EXPECT_FALSE(overlay->lockLayer()->showsLocked());
  expectNear(overlay->lockLayer()->position(), QPointF(kD, -14));
  EXPECT_TRUE(overlay->deleteLayer()->isHidden());

  ctx.settings()->setIsShowDeleteSymbol(true);
  overlay->showAtPosition(QPointF(10, 10), true, 3);
  EXPECT_TRUE(overlay->lockLayer()->showsLocked());
  EXPECT_TRUE(overlay->deleteLayer()->isHidden());  // a locked object is never deleted
  overlay->hide();
  EXPECT_TRUE(overlay->isHidden());
}

TEST_F(Overlay, CameraPhotoAndNumberAreShownOnce) {
  QImage photo(20, 20, QImage::Format_RGB32);
  photo.fill(Qt::green);
  ASSERT_TRUE(photo.save(ctx.photosFolder() + "/p1.jpg"));
  // File name and number are set before showing, which uses them and then clears both. The name is
  // looked up inside the photos folder.
  overlay->setPhotoFile("p1.jpg");
  overlay->setCamNumber("4");
  overlay->showAtPosition(QPointF(50, 50), false, 3);
  EXPECT_FALSE(overlay->photoLayer()->isHidden());
  EXPECT_FALSE(overlay->photoLayer()->contents().isNull());
  EXPECT_FALSE(overlay->camTextLayer()->isHidden());
  EXPECT_EQ(overlay->camTextLayer()->text(), "4");
  expectNear(overlay->camTextLayer()->position(), QPointF(kD, 0));
  EXPECT_TRUE(overlay->photoFile().isEmpty());
  EXPECT_TRUE(overlay->camNumber().isEmpty());
  // Nothing new without a new photo file.
  overlay->hidePhoto();
  overlay->showPhoto();
  EXPECT_TRUE(overlay->photoLayer()->isHidden());
  // A name that leaves the photo folder shows no photo.
  overlay->setPhotoFile("../p1.jpg");
  overlay->showAtPosition(QPointF(50, 50), false, 3);
  EXPECT_TRUE(overlay->photoLayer()->isHidden());
}

TEST_F(Overlay, KeepsItsScreenSizeAndTurnsWithTheDevice) {
  overlay->updateRotationTo(M_PI / 2);
  // The scale is the inverse of the zoom, 1 / 4 = 0.25. Scale and rotation are updated separately,
  // and neither update may disturb the other's value.
  overlay->updateScaleTo(4);
  EXPECT_NEAR(overlay->getScale(), 0.25, 1e-9);
  EXPECT_NEAR(overlay->getRotation(), M_PI / 2, 1e-9);
  overlay->updateRotationTo(0);
  EXPECT_NEAR(overlay->getScale(), 0.25, 1e-9);
  overlay->showAtPosition(QPointF(100, 100), false, 2);
  // On a canvas shown four times enlarged the marker spans 24.5 points.
  const QRectF lockInCanvas = canvas->mapRectFromItem(overlay->lockLayer(), overlay->lockLayer()->bounds());
  EXPECT_NEAR(lockInCanvas.width() * 4, 24.5, 1e-6);
}

TEST_F(Overlay, TapOnTheLockMarkerHitsIt) {
  overlay->updateScaleTo(2);
  overlay->showAtPosition(QPointF(400, 300), false, 3);
  // The lock marker's centre in canvas coordinates: 28 and 24.5 screen
  // points from the overlay's point at zoom 2.
  const QPointF tap(400 + 28 / 2.0, 300 - 24.5 / 2.0);
  // The tap is at (414, 287.75). The hit has to be the marker itself, not the overlay that holds
  // it; once the overlay is hidden, the same tap falls through to the canvas.
  Layer* hit = canvas->hitTest(tap);
  EXPECT_NE(dynamic_cast<QVLockLayer*>(hit), nullptr);
  Layer* del = canvas->hitTest(QPointF(400 - 14, 300 - 12.25));
  EXPECT_NE(dynamic_cast<QVDeleteLayer*>(del), nullptr);
  overlay->hide();
  EXPECT_EQ(canvas->hitTest(tap), canvas.get());
}

TEST_F(Overlay, GoToFormShowsAlone) {
  overlay->showAtPosition(QPointF(10, 10), false, 1, 5);
  // Lock and delete are visible from the call above, so this shows that the form marker replaces
  // them instead of joining them.
  overlay->showGoToFormAtPosition(QPointF(70, 80));
  EXPECT_EQ(overlay->position(), QPointF(70, 80));
  EXPECT_FALSE(overlay->gotoFormLayer()->isHidden());
  EXPECT_TRUE(overlay->lockLayer()->isHidden());
  EXPECT_TRUE(overlay->deleteLayer()->isHidden());
  overlay->hideGotoFormImage();
  EXPECT_TRUE(overlay->gotoFormLayer()->isHidden());
}

TEST_F(Overlay, PhoneSizes) {
  ctx.drawingSettings.phone = true;
  // The fixture's overlay was built before the flag was set, so a new one is needed. Handles
  // shrink from 50 to 30 and the photo from 210 to 105, but the lock marker keeps its 24.5.
  auto phone = QVSubSymbolsLayer::initWithSubSymbols(ctx.objects);
  EXPECT_EQ(phone->circleLayer1()->bounds().width(), 30);
  EXPECT_EQ(phone->photoLayer()->bounds().width(), 105);
  EXPECT_EQ(phone->gotoFormLayer()->bounds().width(), 20);
  EXPECT_EQ(phone->lockLayer()->bounds().width(), 24.5);
}
