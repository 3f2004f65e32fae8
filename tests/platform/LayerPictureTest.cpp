// A container that draws its still sublayers from one picture must show
// what drawing every layer shows, however its sublayers change.
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>

#include "platform/LayerShape.h"
#include "support/Wait.h"

namespace {

// Counts how often it draws itself.
class CountingShape : public ShapeLayer {
 public:
  int paints = 0;

 protected:
  void paintContent(QPainter* p) override {
    ++paints;
    ShapeLayer::paintContent(p);
  }
};

struct Page {
  QGraphicsScene scene;
  QGraphicsView view{&scene};
  std::shared_ptr<Layer> root = std::make_shared<Layer>();
  std::vector<std::shared_ptr<CountingShape>> shapes;

  // More than 150: the others are short strokes along the bottom edge.
  explicit Page(bool picture, int count = 150) {
    root->setAnchorPoint(QPointF(0, 0));
    root->setBounds(QRectF(0, 0, 240, 200));
    root->setPosition(QPointF(0, 0));
    root->setMasksToBounds(true);
    root->setCachesStillSublayers(picture);
    for (int i = 0; i < count; ++i) {
      auto s = std::make_shared<CountingShape>();
      Path path;
      if (i < 150) {
        const QPointF a((i * 37) % 220 + 5, (i * 53) % 180 + 5);
        path.moveTo(a);
        path.lineTo(a + QPointF(18 + i % 7, 9 - i % 11));
        path.lineTo(a + QPointF(4, 16));
      } else {
        const QPointF a((i * 7) % 230 + 5, 188 + i % 9);
        path.moveTo(a);
        path.lineTo(a + QPointF(3, 1));
      }
      s->setBounds(QRectF(0, 0, 240, 200));
      s->setAnchorPoint(QPointF(0, 0));
      s->setPosition(QPointF(0, 0));
      s->setPath(path);
      s->setLineWidth(1 + i % 4);
      // Some translucent, so the order of blending shows.
      s->setStrokeColor(QColor::fromHsv((i * 29) % 360, 200, 200, i % 3 ? 255 : 120));
      if (i % 5 == 0) s->setFillColor(QColor(0, 120, 255, 60));
      root->addSublayer(s);
      shapes.push_back(s);
    }
    scene.addItem(root.get());
    scene.setSceneRect(0, 0, 240, 200);
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view.setBackgroundBrush(QColor(250, 245, 230));
    view.resize(240, 200);
    view.show();
    testsupport::settle();
  }
  ~Page() { root->detachFromScene(); }

  QImage shown() { return view.viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32); }
  QImage rendered() {
    QImage img(240, 200, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    scene.render(&p, QRectF(0, 0, 240, 200), QRectF(0, 0, 240, 200));
    return img;
  }
  // One step of a drag: the move and the repaint it causes.
  void drag(int index, QPointF by) {
    shapes[size_t(index)]->setPosition(shapes[size_t(index)]->position() + by);
    testsupport::settle(20);
  }
  // The main thread's CPU time of one step of a drag, until painted.
  double frameCpuMs(int index, QPointF by) {
    const int before = shapes[size_t(index)]->paints;
    timespec t0{}, t1{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
    shapes[size_t(index)]->setPosition(shapes[size_t(index)]->position() + by);
    testsupport::waitFor([&] { return shapes[size_t(index)]->paints > before; }, 2000);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
    return (t1.tv_sec - t0.tv_sec) * 1e3 + (t1.tv_nsec - t0.tv_nsec) / 1e6;
  }
  int stillPaints(int except) const {
    int n = 0;
    for (size_t i = 0; i < shapes.size(); ++i)
      if (int(i) != except) n += shapes[i]->paints;
    return n;
  }
};

// The largest difference of two pictures in one channel of one pixel. The
// still layers are blended into the transparent picture first and then onto
// the page, which may round otherwise than blending them onto the
// page one by one (a level or two where translucent ones overlap); a wrong,
// missing or stale layer differs by far more.
int differ(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 256;
  int most = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int m = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
      most = std::max(most, m);
    }
  return most;
}
constexpr int kRounding = 2;

}  // namespace

