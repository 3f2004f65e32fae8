/*
 * Turns touch lists, wheel steps and mouse drags into tap, long-press, pan, pinch and rotation
 * gestures. Touches enter through feed, which passes them to the recognizer's handleTouches; wheel
 * and drag input has its own entry points. All of them report through transition, which calls the
 * handler synchronously, so a handler may read, rebase or cancel the gesture during the call. Code
 * after a transition therefore cannot assume that the state is unchanged. Wheel gestures have no
 * release, so a single-shot timer ends them.
 */
#include "platform/Gesture.h"

#include <algorithm>
#include <cmath>

namespace gesture {

namespace {

constexpr double kPi = 3.14159265358979323846;

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// The first two points in contact, by touch id, so the pair is stable while
// other fingers come and go.
bool firstTwo(const QList<TouchPoint>& touches, QPointF& a, QPointF& b) {
  // The ids are sorted in a copy, as the list's order may differ between calls. With fewer than
  // two fingers down, a and b are left untouched.
  QList<TouchPoint> down;
  for (const auto& t : touches)
    if (t.phase != TouchPoint::Phase::Released) down.push_back(t);
  if (down.size() < 2) return false;
  std::sort(down.begin(), down.end(), [](const TouchPoint& x, const TouchPoint& y) { return x.id < y.id; });
  a = down[0].pos;
  b = down[1].pos;
  return true;
}

bool hasPhase(const QList<TouchPoint>& touches, TouchPoint::Phase p) {
  return std::any_of(touches.begin(), touches.end(), [p](const TouchPoint& t) { return t.phase == p; });
}

double wheelSteps(QPoint angleDelta) {
  // The vertical delta wins and the horizontal one serves only when it is zero. One notch is 120
  // units, so 240 gives 2 steps and 60 gives half a step.
  const int d = angleDelta.y() != 0 ? angleDelta.y() : angleDelta.x();
  return d / 120.0;
}

// The linear part of an affine map applied to a vector.
QPointF mapVector(const QTransform& m, QPointF v) { return m.map(v) - m.map(QPointF(0, 0)); }

}  // namespace

// Recognizer -------------------------------------------------------------

Recognizer::Recognizer(QObject* parent) : QObject(parent) {}

void Recognizer::setEnabled(bool e) {
  if (enabled_ == e) return;
  // Cancelling comes before the flag changes, so the handler hears of the cancelled gesture while
  // the recognizer still counts as enabled.
  if (!e) cancel();
  enabled_ = e;
}

void Recognizer::feed(const QList<TouchPoint>& touches, qint64 ms) {
  if (!enabled_) return;
  handleTouches(touches, ms);
  // Began and Changed are left alone even with no finger down, because a wheel or mouse drag may
  // be holding the gesture open.
  if (downCount(touches) == 0 &&
      (state_ == State::Ended || state_ == State::Cancelled || state_ == State::Failed)) {
    state_ = State::Possible;
  }
}

void Recognizer::cancel() {
  const bool active = state_ == State::Began || state_ == State::Changed;
  // The handler runs before resetGesture, so it can still read the final translation, scale or
  // rotation of the cancelled gesture.
  if (active) transition(State::Cancelled);
  state_ = State::Possible;
  resetGesture();
}

void Recognizer::transition(State s) {
  // The state is stored before the handler is called, so the handler sees the new one. Possible
  // and Failed are stored without a report.
  state_ = s;
  const bool reported = s == State::Began || s == State::Changed || s == State::Ended || s == State::Cancelled;
  if (reported && handler_) handler_(*this);
  // A finished gesture makes room for the next one at once, even while
  // fingers stay down.
  if ((s == State::Ended || s == State::Cancelled) && state_ == s) state_ = State::Possible;
}

// When the last finger lifts, every point is marked Released; withReleased then still gives its
// position, where leaving it out would give (0,0).
QPointF Recognizer::centroid(const QList<TouchPoint>& touches, bool withReleased) {
  QPointF sum;
  int n = 0;
  for (const auto& t : touches) {
    if (!withReleased && t.phase == TouchPoint::Phase::Released) continue;
    sum += t.pos;
    ++n;
  }
  return n ? sum / n : QPointF();
}

int Recognizer::downCount(const QList<TouchPoint>& touches) {
  return int(std::count_if(touches.begin(), touches.end(),
                           [](const TouchPoint& t) { return t.phase != TouchPoint::Phase::Released; }));
}

// Tap --------------------------------------------------------------------

TapRecognizer::TapRecognizer(int tapsRequired, QObject* parent)
    : Recognizer(parent), tapsRequired_(tapsRequired < 1 ? 1 : tapsRequired) {
  setCancelsTouchesInView(false);
}

void TapRecognizer::resetGesture() {
  tapsDone_ = 0;
  tracking_ = false;
  failedSequence_ = false;
}

// Counts press and release pairs until tapsRequired_ is reached and reports only Ended, with no
// Began before it. A sequence that fails stays failed until every finger is up, and then the count
// starts again from zero.
void TapRecognizer::handleTouches(const QList<TouchPoint>& touches, qint64 ms) {
  const int down = downCount(touches);
  for (const auto& t : touches) {
    if (t.phase == TouchPoint::Phase::Pressed) {
      if (touches.size() > 1 || tracking_) {
        failedSequence_ = true;  // more than one finger: no tap
      } else {
        // A press too late after the previous release, or too far from the first tap, counts as
        // the first tap of a new series. With two taps required, a slow second press thus leaves
        // tapsDone_ at 1 after its release.
        if (tapsDone_ > 0 && (ms - lastUpMs_ > kMultiTapInterval || distance(t.pos, firstTapPos_) > kMultiTapSlop))
          tapsDone_ = 0;
        if (tapsDone_ == 0) firstTapPos_ = t.pos;
        tracking_ = true;
        pressPos_ = t.pos;
      }
    } else if (t.phase == TouchPoint::Phase::Moved) {
      // The flag stays set, so moving back to the press position does not make it a tap again.
      if (tracking_ && distance(t.pos, pressPos_) > kTapSlop) failedSequence_ = true;
    } else if (t.phase == TouchPoint::Phase::Released && down == 0) {
      if (tracking_ && !failedSequence_ && distance(t.pos, pressPos_) <= kTapSlop) {
        ++tapsDone_;
        lastUpMs_ = ms;
        if (tapsDone_ >= tapsRequired_) {
          // All tracking is cleared before the report, so the handler finds the recognizer ready
          // for another tap.
          tapsDone_ = 0;
          setLocation(t.pos);
          setTouchCount(1);
          tracking_ = false;
          failedSequence_ = false;
          transition(State::Ended);
          return;
        }
      } else {
        tapsDone_ = 0;
      }
      tracking_ = false;
      failedSequence_ = false;
    }
  }
}

// Long press -------------------------------------------------------------

LongPressRecognizer::LongPressRecognizer(QObject* parent) : Recognizer(parent) {
  timer_.setSingleShot(true);
  timer_.setInterval(500);
  // Began comes from this timer and not from a touch, since a finger held still may send no
  // events. The conditions are checked again because the state may have changed while the timer
  // ran.
  connect(&timer_, &QTimer::timeout, this, [this] {
    if (!failed_ && state() == State::Possible && isEnabled()) {
      setTouchCount(1);
      transition(State::Began);
    }
  });
}

void LongPressRecognizer::resetGesture() {
  timer_.stop();
  failed_ = false;
}

// A single finger starts the timer; a second finger or too much movement before it fires fails the
// press. After Began, movement reports Changed and extra fingers no longer matter, until the last
// one lifts.
void LongPressRecognizer::handleTouches(const QList<TouchPoint>& touches, qint64) {
  const int down = downCount(touches);
  const bool active = state() == State::Began || state() == State::Changed;
  if (hasPhase(touches, TouchPoint::Phase::Pressed)) {
    if (down == 1 && state() == State::Possible) {
      failed_ = false;
      pressPos_ = centroid(touches, false);
      setLocation(pressPos_);
      timer_.start();
    } else if (!active) {
      failed_ = true;
      timer_.stop();
    }
  }
  if (down == 0) {
    timer_.stop();
    if (active) {
      // Every finger is up here, so the released points have to supply the location.
      setLocation(centroid(touches, true));
      transition(State::Ended);
    }
    failed_ = false;
    return;
  }
  if (hasPhase(touches, TouchPoint::Phase::Moved)) {
    const QPointF c = centroid(touches, false);
    if (active) {
      setLocation(c);
      transition(State::Changed);
    } else if (distance(c, pressPos_) > kTapSlop) {
      failed_ = true;
      timer_.stop();
    }
  }
}

// Pan ----------------------------------------------------------------------

PanRecognizer::PanRecognizer(QObject* parent) : Recognizer(parent) {}

void PanRecognizer::resetGesture() {
  tracking_ = false;
  middleDown_ = false;
  base_ = QPointF();
  lastCount_ = 0;
}

// With the anchor at (100,100), the fingers at (130,100) and a zero base, this gives (30,0).
// Setting the translation to zero moves the anchor to (130,100), so a handler can consume movement
// in steps.
QPointF PanRecognizer::translation() const { return base_ + (current_ - anchor_); }

QPointF PanRecognizer::translationIn(const QTransform& hostToTarget) const {
  return mapVector(hostToTarget, translation());
}

void PanRecognizer::setTranslation(QPointF t, const QTransform& hostToTarget) {
  // The base is kept in host coordinates, so the target's vector goes back through the inverse.
  // With a map that doubles lengths, (20,0) is stored as (10,0) and translationIn returns (20,0)
  // again.
  base_ = mapVector(hostToTarget.inverted(), t);
  anchor_ = current_;
}

void PanRecognizer::handleTouches(const QList<TouchPoint>& touches, qint64) {
  // A middle-button drag owns the positions until its release, so touches must not overwrite them.
  if (middleDown_) return;
  const int down = downCount(touches);
  const bool active = state() == State::Began || state() == State::Changed;
  if (!tracking_) {
    // Tracking starts only with a press; fingers that were already down when the recognizer was
    // enabled do not begin a pan by moving.
    if (!hasPhase(touches, TouchPoint::Phase::Pressed) || down == 0) return;
    tracking_ = true;
    start_ = anchor_ = current_ = centroid(touches, false);
    base_ = QPointF();
    lastCount_ = down;
    setTouchCount(down);
    return;
  }
  if (down == 0) {
    tracking_ = false;
    if (active) {
      setTouchCount(0);
      transition(State::Ended);
    }
    return;
  }
  const QPointF c = centroid(touches, false);
  if (down != lastCount_) {
    // A finger came or went: the centroid jumps, the gesture does not.
    const QPointF jump = c - current_;
    start_ += jump;
    anchor_ += jump;
    current_ = c;
    lastCount_ = down;
    setTouchCount(down);
    // Tracking goes on after this end, so a return to an accepted number of fingers can begin a
    // new pan without a fresh press.
    if (active && !acceptsCount(down)) transition(State::Ended);
    return;
  }
  if (!hasPhase(touches, TouchPoint::Phase::Moved)) return;
  current_ = c;
  setLocation(c);
  if (state() == State::Possible) {
    // Measured from where the fingers were when their number was right.
    if (!acceptsCount(down)) {
      start_ = anchor_ = c;
      base_ = QPointF();
    }
    else if (distance(c, start_) > kTapSlop) transition(State::Began);
  } else if (active) {
    transition(State::Changed);
  }
}

// Feeds the pan from the middle mouse button when that is switched on. It shares the position
// fields with touch tracking, so each refuses to start while the other is running. A release
// before the threshold ends the drag without a report.
void PanRecognizer::middleDrag(TouchPoint::Phase phase, QPointF pos) {
  if (!isEnabled() || !middleButton_) return;
  const bool active = state() == State::Began || state() == State::Changed;
  if (phase == TouchPoint::Phase::Pressed) {
    if (tracking_ || middleDown_) return;
    middleDown_ = true;
    start_ = anchor_ = current_ = pos;
    base_ = QPointF();
    setLocation(pos);
    return;
  }
  if (!middleDown_) return;
  if (phase == TouchPoint::Phase::Released) {
    middleDown_ = false;
    if (active) {
      setTouchCount(0);
      transition(State::Ended);
    }
    return;
  }
  current_ = pos;
  setLocation(pos);
  if (state() == State::Possible) {
    if (distance(pos, start_) > kTapSlop) {
      setTouchCount(1);
      transition(State::Began);
    }
  } else if (active) {
    transition(State::Changed);
  }
}

// Pinch ----------------------------------------------------------------------

PinchRecognizer::PinchRecognizer(QObject* parent) : Recognizer(parent) {
  wheelEnd_.setSingleShot(true);
  wheelEnd_.setInterval(kWheelEndMs);
  connect(&wheelEnd_, &QTimer::timeout, this, &PinchRecognizer::finishWheelGesture);
}

void PinchRecognizer::resetGesture() {
  twoDown_ = false;
  wheeling_ = false;
  wheelEnd_.stop();
  baseScale_ = 1.0;
  wheelScale_ = 1.0;
}

double PinchRecognizer::scale() const {
  if (wheeling_) return wheelScale_;
  // Fingers 100 apart at the start and 150 now give 1.5. After setScale(1.0) at 150, a distance of
  // 180 gives 1.2. A zero base distance returns the base scale instead of dividing by it.
  return baseDistance_ > 0 ? baseScale_ * distance_ / baseDistance_ : baseScale_;
}

void PinchRecognizer::setScale(double s) {
  if (wheeling_) {
    wheelScale_ = s;
  } else {
    baseScale_ = s;
    baseDistance_ = distance_;
  }
}

// Returns true when the step was taken as a zoom, which needs Ctrl and no pinch by two fingers
// under way. The first step reports Began at scale 1 and then Changed with the step applied.
bool PinchRecognizer::wheel(QPointF pos, QPoint angleDelta, Qt::KeyboardModifiers mods) {
  if (!isEnabled() || !(mods & Qt::ControlModifier) || twoDown_) return false;
  const double steps = wheelSteps(angleDelta);
  if (steps == 0) return false;
  // Steps multiply: two notches give the notch factor squared, and one notch back gives its
  // inverse, so the two directions cancel out.
  const double f = std::pow(kWheelNotchScale, steps);
  setLocation(pos);
  setTouchCount(2);
  if (!wheeling_) {
    wheeling_ = true;
    wheelScale_ = 1.0;
    transition(State::Began);
    if (!wheeling_) return true;  // the handler ended it
  }
  wheelScale_ *= f;
  // The timer restarts before the report; if the handler cancels, resetGesture can then stop it.
  // Each further step puts off the end of the gesture.
  wheelEnd_.start();
  transition(State::Changed);
  return true;
}

void PinchRecognizer::finishWheelGesture() {
  if (!wheeling_) return;
  wheelEnd_.stop();
  // wheeling_ stays set during the report, so scale() still gives the wheel's value to the
  // handler.
  transition(State::Ended);
  wheeling_ = false;
  wheelScale_ = 1.0;
}

void PinchRecognizer::handleTouches(const QList<TouchPoint>& touches, qint64) {
  QPointF a, b;
  const bool two = firstTwo(touches, a, b);
  const bool active = state() == State::Began || state() == State::Changed;
  // Fingers take over from the wheel, whose gesture is closed first. The value of active read
  // above is then out of date, but twoDown_ is still false, so this call only records the new pair
  // and returns.
  if (two && wheeling_) finishWheelGesture();
  if (!two) {
    if (twoDown_) {
      // Lifting one finger of two ends the pinch. distance_ keeps its last value, so the handler
      // reads the final scale at Ended.
      twoDown_ = false;
      if (active) transition(State::Ended);
    }
    return;
  }
  const double d = distance(a, b);
  setLocation(centroid(touches, false));
  setTouchCount(downCount(touches));
  if (!twoDown_) {
    twoDown_ = true;
    startDistance_ = baseDistance_ = distance_ = d;
    baseScale_ = 1.0;
    return;
  }
  distance_ = d;
  if (!hasPhase(touches, TouchPoint::Phase::Moved)) return;
  if (state() == State::Possible) {
    // The base distance is not moved at this point, so Began already carries the change of scale
    // that crossed the threshold.
    if (std::abs(d - startDistance_) > kTapSlop / 2) transition(State::Began);
  } else if (active) {
    transition(State::Changed);
  }
}

// Rotation -------------------------------------------------------------------

RotationRecognizer::RotationRecognizer(QObject* parent) : Recognizer(parent) {
  wheelEnd_.setSingleShot(true);
  wheelEnd_.setInterval(kWheelEndMs);
  connect(&wheelEnd_, &QTimer::timeout, this, &RotationRecognizer::finishWheelGesture);
}

void RotationRecognizer::resetGesture() {
  source_ = Source::None;
  twoDown_ = false;
  wheelEnd_.stop();
  base_ = baseRaw_ = 0;
  wheelTotal_ = 0;
}

// Gives the unadjusted turn of whichever input holds the gesture. For a mouse drag only the
// horizontal way counts: kDragPointsPerRadian points to the right make one radian.
double RotationRecognizer::currentRaw() const {
  switch (source_) {
    case Source::Touch:
      return angle_ - startAngle_;
    case Source::Wheel:
      return wheelTotal_;
    case Source::Drag:
      return (dragPos_.x() - dragStart_.x()) / kDragPointsPerRadian;
    case Source::None:
      break;
  }
  return 0;
}

// If the raw turn is 0.5 when setRotation(0) is called, baseRaw_ becomes 0.5, and a raw turn of
// 0.7 later reads as 0.2.
double RotationRecognizer::rotation() const { return base_ + currentRaw() - baseRaw_; }

void RotationRecognizer::setRotation(double r) {
  base_ = r;
  baseRaw_ = currentRaw();
}

bool RotationRecognizer::wheel(QPointF pos, QPoint angleDelta, Qt::KeyboardModifiers mods) {
  // Shift together with Ctrl is refused, so such a step stays with the pinch, which accepts any
  // combination that includes Ctrl.
  if (!isEnabled() || !(mods & Qt::ShiftModifier) || (mods & Qt::ControlModifier)) return false;
  if (source_ != Source::None && source_ != Source::Wheel) return false;
  const double steps = wheelSteps(angleDelta);
  if (steps == 0) return false;
  setLocation(pos);
  setTouchCount(2);
  if (source_ == Source::None) {
    source_ = Source::Wheel;
    wheelTotal_ = base_ = baseRaw_ = 0;
    transition(State::Began);
    // A handler that cancels at Began has cleared the source, so the step must not be added to a
    // gesture that is over.
    if (source_ != Source::Wheel) return true;
  }
  wheelTotal_ += steps * kWheelNotchRadians;
  wheelEnd_.start();
  transition(State::Changed);
  return true;
}

void RotationRecognizer::finishWheelGesture() {
  if (source_ != Source::Wheel) return;
  wheelEnd_.stop();
  // The source is cleared only after the report, because currentRaw gives 0 for None and the
  // handler would lose the wheel's total.
  transition(State::Ended);
  source_ = Source::None;
  wheelTotal_ = base_ = baseRaw_ = 0;
}

void RotationRecognizer::secondaryDrag(TouchPoint::Phase phase, QPointF pos) {
  if (!isEnabled()) return;
  const bool active = state() == State::Began || state() == State::Changed;
  if (phase == TouchPoint::Phase::Pressed) {
    if (source_ != Source::None) return;
    source_ = Source::Drag;
    dragStart_ = dragPos_ = pos;
    base_ = baseRaw_ = 0;
    setLocation(pos);
    return;
  }
  if (source_ != Source::Drag) return;
  if (phase == TouchPoint::Phase::Released) {
    if (active) transition(State::Ended);
    source_ = Source::None;
    base_ = baseRaw_ = 0;
    return;
  }
  dragPos_ = pos;
  if (state() == State::Possible) {
    // Only sideways movement starts the turn, so a drag straight up or down never begins one.
    if (std::abs(pos.x() - dragStart_.x()) > kTapSlop) {
      dragStart_ = pos;  // measured from where it began
      base_ = baseRaw_ = 0;
      setTouchCount(2);
      transition(State::Began);
    }
  } else if (active) {
    transition(State::Changed);
  }
}

void RotationRecognizer::handleTouches(const QList<TouchPoint>& touches, qint64) {
  QPointF a, b;
  const bool two = firstTwo(touches, a, b);
  const bool active = state() == State::Began || state() == State::Changed;
  if (source_ == Source::Wheel && two) finishWheelGesture();
  // A mouse drag keeps the gesture until its release; touches meanwhile change nothing.
  if (source_ == Source::Drag) return;
  if (!two) {
    if (twoDown_) {
      twoDown_ = false;
      // As with the wheel, the source outlives the report so that rotation() still reads the final
      // angle.
      if (active) transition(State::Ended);
      source_ = Source::None;
    }
    return;
  }
  const double raw = std::atan2(b.y() - a.y(), b.x() - a.x());
  setLocation(centroid(touches, false));
  setTouchCount(downCount(touches));
  if (!twoDown_) {
    twoDown_ = true;
    source_ = Source::Touch;
    startAngle_ = angle_ = raw;
    base_ = baseRaw_ = 0;
    return;
  }
  // Unwrap, so a turn past pi keeps counting.
  double diff = raw - std::remainder(angle_, 2 * kPi);
  // The shortest way round is taken: from 3.1 to -3.1 the difference of -6.2 becomes about 0.083,
  // and angle_ grows to about 3.183 instead of jumping back by almost a full turn.
  diff = std::remainder(diff, 2 * kPi);
  angle_ += diff;
  if (!hasPhase(touches, TouchPoint::Phase::Moved)) return;
  if (state() == State::Possible) {
    // The start angle is kept, so Began already reports the small turn that crossed the threshold,
    // unlike a mouse drag, which begins at 0.
    if (std::abs(angle_ - startAngle_) > 0.03) transition(State::Began);
  } else if (active) {
    transition(State::Changed);
  }
}

}  // namespace gesture
