/*
 * Drives the gesture recognisers with made-up touch frames and checks the states and values they
 * report. A frame lists the fingers with their phases and carries a time in milliseconds; a
 * recogniser moves from Possible through Began and Changed to Ended or Cancelled, calls its
 * handler at each report and then falls back to Possible. Some tests feed a recogniser directly,
 * others go through a GestureHost, which also turns mouse, wheel and touch events of a widget into
 * gestures and passes one finger on to a touch receiver. Handlers that reset a value after reading
 * it receive increments instead of totals.
 */
#include "platform/Gesture.h"
#include "platform/GestureHost.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "support/Input.h"
#include "support/Wait.h"
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>

using namespace gesture;

namespace {

using Phase = TouchPoint::Phase;

TouchPoint tp(int id, QPointF p, Phase ph) { return TouchPoint{id, p, ph}; }

// Records state and location at the moment of each report, because a finished recogniser already
// reads Possible once feed returns. The handler keeps a pointer to this object, so a Log has to
// stay where it is while its recogniser is being fed.
struct Log {
  std::vector<State> states;
  std::vector<QPointF> locations;
  void attach(Recognizer& r) {
    r.setHandler([this](Recognizer& g) {
      states.push_back(g.state());
      locations.push_back(g.location());
    });
  }
};

// Two fingers placed symmetrically about a centre, at a distance and angle.
QList<TouchPoint> pair(QPointF c, double dist, double angle, Phase ph0, Phase ph1) {
  // h is half the vector between the fingers. A distance of 100 at angle 0 puts finger 1 at 50
  // points left of the centre and finger 2 at 50 points right of it.
  const QPointF h(std::cos(angle) * dist / 2, std::sin(angle) * dist / 2);
  return {tp(1, c - h, ph0), tp(2, c + h, ph1)};
}

}  // namespace

// The small move of (6, 6) is about 8.5 points long and still counts as a tap, while 15 points
// does not. The reported location is where the finger lifted, not where it went down.
TEST(Gesture, TapIsRecognisedOnLiftWithinTheSlopWithOneFinger) {
  struct Case {
    const char* name;
    QPointF move;
    bool twoFingers;
    int taps;
  } cases[] = {
      {"still", {0, 0}, false, 1},
      {"small move", {6, 6}, false, 1},
      {"beyond slop", {15, 0}, false, 0},
      {"two fingers", {0, 0}, true, 0},
  };
  for (const auto& c : cases) {
    TapRecognizer tap;
    Log log;
    log.attach(tap);
    const QPointF p(100, 100);
    tap.feed({tp(1, p, Phase::Pressed)}, 0);
    // The second finger comes and goes while the first stays down. Only one finger is left at the
    // final lift, so the tap has to remember that there were two.
    if (c.twoFingers) tap.feed({tp(1, p, Phase::Stationary), tp(2, p + QPointF(40, 0), Phase::Pressed)}, 10);
    tap.feed({tp(1, p + c.move, Phase::Moved)}, 20);
    if (c.twoFingers) tap.feed({tp(1, p, Phase::Stationary), tp(2, p + QPointF(40, 0), Phase::Released)}, 30);
    tap.feed({tp(1, p + c.move, Phase::Released)}, 40);
    EXPECT_EQ(int(log.states.size()), c.taps) << c.name;
    if (c.taps) {
      EXPECT_EQ(log.states[0], State::Ended) << c.name;
      EXPECT_EQ(log.locations[0], p + c.move) << c.name;
    }
    EXPECT_EQ(tap.state(), State::Possible) << c.name;
  }
}

