// The Pac-Man run: its steps, its trail and its end at a tap.
#include <QTest>
#include <deque>
#include <gtest/gtest.h>

#include "workspace/QVPacmanAnimationView.h"

namespace {

// Random values in the order given, then zeros.
QVPacmanAnimationView::Random scripted(std::deque<quint32> values) {
  auto q = std::make_shared<std::deque<quint32>>(std::move(values));
  return [q]() -> quint32 {
    if (q->empty()) return 0;
    const quint32 v = q->front();
    q->pop_front();
    return v;
  };
}

TEST(QVPacmanAnimationViewTest, HorizontalRunStepsSixtyAndEndsAtTheEdge) {
  QWidget screen;
  screen.resize(320, 480);
  // a = 0 < b = 200: a run from the left edge at y 200; the next run is
  // vertical (a = 100, b = 7 % 480) from (100, 0).
  QVPacmanAnimationView* v = QVPacmanAnimationView::startOver(&screen, scripted({0, 200, 100, 7}));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->geometry(), screen.rect());
  EXPECT_TRUE(v->isRunning());
  EXPECT_EQ(v->pacmanTimer().interval(), 1000);
  EXPECT_TRUE(v->isHorizontalAnimation());
  EXPECT_EQ(v->pacmanCenter(), QPointF(0, 200));
  QList<double> xs;
  for (int i = 0; i < 5; ++i) {
    v->pacmanTimerTriggered();
    xs << v->pacmanCenter().x();
    // The trail ends 50 points behind the sprite's centre.
    EXPECT_EQ(v->pathRef()->currentPosition(), QPointF(xs.back() - 50, 200));
  }
  EXPECT_EQ(xs, (QList<double>{60, 120, 180, 240, 300}));
  v->pacmanTimerTriggered();  // 360 would be past the edge
  EXPECT_FALSE(v->isHorizontalAnimation());
  EXPECT_EQ(v->pacmanCenter(), QPointF(100, 0));
  // The first run's trail reached the edge; the new run starts a subpath.
  const QPainterPath& path = *v->pathRef();
  ASSERT_GE(path.elementCount(), 2);
  EXPECT_EQ(QPointF(path.elementAt(path.elementCount() - 2)), QPointF(320, 200));
  EXPECT_TRUE(path.elementAt(path.elementCount() - 1).isMoveTo());
  v->pacmanTimerTriggered();
  EXPECT_EQ(v->pacmanCenter(), QPointF(100, 60));
  EXPECT_EQ(v->pathRef()->currentPosition(), QPointF(100, 10));
}

TEST(QVPacmanAnimationViewTest, ATapStopsItAndTakesEveryRunAway) {
  QWidget screen;
  screen.resize(320, 480);
  QPointer<QVPacmanAnimationView> first = QVPacmanAnimationView::startOver(&screen);
  QPointer<QVPacmanAnimationView> second = QVPacmanAnimationView::startOver(&screen);
  ASSERT_TRUE(first && second);
  screen.show();
  QTest::mouseClick(second.data(), Qt::LeftButton, {}, QPoint(150, 150));
  EXPECT_FALSE(second->isRunning());
  EXPECT_FALSE(second->pathRef().has_value());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  EXPECT_TRUE(second.isNull());
}

TEST(QVPacmanAnimationViewTest, NoRunOnAViewWithoutArea) {
  for (QSize size : {QSize(0, 480), QSize(320, 0), QSize(0, 0)}) {
    QWidget screen;
    screen.resize(size);
    screen.setFixedSize(size);
    EXPECT_EQ(QVPacmanAnimationView::startOver(&screen), nullptr);
    EXPECT_TRUE(screen.findChildren<QVPacmanAnimationView*>().isEmpty());
  }
}

}  // namespace
