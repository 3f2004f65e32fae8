/*
 * Checks how touch points become a sketch: a start point opens the current path, further points
 * extend it or move its end depending on modes and command, and a commit turns it into a numbered
 * segment. The next segment number then works as an undo cursor over the committed list. Command,
 * zoom, view rotation and device kind come from the fixture, so a test sets them before the calls
 * that depend on them.
 */
#include "DocumentFixture.h"
#include "document/QVShapePath.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

class QVShapePathTest : public DocumentTest {};

// What the canvas would be told: the sketch shown and the buttons' counts.
struct SketchView : QVShapePathView {
  Path shown;
  // Keeps each call rather than the last one, so a test can also show that no call was made.
  std::vector<std::pair<int, int>> buttons;
  void updateTempLayerPath(const Path& p) override { shown = p; }
  void updateShapeButtonsEnableDisable(int next, int n) override { buttons.emplace_back(next, n); }
};

void expectNear(QPointF a, QPointF b, double eps = 1e-4) {
  EXPECT_NEAR(a.x(), b.x(), eps) << "y " << a.y();
  EXPECT_NEAR(a.y(), b.y(), eps) << "x " << a.x();
}

// Runs one gesture from touch to commit. The list needs at least one point, as the first is read
// before the loop.
void stroke(QVShapePath& s, std::initializer_list<QPointF> points) {
  auto it = points.begin();
  s.setPathStartPoint(*it++);
  for (; it != points.end(); ++it) s.addToShapePath(*it);
  s.addCurrentPathToAllPaths();
}

}  // namespace

TEST_F(QVShapePathTest, OrthoSnapsHorizontalOrVertical) {
  QVShapePath s{ctx()};
  EXPECT_EQ(s.getOrthoPointFrom(QPointF(0, 0), QPointF(10, 20)), QPointF(10, 20));  // off
  s.setIsOrthoOn(true);
  struct Case {
    QPointF to, snapped;
  } cases[] = {
      {{10, 20}, {0, 20}}, {{10, 10}, {10, 0}}, {{20, -30}, {0, -30}}, {{-40, 5}, {-40, 0}},
  };
  // The larger absolute distance decides the axis: for (20, -30), 20 < 30, so x returns to 0 and y
  // stays. The tie at (10, 10) goes to horizontal.
  for (const auto& c : cases) EXPECT_EQ(s.getOrthoPointFrom(QPointF(0, 0), c.to), c.snapped);
}

TEST_F(QVShapePathTest, LinearStrokeDrawsToAboveTheFingerAndOrthoWins) {
  setCommand(COMMAND_DRAW_SHAPE);
  QVShapePath s{ctx()};
  s.setIsLinearOn(true);
  s.setPathStartPoint(QPointF(100, 200));
  s.addToShapePath(QPointF(120, 150));
  // In linear mode a new point moves the end instead of being appended, so (120, 150) leaves no
  // trace.
  s.addToShapePath(QPointF(100, 100));
  // One straight line from the start to 30 points above the finger.
  ASSERT_EQ(s.currentBezierPath().allPointsArray().size(), 2);
  expectNear(s.currentBezierPath().getLastPoint(), QPointF(100, 70));

  // The gap is screen points: at k = 2 half as many canvas units; turned
  // by the view rotation.
  setZoom(2);
  expectNear(s.getGapCalculatedPoint(QPointF(100, 100)), QPointF(100, 85));
  setZoom(1);
  setViewRotation(kPi / 2);
  // Unturned, the gap is (0, -30), as y grows downwards. A quarter turn makes it (30, 0), hence x
  // = 100 + 30.
  expectNear(s.getGapCalculatedPoint(QPointF(100, 100)), QPointF(130, 100));
  setViewRotation(0);

  s.setIsOrthoOn(true);
  // With the gap the end would be (110, 10), 10 across and 190 up from the start, so it snaps to
  // vertical and x returns to 100.
  s.addToShapePath(QPointF(110, 40));
  expectNear(s.currentBezierPath().getLastPoint(), QPointF(100, 10));
  EXPECT_EQ(s.currentBezierPath().allPointsArray().size(), 2);

  // Free-hand takes the touch points themselves.
  QVShapePath f{ctx()};
  f.setPathStartPoint(QPointF(0, 0));
  f.addToShapePath(QPointF(5, 5));
  f.addToShapePath(QPointF(9, 2));
  EXPECT_EQ(f.currentBezierPath().allPointsArray(), (QStringList{"{0, 0}", "{5, 5}", "{9, 2}"}));
  EXPECT_EQ(f.getPath().elements().size(), 3u);
}