// Both recognisers see the same touches and neither holds the other back: the first lift counts as
// a single tap at once, and the second lift counts as another single and as the double.
TEST(Gesture, DoubleTapNeedsTwoTapsCloseInTimeAndTheSingleTapDoesNotWait) {
  TapRecognizer single;
  TapRecognizer dbl(2);
  GestureHost host;
  host.addRecognizer(&single);
  host.addRecognizer(&dbl);
  int singles = 0, doubles = 0;
  single.setHandler([&](Recognizer&) { ++singles; });
  dbl.setHandler([&](Recognizer&) { ++doubles; });

  host.press({50, 50}, 0);
  host.release({50, 50}, 50);
  EXPECT_EQ(singles, 1);
  host.press({52, 50}, 150);
  host.release({52, 50}, 200);
  EXPECT_EQ(singles, 2);
  EXPECT_EQ(doubles, 1);

  // Too slow: the second tap starts a new count.
  host.press({50, 50}, 1000);
  host.release({50, 50}, 1050);
  // This press comes one millisecond more than the allowed interval after the lift at 1050, so it
  // cannot complete a pair.
  host.press({50, 50}, 1050 + kMultiTapInterval + 1);
  host.release({50, 50}, 1500 + kMultiTapInterval);
  EXPECT_EQ(doubles, 1);
  // ... and that second tap pairs with a third.
  host.press({50, 50}, 1500 + kMultiTapInterval + 100);
  host.release({50, 50}, 1500 + kMultiTapInterval + 150);
  EXPECT_EQ(doubles, 2);
  EXPECT_EQ(singles, 5);
}

TEST(Gesture, PanBeginsPastTheSlopAndReportsIncrementsWhenReset) {
  PanRecognizer pan;
  std::vector<QPointF> steps;
  std::vector<State> states;
  pan.setHandler([&](Recognizer& g) {
    auto& p = static_cast<PanRecognizer&>(g);
    states.push_back(p.state());
    if (p.state() == State::Changed) {
      steps.push_back(p.translation());
      // Zeroing the translation after each change turns the next value into the step since this
      // one. Began is left alone on purpose, so its distance is still contained in the first
      // change.
      p.setTranslation(QPointF());
    }
  });
  pan.feed({tp(0, {0, 0}, Phase::Pressed)}, 0);
  // Five points stay within the slop, so nothing is reported yet.
  pan.feed({tp(0, {5, 0}, Phase::Moved)}, 10);
  EXPECT_TRUE(states.empty());
  pan.feed({tp(0, {20, 0}, Phase::Moved)}, 20);
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0], State::Began);
  EXPECT_EQ(pan.translation(), QPointF(20, 0));  // from the press, slop included
  pan.feed({tp(0, {30, 5}, Phase::Moved)}, 30);
  pan.feed({tp(0, {33, 9}, Phase::Moved)}, 40);
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0], QPointF(30, 5));  // nothing was taken at the start
  // The last two positions are (30, 5) and (33, 9), and the value was zeroed between them, which
  // leaves (3, 4).
  EXPECT_EQ(steps[1], QPointF(3, 4));
  pan.feed({tp(0, {33, 9}, Phase::Released)}, 50);
  EXPECT_EQ(states.back(), State::Ended);
  EXPECT_EQ(pan.state(), State::Possible);
}

TEST(Gesture, PanTranslationInAScaledTargetAndFingersComingDoNotJump) {
  PanRecognizer pan;
  pan.feed({tp(0, {0, 0}, Phase::Pressed)}, 0);
  pan.feed({tp(0, {40, 20}, Phase::Moved)}, 10);
  // A canvas shown at zoom 2: host points halve in the canvas.
  const QTransform hostToCanvas = QTransform::fromScale(0.5, 0.5) * QTransform::fromTranslate(-7, 3);
  // A translation is a vector, so only the scale applies and the offset of (-7, 3) drops out: (40,
  // 20) halves to (20, 10).
  EXPECT_EQ(pan.translationIn(hostToCanvas), QPointF(20, 10));
  // The value is given in canvas units and stored in host units, so (1, 1) becomes (2, 2).
  pan.setTranslation(QPointF(1, 1), hostToCanvas);
  EXPECT_EQ(pan.translation(), QPointF(2, 2));
  // A second finger lands far away: the translation stays.
  pan.feed({tp(0, {40, 20}, Phase::Stationary), tp(1, {200, 200}, Phase::Pressed)}, 20);
  EXPECT_EQ(pan.translation(), QPointF(2, 2));
  pan.feed({tp(0, {50, 20}, Phase::Moved), tp(1, {210, 200}, Phase::Moved)}, 30);
  // Both fingers moved 10 points to the right, which adds 10 to the 2 set before.
  EXPECT_EQ(pan.translation(), QPointF(12, 2));
}