TEST(LayerPicture, ShowsWhatDrawingEveryLayerShowsThroughDragsAndChanges) {
  Page drawn(false), pictured(true);
  auto both = [&](const std::function<void(Page&)>& step) {
    step(drawn);
    step(pictured);
  };
  ASSERT_LE(differ(pictured.shown(), drawn.shown()), kRounding);

  // A drag of one raised above the others (as a selection is): after its
  // first step the still ones are no longer drawn.
  both([](Page& p) {
    p.shapes[40]->setDepth(1);
    p.drag(40, QPointF(3, 2));
  });
  const int still = pictured.stillPaints(40);
  for (int k = 0; k < 6; ++k) both([k](Page& p) { p.drag(40, QPointF(k % 2 ? -5 : 4, 3)); });
  EXPECT_TRUE(pictured.shapes[40]->isDrawnLive());
  EXPECT_EQ(pictured.stillPaints(40), still);
  EXPECT_LE(differ(pictured.shown(), drawn.shown()), kRounding);

  // A still one changes under the dragged one, one goes, one comes.
  both([](Page& p) {
    p.shapes[41]->setStrokeColor(Qt::black);
    p.shapes[41]->setLineWidth(6);
    testsupport::settle(20);
  });
  EXPECT_LE(differ(pictured.shown(), drawn.shown()), kRounding);
  both([](Page& p) {
    p.shapes[60]->removeFromSuperlayer();
    p.root->insertSublayer(p.shapes[60], 3);
    p.shapes[70]->setHidden(true);
    testsupport::settle(20);
  });
  both([](Page& p) { p.drag(40, QPointF(-2, 5)); });
  EXPECT_LE(differ(pictured.shown(), drawn.shown()), kRounding);

  // A render into an image (an export) draws every layer itself.
  EXPECT_LE(differ(pictured.rendered(), drawn.rendered()), kRounding);

  // The view scrolls: everything is drawn again, and the next drag
  // pictures anew.
  both([](Page& p) {
    p.view.setSceneRect(0, 0, 480, 400);
    p.view.resize(200, 160);
    p.view.centerOn(120, 100);
    testsupport::settle(20);
  });
  EXPECT_FALSE(pictured.shapes[40]->isDrawnLive());
  for (int k = 0; k < 3; ++k) both([](Page& p) { p.drag(12, QPointF(2, -1)); });
  EXPECT_LE(differ(pictured.shown(), drawn.shown()), kRounding);

  // Many change at once during a drag (a zoom end relabels every ruler):
  // more than a picture pays for, so all are drawn one by one until the
  // next painting, and the drag after it pictures anew.
  both([](Page& p) {
    for (size_t i = 0; i < p.shapes.size(); i += 2) p.shapes[i]->setLineWidth(2 + i % 3);
    testsupport::settle(20);
  });
  EXPECT_LE(differ(pictured.shown(), drawn.shown()), kRounding);
  for (auto& s : pictured.shapes) EXPECT_FALSE(s->isDrawnLive());
  both([](Page& p) { p.drag(40, QPointF(2, 1)); });
  EXPECT_TRUE(pictured.shapes[40]->isDrawnLive());
  const int pictureMade = pictured.stillPaints(40);
  both([](Page& p) { p.drag(40, QPointF(-1, 2)); });
  EXPECT_EQ(pictured.stillPaints(40), pictureMade);
  EXPECT_LE(differ(pictured.shown(), drawn.shown()), kRounding);

  // Many go at once while one is dragged, some below and some above the
  // ones that stay: what stays shows as drawn, and the dragged one too.
  both([](Page& p) {
    p.shapes[5]->setDepth(-1);  // kept, in front of every other
    std::set<const Layer*> going;
    for (size_t i = 0; i < p.shapes.size(); ++i)
      if (i % 3 == 1 && i != 40 && i != 90) going.insert(p.shapes[i].get());
    p.root->removeSublayersWhere([&going](const Layer* l) { return going.count(l) > 0; });
    testsupport::settle(20);
  });
  EXPECT_EQ(pictured.root->sublayers().size(), 101u);
  EXPECT_EQ(pictured.shapes[4]->depth(), 0);  // gone, with the depth it had
  for (int k = 0; k < 3; ++k) both([](Page& p) { p.drag(40, QPointF(1, 2)); });
  EXPECT_LE(differ(pictured.shown(), drawn.shown()), kRounding);

  // A removed still one paints again wherever it goes next.
  both([](Page& p) {
    p.shapes[90]->removeFromSuperlayer();
    testsupport::settle(20);
  });
  auto other = std::make_shared<Layer>();
  other->setBounds(QRectF(0, 0, 240, 200));
  other->setAnchorPoint(QPointF(0, 0));
  QGraphicsScene scene;
  scene.addItem(other.get());
  other->addSublayer(pictured.shapes[90]);
  const int before = pictured.shapes[90]->paints;
  QImage img(240, 200, QImage::Format_ARGB32);
  QPainter painter(&img);
  scene.render(&painter);
  painter.end();
  EXPECT_GT(pictured.shapes[90]->paints, before);
  other->detachFromScene();
}