TEST_F(QVShapePathTest, CommitsStrokesButNotTaps) {
  setCommand(COMMAND_DRAW_SHAPE);
  SketchView view;
  QVShapePath s{ctx(), &view};
  std::vector<std::pair<int, int>>& buttons = view.buttons;
  s.setPathStartPoint(QPointF(5, 5));
  s.addCurrentPathToAllPaths();  // a tap
  EXPECT_EQ(s.nextSegmentNo(), 1);
  EXPECT_TRUE(s.allBezierPathsArray().empty());
  EXPECT_TRUE(buttons.empty());
  stroke(s, {{0, 0}, {100, 0}, {200, 0}});  // height 0 is still a stroke
  EXPECT_EQ(s.nextSegmentNo(), 2);
  EXPECT_EQ(s.allBezierPathsArray().size(), 1u);
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0], std::make_pair(2, 1));
}

TEST_F(QVShapePathTest, ContinueStartsAtTheLastEnd) {
  setCommand(COMMAND_DRAW_SHAPE);
  QVShapePath s{ctx()};
  s.setIsContinueOn(true);
  stroke(s, {{0, 0}, {50, 60}});
  s.setPathStartPoint(QPointF(300, 300));
  EXPECT_EQ(s.startPoint(), QPointF(50, 60));
  EXPECT_EQ(s.currentBezierPath().allPointsArray().first(), "{50, 60}");
}

TEST_F(QVShapePathTest, UndoThenANewStrokeDropsTheUndoneSegment) {
  setCommand(COMMAND_DRAW_SHAPE);
  SketchView view;
  QVShapePath s{ctx(), &view};
  const Path& shown = view.shown;
  stroke(s, {{0, 0}, {10, 0}});
  stroke(s, {{0, 10}, {10, 10}});
  // Two strokes leave the number at 3. At 2 only the first segment is drawn, one move and one
  // line, while the second stays in the list for redo.
  s.setNextSegmentNo(s.nextSegmentNo() - 1);  // undo
  s.showShape();
  EXPECT_EQ(shown.elements().size(), 2u);
  // Redo brings it back; undo again and draw something new.
  s.setNextSegmentNo(3);
  s.showShape();
  EXPECT_EQ(shown.elements().size(), 4u);
  s.setNextSegmentNo(2);
  s.showShape();
  // Committing at number 2 first cuts the list back to one segment and then appends, so the stroke
  // from (0, 10) cannot be redone.
  stroke(s, {{0, 20}, {10, 20}});
  ASSERT_EQ(s.allBezierPathsArray().size(), 2u);
  EXPECT_EQ(s.allBezierPathsArray()[0].allPointsArray().first(), "{0, 0}");
  EXPECT_EQ(s.allBezierPathsArray()[1].allPointsArray().first(), "{0, 20}");
  EXPECT_EQ(s.nextSegmentNo(), 3);
  // An out-of-range segment number shows what there is instead of reading
  // past the list.
  s.setNextSegmentNo(9);
  s.showShape();
  EXPECT_EQ(shown.elements().size(), 4u);
}