TEST(Gesture, DisablingDuringAGestureCancelsItAndFeedsAreIgnoredWhileDisabled) {
  PanRecognizer pan;
  Log log;
  log.attach(pan);
  pan.feed({tp(0, {0, 0}, Phase::Pressed)}, 0);
  pan.feed({tp(0, {30, 0}, Phase::Moved)}, 10);
  // Switching off in mid-gesture reports Cancelled right inside this call, so a handler can undo
  // its work without waiting for the finger to lift.
  pan.setEnabled(false);
  ASSERT_EQ(log.states.size(), 2u);
  EXPECT_EQ(log.states[1], State::Cancelled);
  pan.feed({tp(0, {60, 0}, Phase::Moved)}, 20);
  pan.feed({tp(0, {60, 0}, Phase::Released)}, 30);
  EXPECT_EQ(log.states.size(), 2u);
  pan.setEnabled(true);
  // After switching on again, a gesture starts from a new press; the frames fed while disabled
  // left nothing behind.
  pan.feed({tp(0, {0, 0}, Phase::Pressed)}, 40);
  pan.feed({tp(0, {0, 30}, Phase::Moved)}, 50);
  EXPECT_EQ(log.states.back(), State::Began);
}

TEST(Gesture, PinchScaleIsTheDistanceRatioMeasuredFromTheLastReset) {
  PinchRecognizer pinch;
  std::vector<double> scales;
  pinch.setHandler([&](Recognizer& g) {
    auto& p = static_cast<PinchRecognizer&>(g);
    if (p.state() == State::Changed) {
      scales.push_back(p.scale());
      // Resetting to 1 makes the current finger distance the new base for the next ratio.
      p.setScale(1.0);
    }
  });
  const QPointF c(300, 300);
  pinch.feed({tp(1, c - QPointF(50, 0), Phase::Pressed)}, 0);
  pinch.feed({tp(1, c - QPointF(50, 0), Phase::Stationary), tp(2, c + QPointF(50, 0), Phase::Pressed)}, 5);
  pinch.feed(pair(c, 110, 0, Phase::Moved, Phase::Moved), 10);  // begins
  EXPECT_EQ(pinch.state(), State::Began);
  EXPECT_NEAR(pinch.scale(), 1.1, 1e-9);
  pinch.feed(pair(c, 121, 0, Phase::Moved, Phase::Moved), 20);
  pinch.feed(pair(c, 133.1, 0, Phase::Moved, Phase::Moved), 30);
  ASSERT_EQ(scales.size(), 2u);
  // The fingers start 100 apart and Began does not reset, so the first change is 121 / 100 = 1.21.
  // After the reset at 121 the next is 133.1 / 121 = 1.1.
  EXPECT_NEAR(scales[0], 1.21, 1e-9);  // the first change carries the start
  EXPECT_NEAR(scales[1], 1.1, 1e-9);
  State last = State::Possible;
  pinch.setHandler([&](Recognizer& g) { last = g.state(); });
  // Lifting one of the two fingers is enough to end a pinch. Both points lie on the centre here,
  // so the end also has to cope with a distance of zero.
  pinch.feed({tp(1, c, Phase::Stationary), tp(2, c, Phase::Released)}, 40);
  EXPECT_EQ(last, State::Ended);
  EXPECT_EQ(pinch.state(), State::Possible);
}