// A frame of a drag costs what lies under the dragged one, not what the
// page holds: with the dragged one among thousands of siblings, the scene
// walked all of them twice a frame, to find what changed and to draw.
TEST(LayerPicture, ADragFrameCostsTheSameWithThousandsMoreElsewhere) {
  Page few(true), many(true, 20150);
  for (Page* p : {&few, &many}) {
    p->shapes[0]->setDepth(1);
    p->drag(0, QPointF(2, 1));
    p->drag(0, QPointF(-2, 1));
  }
  // In turns, so a busy spell of the machine falls on both.
  std::vector<double> a, b;
  for (int k = 0; k < 21; ++k) {
    const QPointF by(k % 2 ? -2 : 2, 1);
    a.push_back(few.frameCpuMs(0, by));
    b.push_back(many.frameCpuMs(0, by));
  }
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  const double fewMs = a[a.size() / 2], manyMs = b[b.size() / 2];
  // Walking 20,000 layers costs tens of times a frame of 150.
  EXPECT_LT(manyMs, 3 * fewMs + 0.3) << fewMs << " ms with 150, " << manyMs << " ms with 20,150";
}

// Drags of one at the depth of the others, below many of them: what is drawn
// after the picture keeps its order through the drag, the changes around it,
// a render, a scroll, and afterwards.
TEST(LayerPicture, KeepsTheOrderOfEqualDepthsThroughADragBelowOthers) {
  Page drawn(false), pictured(true);
  auto both = [&](const std::function<void(Page&)>& step) {
    step(drawn);
    step(pictured);
  };
  auto same = [&](const char* when) {
    EXPECT_LE(differ(pictured.shown(), drawn.shown()), kRounding) << when;
  };
  struct Step {
    const char* what;
    std::function<void(Page&)> act;
  };
  const std::vector<Step> steps{
      {"a drag of one among the last", [](Page& p) { p.drag(125, QPointF(3, 2)); }},
      {"more of the drag",
       [](Page& p) {
         for (int k = 0; k < 4; ++k) p.drag(125, QPointF(k % 2 ? -4 : 5, 1));
       }},
      {"one above it changes",
       [](Page& p) {
         p.shapes[140]->setLineWidth(7);
         p.drag(125, QPointF(1, 1));
       }},
      {"one below it changes",
       [](Page& p) {
         p.shapes[30]->setStrokeColor(Qt::darkRed);
         p.drag(125, QPointF(1, -2));
       }},
      {"one comes in the middle",
       [](Page& p) {
         auto s = std::make_shared<CountingShape>();
         s->setBounds(QRectF(0, 0, 240, 200));
         s->setAnchorPoint(QPointF(0, 0));
         Path path;
         path.moveTo(QPointF(20, 20));
         path.lineTo(QPointF(200, 170));
         s->setPath(path);
         s->setLineWidth(9);
         s->setStrokeColor(QColor(0, 160, 0, 140));
         p.root->insertSublayer(s, 126);
         p.shapes.push_back(s);
         p.drag(125, QPointF(-2, 1));
       }},
      {"one above it goes",
       [](Page& p) {
         p.shapes[145]->removeFromSuperlayer();
         p.drag(125, QPointF(2, 2));
       }},
      {"the dragged one goes",
       [](Page& p) {
         p.shapes[125]->removeFromSuperlayer();
         testsupport::settle(20);
       }},
      {"another drag",
       [](Page& p) {
         for (int k = 0; k < 3; ++k) p.drag(118, QPointF(k % 2 ? -3 : 3, 2));
       }},
      {"it goes behind the others during the drag",
       [](Page& p) {
         p.drag(118, QPointF(-1, 2));
         p.shapes[118]->setDepth(-1);
         p.drag(118, QPointF(1, -2));
       }},
      {"the view scrolls during it",
       [](Page& p) {
         p.view.setSceneRect(0, 0, 480, 400);
         p.view.centerOn(150, 110);
         testsupport::settle(20);
         p.drag(118, QPointF(1, 1));
         p.drag(118, QPointF(1, 1));
       }},
  };
  for (const Step& step : steps) {
    both(step.act);
    same(step.what);
    EXPECT_LE(differ(pictured.rendered(), drawn.rendered()), kRounding) << step.what << ", rendered";
    // Rendered while the picture was in use: the view still shows the same.
    testsupport::settle(20);
    same(step.what);
  }
}