TEST_F(QVShapePathTest, RulerEndsShortOfTheFingerWithTicks) {
  setPhone(true);
  setCommand(COMMAND_DRAW_RULER);
  struct Case {
    double k;
    QPointF finger, end;
  } cases[] = {
      {1, {100, 3}, {70, 0}},
      {2, {100, 3}, {85, 0}},
      {1, {0, 0}, {-30, 0}},  // finger on the start: direction 0
      {2, {0, 0}, {-15, 0}},
  };
  // Each case sets the zoom before drawing, because gap and tick length are both divided by it:
  // 100 - 30 / 2 = 85. Ortho flattens the finger's y of 3 to 0, which keeps the ticks vertical.
  for (const auto& c : cases) {
    setZoom(c.k);
    QVShapePath s{ctx()};
    s.setIsOrthoOn(true);
    s.setPathStartPoint(QPointF(0, 0));
    EXPECT_FALSE(s.rulerTextLayer()->isHidden());
    s.addToShapePath(c.finger);
    expectNear(s.endPoint(), c.end);
    // Segment, then a 10-screen-point tick across each end.
    const auto& e = s.getPath().elements();
    ASSERT_EQ(e.size(), 6u);
    const double h = 5 / c.k;
    // Elements 2 and 4 open the ticks at start and end. Which side a tick starts from is left
    // free, so only the distance and the opposite signs are checked.
    for (int i : {2, 4}) {
      const double x = i == 2 ? 0.0 : c.end.x();
      EXPECT_EQ(e[size_t(i)].type, Path::ElementType::Move);
      EXPECT_NEAR(e[size_t(i)].points[0].x(), x, 1e-4);
      EXPECT_NEAR(e[size_t(i) + 1].points[0].x(), x, 1e-4);
      EXPECT_NEAR(std::abs(e[size_t(i)].points[0].y()), h, 1e-4);
      EXPECT_NEAR(e[size_t(i)].points[0].y(), -e[size_t(i) + 1].points[0].y(), 1e-4);
    }
    EXPECT_NEAR(s.rulerTextLayer()->actualValue(), std::abs(c.end.x()), 1e-4);
  }
  // On a tablet the end stays 50 points short; a line gets no ticks and
  // hides the label.
  setPhone(false);
  setZoom(1);
  setCommand(COMMAND_DRAW_LINE);
  QVShapePath s{ctx()};
  s.setPathStartPoint(QPointF(0, 0));
  EXPECT_TRUE(s.rulerTextLayer()->isHidden());
  s.addToShapePath(QPointF(0, 200));
  expectNear(s.endPoint(), QPointF(0, 150));
  EXPECT_EQ(s.getPath().elements().size(), 2u);
}

TEST_F(QVShapePathTest, AreaClosesOverDistinctPoints) {
  setCommand(COMMAND_DRAW_AREA);
  QVShapePath s{ctx()};
  s.setIsContinueOn(true);
  stroke(s, {{0, 0}, {100, 0}});
  s.setPathStartPoint(QPointF(400, 400));  // continue: starts at (100, 0)
  s.addToShapePath(QPointF(100, 50));
  s.addToShapePath(QPointF(0, 50));
  s.addCurrentPathToAllPaths();
  // The rectangle is 100 by 50. Its corner (100, 0), stored by both strokes, adds nothing to the
  // area.
  EXPECT_FLOAT_EQ(s.closeCurrentPath(), 5000.0f);
  const auto& e = s.getPath().elements();
  ASSERT_EQ(e.size(), 6u);  // five points (one repeated) and the close
  EXPECT_EQ(e.back().type, Path::ElementType::Close);

  // Fewer than three points enclose nothing. The triangle runs the opposite way round to the
  // rectangle above, yet its area is positive too.
  EXPECT_EQ(QVShapePath::getPolygonArea({}), 0.0f);
  EXPECT_EQ(QVShapePath::getPolygonArea({"{0, 0}", "{10, 10}"}), 0.0f);
  EXPECT_FLOAT_EQ(QVShapePath::getPolygonArea({"{0, 0}", "{0, 10}", "{10, 0}"}), 50.0f);
}

TEST_F(QVShapePathTest, NewPathKeepsModesAndLabel) {
  setCommand(COMMAND_DRAW_SHAPE);
  QVShapePath s{ctx()};
  s.setIsOrthoOn(true);
  stroke(s, {{0, 0}, {10, 0}});
  auto label = s.rulerTextLayer();
  // The label has to remain the same object, not merely an equal one, so a holder of it need not
  // fetch it again.
  s.newPath();
  EXPECT_TRUE(s.isPathEmpty());
  EXPECT_EQ(s.nextSegmentNo(), 1);
  EXPECT_TRUE(s.allBezierPathsArray().empty());
  EXPECT_TRUE(s.isOrthoOn());
  EXPECT_EQ(s.rulerTextLayer(), label);
}