// The wheel has no natural end, so the gesture stays open between steps until finishWheelGesture
// is called or a quiet time passes. The modifier key decides which recogniser takes a step.
TEST(Gesture, CtrlWheelPinchesAndShiftWheelRotates) {
  PinchRecognizer pinch;
  RotationRecognizer rot;
  GestureHost host;
  host.addRecognizer(&pinch);
  host.addRecognizer(&rot);
  Log pl, rl;
  double total = 1.0, turned = 0;
  pinch.setHandler([&](Recognizer& g) {
    pl.states.push_back(g.state());
    if (g.state() == State::Changed) {
      total *= pinch.scale();
      pinch.setScale(1.0);
    }
  });
  rot.setHandler([&](Recognizer& g) {
    rl.states.push_back(g.state());
    // Rotation is added in every state and zeroed each time, so the sum holds whatever the split
    // between Began and Changed.
    turned += rot.rotation();
    rot.setRotation(0);
  });
  host.wheel({10, 10}, QPoint(0, 120), Qt::ControlModifier);
  host.wheel({10, 10}, QPoint(0, 120), Qt::ControlModifier);
  host.wheel({10, 10}, QPoint(0, -120), Qt::ControlModifier);
  // Two notches up and one down multiply to s * s / s, which is the scale of a single notch.
  EXPECT_NEAR(total, kWheelNotchScale, 1e-9);
  pinch.finishWheelGesture();
  // The first notch reports Began and Changed, so three notches give one Began and three changes.
  EXPECT_EQ(pl.states, (std::vector<State>{State::Began, State::Changed, State::Changed, State::Changed, State::Ended}));
  EXPECT_EQ(pinch.state(), State::Possible);
  EXPECT_TRUE(rl.states.empty());

  host.wheel({10, 10}, QPoint(0, 240), Qt::ShiftModifier);
  host.wheel({10, 10}, QPoint(120, 0), Qt::ShiftModifier);  // some systems turn Shift+wheel sideways
  // A delta of 240 counts as two notches and the sideways 120 as a third.
  EXPECT_NEAR(turned, 3 * kWheelNotchRadians, 1e-9);
  rot.finishWheelGesture();
  EXPECT_EQ(rl.states.back(), State::Ended);
  // Without a modifier neither recogniser takes the step, so both counts stay as they were.
  host.wheel({10, 10}, QPoint(0, 120), Qt::NoModifier);
  EXPECT_EQ(pl.states.size(), 5u);
  EXPECT_EQ(rl.states.size(), 4u);

  // The quiet time ends a wheel gesture by itself.
  host.wheel({10, 10}, QPoint(0, 120), Qt::ControlModifier);
  // The end comes from a timer, so the event loop has to run here. Five seconds is only the upper
  // limit of the wait.
  ASSERT_TRUE(testsupport::waitFor([&] { return pl.states.back() == State::Ended; }, 5000));
  EXPECT_EQ(pl.states.back(), State::Ended);
}

TEST(Gesture, RotationFollowsTheAngleOfTwoFingersAndARightDrag) {
  RotationRecognizer rot;
  std::vector<double> seen;
  rot.setHandler([&](Recognizer& g) {
    seen.push_back(rot.rotation());
    Q_UNUSED(g);
    rot.setRotation(0);
  });
  const QPointF c(200, 200);
  rot.feed({tp(1, c - QPointF(50, 0), Phase::Pressed)}, 0);
  rot.feed(pair(c, 100, 0, Phase::Stationary, Phase::Pressed), 5);
  rot.feed(pair(c, 100, 0.1, Phase::Moved, Phase::Moved), 10);
  rot.feed(pair(c, 100, 0.4, Phase::Moved, Phase::Moved), 20);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NEAR(seen[0], 0.1, 1e-9);
  EXPECT_NEAR(seen[1], 0.3, 1e-9);
  // Past pi the angle keeps counting.
  rot.feed(pair(c, 100, 3.1, Phase::Moved, Phase::Moved), 30);
  // A raw angle would wrap from 3.1 to about -2.98 here and give a step of -6.08. The recogniser
  // has to unwrap it to get 0.2.
  rot.feed(pair(c, 100, 3.3, Phase::Moved, Phase::Moved), 40);
  EXPECT_NEAR(seen.back(), 0.2, 1e-9);
  rot.feed(pair(c, 100, 3.3, Phase::Stationary, Phase::Released), 50);
  EXPECT_EQ(rot.state(), State::Possible);
  seen.clear();

  // A drag with the right button stands in for two fingers, turning sideways distance into an
  // angle.
  rot.secondaryDrag(Phase::Pressed, {100, 100});
  rot.secondaryDrag(Phase::Moved, {105, 100});
  EXPECT_TRUE(seen.empty());
  rot.secondaryDrag(Phase::Moved, {120, 100});  // begins here, at 0
  // Counting starts where the slop was passed, at x = 120, so a further kDragPointsPerRadian makes
  // exactly one radian. This differs from a pan, which includes the slop.
  rot.secondaryDrag(Phase::Moved, {120 + kDragPointsPerRadian, 100});
  rot.secondaryDrag(Phase::Released, {120 + kDragPointsPerRadian, 100});
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NEAR(seen[0], 0.0, 1e-9);
  EXPECT_NEAR(seen[1], 1.0, 1e-9);
  EXPECT_EQ(rot.state(), State::Possible);
}

