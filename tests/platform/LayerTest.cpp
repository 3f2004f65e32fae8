/*
 * Checks the layer classes for geometry, ownership, painting and hit testing. The geometry and hit
 * tests ask the layers directly, with no scene; the painting tests put a root into a scene, render
 * it one to one onto a white image and look at its pixels. Layers are held by shared pointers, so
 * several tests follow who keeps a layer alive. A plain QGraphicsScene deletes what it still
 * holds, so the root is detached from it first; a LayerScene lets its layers live.
 */
#include "platform/Layer.h"
#include "platform/LayerScene.h"
#include "platform/LayerShape.h"
#include "platform/LayerText.h"

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr double kPi = 3.14159265358979323846;

void expectNear(QPointF a, QPointF b, double eps = 1e-9) {
  EXPECT_NEAR(a.x(), b.x(), eps);
  EXPECT_NEAR(a.y(), b.y(), eps);
}

// The position places the anchor, by default the centre of the bounds: a box of 100 by 100 at (50,
// 50) has its top-left corner at the superlayer's origin.
std::shared_ptr<Layer> box(QRectF bounds, QPointF position) {
  auto l = std::make_shared<Layer>();
  l->setBounds(bounds);
  l->setPosition(position);
  return l;
}

QImage render(QGraphicsScene& scene, QSize size) {
  QImage img(size, QImage::Format_ARGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  scene.render(&p, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
  return img;
}

}  // namespace

TEST(Layer, AnchorPositionAndTransformPlaceTheBounds) {
  auto parent = box(QRectF(0, 0, 400, 400), QPointF(200, 200));
  parent->setAnchorPoint(QPointF(0, 0));
  auto l = box(QRectF(10, 20, 100, 50), QPointF(200, 100));
  parent->addSublayer(l);
  // The anchor (the bounds' centre, (60, 45)) sits at the position.
  expectNear(l->convertPointTo(QPointF(60, 45), parent.get()), QPointF(200, 100));
  // Half the size off the position: 200 - 50 and 100 - 25. The bounds' own origin, (10, 20), does
  // not enter.
  EXPECT_EQ(l->frame(), QRectF(150, 75, 100, 50));

  // A quarter turn about the anchor swaps the frame's sides.
  l->rotateBy(kPi / 2);
  EXPECT_NEAR(l->transformRotation(), kPi / 2, 1e-12);
  const QRectF f = l->frame();
  EXPECT_NEAR(f.width(), 50, 1e-9);
  EXPECT_NEAR(f.height(), 100, 1e-9);
  // The corner checked next lies (-50, -25) from the anchor; a quarter turn makes that (25, -50),
  // hence (225, 50).
  expectNear(f.center(), QPointF(200, 100));
  // The bounds' top-left corner turns to the right of the anchor (y down).
  expectNear(l->convertPointTo(QPointF(10, 20), parent.get()), QPointF(225, 50));

  l->scaleBy(2);
  EXPECT_NEAR(l->transformScale(), 2, 1e-12);
  EXPECT_NEAR(l->transformRotation(), kPi / 2, 1e-12);
  // Turns add up and leave the scale alone: pi/2 - pi/4 is pi/4, still at twice the size.
  l->rotateBy(-kPi / 4);
  EXPECT_NEAR(l->transformRotation(), kPi / 4, 1e-12);
  EXPECT_NEAR(l->transformScale(), 2, 1e-12);
  expectNear(l->convertPointFrom(l->convertPointTo(QPointF(3, 7), parent.get()), parent.get()), QPointF(3, 7));

  // Texts hang on the middle of their left edge.
  auto t = box(QRectF(0, 0, 80, 20), QPointF(10, 10));
  t->setAnchorPoint(QPointF(0, 0.5));
  // The anchor is halfway down a height of 20, so the top is at 10 - 10 = 0.
  EXPECT_EQ(t->frame(), QRectF(10, 0, 80, 20));
  t->setFrame(QRectF(5, 5, 40, 10));
  // Setting the frame keeps the anchor and solves for the position: the left edge, 5, and the
  // middle of the height, 5 + 10 / 2 = 10.
  EXPECT_EQ(t->position(), QPointF(5, 10));
  EXPECT_EQ(t->bounds().size(), QSizeF(40, 10));
}

TEST(Layer, SublayersKeepTheirOwnOrderAndOwnership) {
  auto canvas = box(QRectF(0, 0, 100, 100), QPointF(50, 50));
  auto a = box(QRectF(0, 0, 10, 10), QPointF(5, 5));
  auto b = box(QRectF(0, 0, 10, 10), QPointF(5, 5));
  auto c = box(QRectF(0, 0, 10, 10), QPointF(5, 5));
  canvas->addSublayer(a);
  canvas->addSublayer(c);
  // Index 1 falls between the two, so the list reads a, b, c.
  canvas->insertSublayer(b, 1);
  ASSERT_EQ(canvas->sublayers().size(), 3u);
  EXPECT_EQ(canvas->sublayers()[1], b);
  EXPECT_EQ(b->superlayer(), canvas.get());
  // The topmost of equal depths is the last in the list.
  EXPECT_EQ(canvas->hitTest(QPointF(5, 5)), c.get());
  // A deeper layer is above whatever its place in the list.
  a->setDepth(0.9);
  EXPECT_EQ(canvas->hitTest(QPointF(5, 5)), a.get());
  a->setDepth(0);
  // Hidden layers and their subtrees are skipped.
  c->setHidden(true);
  EXPECT_EQ(canvas->hitTest(QPointF(5, 5)), b.get());

  // Moving a layer to another superlayer takes it out of the first.
  auto other = box(QRectF(0, 0, 10, 10), QPointF(0, 0));
  other->addSublayer(a);
  EXPECT_EQ(canvas->sublayers().size(), 2u);
  EXPECT_EQ(a->superlayer(), other.get());

  // A removed layer somebody still names stays alive; the superlayer's end
  // does not delete sublayers that others hold.
  std::weak_ptr<Layer> weakB = b;
  std::shared_ptr<Layer> selection = b;
  // The canvas and the selection still hold the layer, so after the removal the selection is its
  // last owner.
  b.reset();
  selection->removeFromSuperlayer();
  EXPECT_FALSE(weakB.expired());
  EXPECT_EQ(selection->superlayer(), nullptr);
  selection.reset();
  EXPECT_TRUE(weakB.expired());

  std::shared_ptr<Layer> held = c;
  canvas.reset();
  EXPECT_EQ(held->superlayer(), nullptr);
  // A QGraphicsItem deletes its child items when it is destroyed, so the superlayer has to
  // unparent its sublayers before it goes.
  EXPECT_EQ(held->parentItem(), nullptr);
}

TEST(Layer, SceneOwnerTakesTopLayersOutFirst) {
  auto top = box(QRectF(0, 0, 10, 10), QPointF(5, 5));
  auto child = box(QRectF(0, 0, 4, 4), QPointF(2, 2));
  top->addSublayer(child);
  {
    QGraphicsScene scene;
    scene.addItem(top.get());
    EXPECT_EQ(child->scene(), &scene);
    child->removeFromSuperlayer();
    // Leaving the superlayer has to mean leaving the scene too; a QGraphicsItem that merely loses
    // its parent stays there as a top-level item.
    EXPECT_EQ(child->scene(), nullptr);
    top->addSublayer(child);
    EXPECT_EQ(child->scene(), &scene);
    // Taken out before the scene ends, since a QGraphicsScene deletes the items it still holds and
    // these belong to the shared pointers.
    top->detachFromScene();
  }
  EXPECT_EQ(top->scene(), nullptr);
  EXPECT_EQ(child->superlayer(), top.get());
}

TEST(Layer, ALayerSceneLeavesItsLayersAlive) {
  auto top = box(QRectF(0, 0, 10, 10), QPointF(5, 5));
  auto child = box(QRectF(0, 0, 4, 4), QPointF(2, 2));
  top->addSublayer(child);
  {
    LayerScene scene;
    scene.addLayer(top.get());
    scene.addLayer(child.get());  // a sublayer stays where it is
    EXPECT_EQ(child->superlayer(), top.get());
  }
  // Nobody called detachFromScene: the scene let go of the layer by itself at its end.
  EXPECT_EQ(top->scene(), nullptr);
  EXPECT_EQ(child->superlayer(), top.get());
}

TEST(Layer, PaintsInListOrder) {
  LayerScene scene;
  auto root = box(QRectF(0, 0, 20, 20), QPointF(10, 10));
  auto red = box(QRectF(0, 0, 20, 20), QPointF(10, 10));
  red->setBackgroundColor(Qt::red);
  auto blue = box(QRectF(0, 0, 20, 20), QPointF(10, 10));
  blue->setBackgroundColor(Qt::blue);
  root->addSublayer(red);
  root->insertSublayer(blue, 0);  // below the red one
  scene.addLayer(root.get());
  EXPECT_EQ(render(scene, QSize(20, 20)).pixelColor(10, 10), QColor(Qt::red));
  blue->removeFromSuperlayer();
  root->addSublayer(blue);
  EXPECT_EQ(render(scene, QSize(20, 20)).pixelColor(10, 10), QColor(Qt::blue));
  // Depth lifts a layer above the later ones.
  red->setDepth(0.9);
  // Red is now first in the list, so its depth alone brings it back on top.
  EXPECT_EQ(render(scene, QSize(20, 20)).pixelColor(10, 10), QColor(Qt::red));
  // Hidden subtrees do not paint.
  root->setHidden(true);
  EXPECT_EQ(render(scene, QSize(20, 20)).pixelColor(10, 10), QColor(Qt::white));
}

TEST(Layer, ClipsToRoundedBoundsAndDrawsContents) {
  LayerScene scene;
  auto root = box(QRectF(0, 0, 60, 60), QPointF(30, 30));
  auto photo = box(QRectF(0, 0, 40, 40), QPointF(20, 20));
  QImage green(4, 4, QImage::Format_ARGB32);
  green.fill(Qt::green);
  photo->setContents(green);
  photo->setCornerRadius(10);
  photo->setMasksToBounds(true);
  // In the photo's coordinates the strip covers x 0 to 60 and y 15 to 25, while the photo ends at
  // x 40.
  auto spill = box(QRectF(0, 0, 60, 10), QPointF(30, 20));  // reaches past the photo
  spill->setBackgroundColor(Qt::blue);
  photo->addSublayer(spill);
  root->addSublayer(photo);
  scene.addLayer(root.get());
  const QImage img = render(scene, QSize(60, 60));
  EXPECT_EQ(img.pixelColor(20, 35), QColor(Qt::green));  // contents, scaled into the bounds
  // This is about 12 from the centre of the corner's arc at (10, 10), more than the radius of 10.
  EXPECT_EQ(img.pixelColor(1, 1), QColor(Qt::white));    // outside the rounded corner
  EXPECT_EQ(img.pixelColor(20, 20), QColor(Qt::blue));
  EXPECT_EQ(img.pixelColor(50, 20), QColor(Qt::white));  // the sublayer is clipped
}

TEST(Layer, HitTestFindsMarkersOfAZeroSizeContainer) {
  auto canvas = box(QRectF(0, 0, 500, 500), QPointF(250, 250));
  auto shape = box(QRectF(0, 0, 100, 100), QPointF(100, 100));
  auto overlay = std::make_shared<Layer>();  // no size of its own
  overlay->setPosition(QPointF(100, 100));
  overlay->scaleBy(0.5);
  auto marker = box(QRectF(0, 0, 24.5, 24.5), QPointF(70.0 / 3, 0));
  overlay->addSublayer(marker);
  canvas->addSublayer(shape);
  canvas->addSublayer(overlay);
  // The marker is 23.33 screen points right of the overlay's point, at half
  // scale: 11.67 canvas units right of (100, 100), 6.1 wide.
  EXPECT_EQ(canvas->hitTest(QPointF(111.67, 101)), marker.get());
  EXPECT_EQ(canvas->hitTest(QPointF(90, 90)), shape.get());
  EXPECT_EQ(canvas->hitTest(QPointF(600, 600)), nullptr);
  // The container's own point hits what lies below it, not the container.
  EXPECT_EQ(canvas->hitTest(QPointF(100, 100)), shape.get());
  // Asked in the marker's own coordinates, not the canvas's.
  EXPECT_FALSE(marker->containsPoint(QPointF(24.5, 0)));  // right edge is outside
  // A clipping container hides children outside its own bounds.
  overlay->setMasksToBounds(true);
  // With no area of its own the overlay now clips its marker away altogether, and the shape below
  // is hit.
  EXPECT_EQ(canvas->hitTest(QPointF(111.67, 101)), shape.get());
  // Clipping goes off again, so the next miss comes from hiding alone.
  overlay->setMasksToBounds(false);
  overlay->setHidden(true);
  EXPECT_EQ(canvas->hitTest(QPointF(111.67, 101)), shape.get());
}

TEST(LayerPath, ElementsRoundTripAndPaintWithWindingFill) {
  Path p;
  p.moveTo(QPointF(1, 2));
  p.lineTo(QPointF(3, 4));
  p.quadTo(QPointF(5, 6), QPointF(7, 8));
  p.cubicTo(QPointF(9, 10), QPointF(11, -12), QPointF(13, 14));
  p.close();
  ASSERT_EQ(p.elements().size(), 5u);
  EXPECT_EQ(p.elements()[2].type, Path::ElementType::Quad);
  EXPECT_EQ(p.elements()[4].type, Path::ElementType::Close);
  // Control points count too: the top edge, -12, comes from the cubic's second one. x runs from 1
  // to 13 and y from -12 to 14, hence 12 by 26.
  EXPECT_EQ(p.boundingBox(), QRectF(1, -12, 12, 26));
  // Closing returns to the start of the subpath, not to the last point, (13, 14).
  EXPECT_EQ(p.currentPoint(), QPointF(1, 2));
  // A QPainterPath starts with the odd-even rule, so the conversion has to set this one.
  EXPECT_EQ(p.toPainterPath().fillRule(), Qt::WindingFill);
  Path q;
  q.append(p);
  EXPECT_EQ(q, p);
  EXPECT_EQ(Path().boundingBox(), QRectF());
  Path dot;
  dot.moveTo(QPointF(4, 5));
  // A lone point keeps its place with a size of zero, unlike the empty path's null rectangle.
  EXPECT_EQ(dot.boundingBox(), QRectF(4, 5, 0, 0));
}

TEST(LayerShape, PaintsStrokeAndFillAndNoStrokeAtWidthZero) {
  QGraphicsScene scene;
  auto root = box(QRectF(0, 0, 100, 100), QPointF(50, 50));
  auto s = std::make_shared<ShapeLayer>();
  Path p;
  p.moveTo(QPointF(10, 10));
  p.lineTo(QPointF(90, 10));
  p.lineTo(QPointF(90, 90));
  p.lineTo(QPointF(10, 90));
  p.close();
  s->setBounds(p.boundingBox());
  // Bounds and position are chosen so that the layer's coordinates fall on the root's, and the
  // pixels below can be read off the path.
  s->setPosition(p.boundingBox().center());
  s->setPath(p);
  s->setLineWidth(4);
  s->setStrokeColor(Qt::red);
  s->setFillColor(QColor(0, 0, 255, 255));
  root->addSublayer(s);
  scene.addItem(root.get());
  QImage img = render(scene, QSize(100, 100));
  // The stroke lies half on each side of the edge at y 10, from 8 to 12, so (3, 3) stays white.
  EXPECT_EQ(img.pixelColor(50, 10), QColor(Qt::red));
  EXPECT_EQ(img.pixelColor(50, 50), QColor(Qt::blue));
  EXPECT_EQ(img.pixelColor(3, 3), QColor(Qt::white));
  // A QPen of width 0 draws a line one pixel wide, so a width of zero has to leave the stroke out.
  // The fill alone starts at 10: row 9 is white and row 11 blue.
  s->setLineWidth(0);
  img = render(scene, QSize(100, 100));
  EXPECT_EQ(img.pixelColor(50, 9), QColor(Qt::white));
  EXPECT_EQ(img.pixelColor(50, 11), QColor(Qt::blue));
  // Half opacity shows through.
  s->setOpacity(0.5);
  img = render(scene, QSize(100, 100));
  // Blue at half strength over white leaves red near 127.
  EXPECT_GT(img.pixelColor(50, 50).red(), 100);
  root->detachFromScene();
}

TEST(LayerText, FractionalSizesMeasureLinearly) {
  TextLayer t;
  t.setText(QStringLiteral("1230 mm"));
  t.setFontSize(15);
  const QSizeF a = t.preferredSize();
  ASSERT_GT(a.width(), 10);
  ASSERT_GT(a.height(), 10);
  t.setFontSize(7.5);
  const QSizeF b = t.preferredSize();
  // Half the font size has to give half the measure, which rounding the size or the glyph widths
  // to whole units would break.
  EXPECT_NEAR(b.width() * 2, a.width(), 1e-9);
  EXPECT_NEAR(b.height() * 2, a.height(), 1e-9);
  t.setText(QString());
  EXPECT_EQ(t.preferredSize().width(), 0);
}

TEST(LayerText, PaintsWhereItMeasures) {
  QGraphicsScene scene;
  auto root = box(QRectF(0, 0, 200, 60), QPointF(100, 30));
  auto t = std::make_shared<TextLayer>();
  t->setText(QStringLiteral("MMMM"));
  t->setFontSize(30);
  t->setTextColor(Qt::black);
  t->setAlignment(TextLayer::Alignment::Center);
  const QSizeF s = t->preferredSize();
  // As wide as the root and centred on it, so the middle of the text falls at x 100.
  t->setBounds(QRectF(0, 0, 200, s.height()));
  t->setPosition(QPointF(100, 30));
  root->addSublayer(t);
  scene.addItem(root.get());
  const QImage img = render(scene, QSize(200, 60));
  // Both start outside the image, so the first dark pixel sets both, and right stays -1 when
  // nothing was drawn.
  int left = 200, right = -1;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x)
      if (img.pixelColor(x, y).lightness() < 128) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_GE(right, 0);
  // Centred ink, about as wide as measured.
  EXPECT_NEAR((left + right) / 2.0, 100, 3);
  // A measured width includes the space at the sides of the glyphs, so the ink may differ from it
  // by a fifth.
  EXPECT_NEAR(right - left, s.width(), s.width() * 0.2);
  root->detachFromScene();
}
