/*
 * Checks that sublayers are painted in the order of their list, and by depth first where depths
 * differ. Each test stacks equal squares on one spot in a root layer, changes the list, then
 * renders the scene and reads the pixel where the topmost square shows. Removal in bulk is also
 * checked against the list, the parent links and the scene's item count, which have to agree. The
 * layers belong to shared pointers while a scene deletes the items it still has, so each test
 * detaches the root at its end.
 */
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "platform/Layer.h"

namespace {

// The position places the centre, so the square covers 0 to 10 both ways and squares made here
// hide one another completely.
std::shared_ptr<Layer> square(QColor c) {
  auto l = std::make_shared<Layer>();
  l->setBounds(QRectF(0, 0, 10, 10));
  l->setPosition(QPointF(5, 5));
  l->setBackgroundColor(c);
  return l;
}

// The page is white and drawn one to one, so white means that nothing was painted at the point,
// which has to lie within 20 by 20.
QColor paintedAt(QGraphicsScene& scene, QPointF p) {
  QImage img(20, 20, QImage::Format_ARGB32);
  img.fill(Qt::white);
  QPainter painter(&img);
  scene.render(&painter, QRectF(0, 0, 20, 20), QRectF(0, 0, 20, 20));
  painter.end();
  return img.pixelColor(p.toPoint());
}

}  // namespace

TEST(LayerStacking, PaintingFollowsTheListAfterAppendsAndInserts) {
  QGraphicsScene scene;
  auto root = std::make_shared<Layer>();
  root->setBounds(QRectF(0, 0, 20, 20));
  root->setAnchorPoint(QPointF(0, 0));
  scene.addItem(root.get());
  auto red = square(Qt::red), green = square(Qt::green), blue = square(Qt::blue);
  root->addSublayer(red);
  root->addSublayer(green);
  EXPECT_EQ(paintedAt(scene, QPointF(5, 5)), QColor(Qt::green));
  root->insertSublayer(blue, 0);  // below both
  EXPECT_EQ(paintedAt(scene, QPointF(5, 5)), QColor(Qt::green));
  red->removeFromSuperlayer();
  root->addSublayer(red);  // back on top
  EXPECT_EQ(paintedAt(scene, QPointF(5, 5)), QColor(Qt::red));
  // Added again without being removed first, which has to move it to the end.
  root->addSublayer(blue);  // moved from the bottom to the top
  EXPECT_EQ(paintedAt(scene, QPointF(5, 5)), QColor(Qt::blue));
  root->detachFromScene();
}

TEST(LayerStacking, RemovingSublayersWhereLeavesNoneInTheSceneAndKeepsTheOthersInOrder) {
  QGraphicsScene scene;
  auto root = std::make_shared<Layer>();
  root->setBounds(QRectF(0, 0, 20, 20));
  root->setAnchorPoint(QPointF(0, 0));
  scene.addItem(root.get());
  auto red = square(Qt::red), green = square(Qt::green), blue = square(Qt::blue), grey = square(Qt::gray);
  red->setName("x");
  blue->setName("x");
  auto inner = square(Qt::yellow);
  blue->addSublayer(inner);
  for (auto& l : {red, green, blue, grey}) root->addSublayer(l);
  root->removeSublayersWhere([](const Layer* l) { return l->name() == "x"; });
  ASSERT_EQ(root->sublayers().size(), 2u);
  EXPECT_EQ(root->sublayers()[0], green);
  EXPECT_EQ(root->sublayers()[1], grey);
  for (auto* l : {red.get(), blue.get(), inner.get()}) EXPECT_EQ(l->scene(), nullptr);
  EXPECT_EQ(red->superlayer(), nullptr);
  EXPECT_EQ(red->parentItem(), nullptr);
  EXPECT_EQ(inner->superlayer(), blue.get());
  // The root, green and grey; the yellow one left with blue though its own name does not match.
  EXPECT_EQ(scene.items().size(), 3);
  EXPECT_EQ(paintedAt(scene, QPointF(5, 5)), QColor(Qt::gray));
  root->insertSublayer(red, 1);  // between the two kept ones
  EXPECT_EQ(paintedAt(scene, QPointF(5, 5)), QColor(Qt::gray));
  root->removeAllSublayers();
  EXPECT_TRUE(root->sublayers().empty());
  EXPECT_EQ(scene.items().size(), 1);
  root->detachFromScene();
}

// Many at once, of several depths, on a page never painted and on one
// painted: the scene drops them in its own order, the others stay as
// they were.
TEST(LayerStacking, RemovingManyOfSeveralDepthsLeavesTheRestInOrder) {
  for (bool painted : {false, true}) {
    QGraphicsScene scene;
    auto root = std::make_shared<Layer>();
    root->setBounds(QRectF(0, 0, 20, 20));
    root->setAnchorPoint(QPointF(0, 0));
    root->setMasksToBounds(true);
    scene.addItem(root.get());
    std::vector<std::shared_ptr<Layer>> all;
    for (int i = 0; i < 300; ++i) {
      auto l = square(QColor::fromHsv(i % 360, 255, 255));
      l->setDepth((i % 3) * 0.1);
      l->setName(i % 4 ? "x" : "keep");
      root->addSublayer(l);
      all.push_back(l);
    }
    if (painted) paintedAt(scene, QPointF(5, 5));
    root->removeSublayersWhere([](const Layer* l) { return l->name() == "x"; });
    ASSERT_EQ(root->sublayers().size(), 75u) << painted;
    for (size_t i = 0; i < all.size(); ++i) {
      const bool kept = i % 4 == 0;
      EXPECT_EQ(all[i]->scene() != nullptr, kept) << i;
      EXPECT_EQ(all[i]->parentItem() == root.get(), kept) << i;
      EXPECT_DOUBLE_EQ(all[i]->depth(), (i % 3) * 0.1) << i;  // a removed one may come back
      // One in four stays, so the layer made as number 8 is now at place 2.
      if (kept) {
        EXPECT_EQ(root->sublayers()[i / 4], all[i]) << i;
      }
    }
    EXPECT_EQ(scene.items().size(), 76);
    // The topmost kept one of the highest depth shows.
    const QColor shown = paintedAt(scene, QPointF(5, 5));
    int which = -1;
    // The 300 hues are all different, so the colour names one layer.
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i]->backgroundColor().rgb() == shown.rgb()) which = int(i);
    // Kept ones are multiples of 4, and the top depth, 0.2, belongs to i % 3 == 2: that is 8, 20
    // and so on up to 296.
    EXPECT_EQ(which, 296) << painted;
    root->detachFromScene();
  }
}