// The times passed to feed do not make the press begin; a real timer does, so the test has to let
// the event loop run. The minimum is cut to 30 ms to keep that short.
TEST(Gesture, LongPressBeginsAfterTheMinimumTimeUnlessTheFingerMoves) {
  LongPressRecognizer lp;
  lp.setMinimumPressDurationMs(30);
  Log log;
  log.attach(lp);
  lp.feed({tp(0, {10, 10}, Phase::Pressed)}, 0);
  // Moving 20 points before the time is up gives up the press, and nothing may be reported later
  // even though the finger stays down.
  lp.feed({tp(0, {30, 10}, Phase::Moved)}, 5);
  // A timer set after the press's, and due after it, has had its turn.
  bool past = false;
  QTimer::singleShot(40, [&] { past = true; });
  ASSERT_TRUE(testsupport::waitFor([&] { return past; }));
  EXPECT_TRUE(log.states.empty());
  lp.feed({tp(0, {30, 10}, Phase::Released)}, 100);

  lp.feed({tp(0, {10, 10}, Phase::Pressed)}, 200);
  // No frame is fed while waiting, so Began can only come from the timer.
  ASSERT_TRUE(testsupport::waitFor([&] { return !log.states.empty(); }, 5000));
  ASSERT_EQ(log.states.size(), 1u);
  EXPECT_EQ(log.states[0], State::Began);
  // Once begun, the same kind of move no longer cancels the press but is reported as a change.
  lp.feed({tp(0, {40, 10}, Phase::Moved)}, 300);
  lp.feed({tp(0, {40, 10}, Phase::Released)}, 310);
  EXPECT_EQ(log.states, (std::vector<State>{State::Began, State::Changed, State::Ended}));
  EXPECT_EQ(log.locations.back(), QPointF(40, 10));
}

TEST(Gesture, HostGivesTheReceiverOneFingerAndCancelsItWhenAPanTakesOver) {
  PanRecognizer pan;
  GestureHost host;
  host.addRecognizer(&pan);
  std::vector<TouchPhase> road;
  host.setTouchReceiver([&](TouchPhase ph, QPointF) { road.push_back(ph); });

  // With the pan off, the receiver gets the whole touch from start to end.
  pan.setEnabled(false);
  host.press({0, 0});
  host.feed({tp(0, {1, 0}, Phase::Stationary), tp(7, {50, 50}, Phase::Pressed)}, 1);  // ignored by the road
  host.move({40, 0});
  host.release({40, 0});
  EXPECT_EQ(road, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended}));

  road.clear();
  pan.setEnabled(true);
  host.press({0, 0});
  host.move({4, 0});
  host.move({40, 0});
  host.move({60, 0});
  host.release({60, 0});
  // The receiver still gets the move within the slop. When the pan begins at 40 it gets one
  // Cancelled, and then nothing more of this touch, not even the lift.
  EXPECT_EQ(road, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Cancelled}));

  // A receiver that disables the pan at touch down keeps its touches.
  road.clear();
  host.setTouchReceiver([&](TouchPhase ph, QPointF) {
    road.push_back(ph);
    // The pan is switched off from inside the receiver's callback. The host must respect that
    // within the same touch, otherwise the move to 40 would cancel the receiver as above.
    if (ph == TouchPhase::Began) pan.setEnabled(false);
  });
  host.press({0, 0});
  host.move({40, 0});
  host.release({40, 0});
  EXPECT_EQ(road, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended}));
}

TEST(Gesture, HostTurnsMouseAndWheelEventsIntoGestures) {
  QWidget w;
  w.resize(300, 300);
  GestureHost host(&w);
  TapRecognizer tap;
  PanRecognizer pan;
  PinchRecognizer pinch;
  RotationRecognizer rot;
  for (Recognizer* r : std::initializer_list<Recognizer*>{&tap, &pan, &pinch, &rot}) host.addRecognizer(r);
  int taps = 0;
  QPointF panned;
  double scale = 1, turn = 0;
  tap.setHandler([&](Recognizer&) { ++taps; });
  pan.setHandler([&](Recognizer&) {
    // Adding and zeroing at every report makes panned the full distance, however many move events
    // the drag is split into.
    panned += pan.translation();
    pan.setTranslation({});
  });
  pinch.setHandler([&](Recognizer& g) {
    if (g.state() == State::Changed) scale *= pinch.scale();
    pinch.setScale(1);
  });
  rot.setHandler([&](Recognizer&) {
    turn += rot.rotation();
    rot.setRotation(0);
  });

  QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  EXPECT_EQ(taps, 1);
  QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  // This move is well past the slop, so the drag pans by (50, 20) and its lift is not taken for a
  // tap.
  QTest::mouseMove(&w, QPoint(70, 40));
  QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, QPoint(70, 40));
  EXPECT_EQ(panned, QPointF(50, 20));
  EXPECT_EQ(taps, 1);

  // One notch of 120 with Ctrl held, built by hand so that the delta and the modifier are exact.
  QWheelEvent ctrl(QPointF(50, 50), w.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&w, &ctrl);
  EXPECT_NEAR(scale, kWheelNotchScale, 1e-9);
  pinch.finishWheelGesture();

  testsupport::Mouse mouse{[&] { return &w; }};
  // The first 15 points only pass the slop and start the rotation, so the turn comes from the
  // remaining 50.
  mouse.drag({{100, 100}, {115, 100}, {165, 100}}, Qt::RightButton);
  EXPECT_NEAR(turn, 50 / kDragPointsPerRadian, 1e-9);
  EXPECT_EQ(panned, QPointF(50, 20));  // the right button does not pan
}

TEST(Gesture, WheelStepsNoRecogniserTakesReachTheWidget) {
  // Counts the wheel events that the host lets through to the widget.
  struct Counting : QWidget {
    int wheels = 0;
    void wheelEvent(QWheelEvent* e) override {
      ++wheels;
      e->accept();
    }
  } w;
  GestureHost host(&w);
  PinchRecognizer pinch;
  host.addRecognizer(&pinch);
  auto send = [&w] {
    QWheelEvent e(QPointF(5, 5), w.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                  Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &e);
  };
  send();
  EXPECT_EQ(w.wheels, 0);  // the pinch took it
  pinch.finishWheelGesture();
  // A disabled recogniser must not swallow the step, or Ctrl and wheel would do nothing at all.
  pinch.setEnabled(false);
  send();
  EXPECT_EQ(w.wheels, 1);  // the page zooms instead
}

TEST(Gesture, PanTakesItsNumberOfFingersAndTheMiddleButtonWhenAsked) {
  PanRecognizer two, one;
  two.setMinimumNumberOfTouches(2);
  two.setPansWithMiddleButton(true);
  one.setMaximumNumberOfTouches(1);
  Log twoLog, oneLog;
  twoLog.attach(two);
  oneLog.attach(one);
  // Both pans see identical frames, so any difference between their logs comes from their finger
  // limits and the middle button setting.
  auto feed = [&](const QList<TouchPoint>& t, qint64 ms) {
    two.feed(t, ms);
    one.feed(t, ms);
  };
  // One finger: only the one-finger pan.
  feed({tp(0, {0, 0}, Phase::Pressed)}, 0);
  feed({tp(0, {30, 0}, Phase::Moved)}, 10);
  EXPECT_TRUE(twoLog.states.empty());
  ASSERT_EQ(oneLog.states.size(), 1u);
  // A second finger: the one-finger pan ends, the two-finger pan begins
  // from where both were down.
  feed({tp(0, {30, 0}, Phase::Stationary), tp(1, {30, 100}, Phase::Pressed)}, 20);
  EXPECT_EQ(oneLog.states.back(), State::Ended);
  feed({tp(0, {35, 0}, Phase::Moved), tp(1, {35, 100}, Phase::Moved)}, 30);
  EXPECT_TRUE(twoLog.states.empty());  // within the slop
  feed({tp(0, {50, 0}, Phase::Moved), tp(1, {50, 100}, Phase::Moved)}, 40);
  ASSERT_EQ(twoLog.states.size(), 1u);
  // Measured from x = 30, where the second finger landed, to x = 50. What the first finger
  // travelled alone is not included.
  EXPECT_EQ(two.translation(), QPointF(20, 0));
  EXPECT_EQ(oneLog.states.size(), 2u);  // and the other does not begin again
  feed({tp(0, {50, 0}, Phase::Released), tp(1, {50, 100}, Phase::Released)}, 50);
  EXPECT_EQ(twoLog.states.back(), State::Ended);

  // The middle button pans the pan that asks for it, past the slop.
  one.middleDrag(Phase::Pressed, {0, 0});
  two.middleDrag(Phase::Pressed, {0, 0});
  two.middleDrag(Phase::Moved, {0, 5});
  EXPECT_EQ(twoLog.states.size(), 2u);
  two.middleDrag(Phase::Moved, {0, 40});
  two.middleDrag(Phase::Moved, {0, 50});
  // The whole distance from the press counts, slop included, as it does for fingers.
  EXPECT_EQ(two.translation(), QPointF(0, 50));
  two.middleDrag(Phase::Released, {0, 50});
  EXPECT_EQ(twoLog.states, (std::vector<State>{State::Began, State::Ended, State::Began, State::Changed, State::Ended}));
  EXPECT_EQ(oneLog.states.size(), 2u);
}

TEST(Gesture, HostTellsTheReceiverWhetherAFingerOrAPointerDrives) {
  QWidget w;
  w.resize(300, 300);
  w.show();
  GestureHost host(&w);
  PanRecognizer pan;
  pan.setPansWithMiddleButton(true);
  host.addRecognizer(&pan);
  std::vector<InputSource> seen;
  // The source is read from the host during the callback, because it describes the event being
  // delivered at that moment.
  host.setTouchReceiver([&](TouchPhase, QPointF) { seen.push_back(host.inputSource()); });
  QPointF panned;
  pan.setHandler([&](Recognizer&) {
    panned += pan.translation();
    pan.setTranslation({});
  });

  QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  ASSERT_FALSE(seen.empty());
  for (InputSource s : seen) EXPECT_EQ(s, InputSource::Mouse);
  seen.clear();
  QPointingDevice* screen = QTest::createTouchDevice();
  // The temporary touch sequence sends its event when it is destroyed at the end of the statement,
  // so press and release arrive as two separate events.
  QTest::touchEvent(&w, screen).press(0, QPoint(50, 50));
  QTest::touchEvent(&w, screen).release(0, QPoint(50, 50));
  ASSERT_FALSE(seen.empty());
  for (InputSource s : seen) EXPECT_EQ(s, InputSource::Touch);
  // Direct feeding counts as touches.
  seen.clear();
  host.press({10, 10});
  host.release({10, 10});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], InputSource::Touch);

  // The middle button drags the pan and reaches no receiver.
  seen.clear();
  testsupport::Mouse mouse{[&] { return &w; }};
  mouse.drag({{100, 100}, {130, 100}, {160, 90}}, Qt::MiddleButton);
  // From (100, 100) to (160, 90). The earlier click and touches did not move, so they add nothing
  // to the sum.
  EXPECT_EQ(panned, QPointF(60, -10));
  EXPECT_TRUE(seen.empty());
}
