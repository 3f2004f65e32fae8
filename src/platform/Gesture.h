#pragma once
// Gesture recognisers: tap (any number of taps), long press, pan, pinch and
// rotation. They are fed touches (all points of one touch event, in the host
// widget's coordinates, with the event's time stamp) by a GestureHost, or
// directly by tests. Pinch and rotation also take the desktop's stand-ins:
// Ctrl+wheel pinches, Shift+wheel and a right-button drag rotate.
//
// The continuous recognisers report cumulative values since they began;
// a handler that wants increments reads the value and sets it back
// (translation to zero, scale to 1, rotation to 0), and later values are
// measured from that moment on.

#include <QList>
#include <QObject>
#include <QPointF>
#include <QTimer>
#include <QTransform>
#include <functional>

namespace gesture {

struct TouchPoint {
  enum class Phase { Pressed, Moved, Stationary, Released };
  int id = 0;
  QPointF pos;
  Phase phase = Phase::Moved;
};

enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };

// Movement up to this many points still counts as a tap or a press.
constexpr double kTapSlop = 10.0;
// Taps of one multi-tap gesture follow within this many milliseconds and
// this many points of the first.
constexpr qint64 kMultiTapInterval = 350;
constexpr double kMultiTapSlop = 30.0;
// One wheel notch (120 units): pinch by this factor, rotate by this angle.
constexpr double kWheelNotchScale = 1.1;
constexpr double kWheelNotchRadians = 3.14159265358979323846 / 12.0;
// A right-button drag turns by one radian per this many points across.
constexpr double kDragPointsPerRadian = 100.0;
// A wheel gesture ends when no wheel step came for this long.
constexpr int kWheelEndMs = 250;

class Recognizer : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<void(Recognizer&)>;

  explicit Recognizer(QObject* parent = nullptr);

  void setHandler(Handler h) { handler_ = std::move(h); }
  State state() const { return state_; }
  bool isEnabled() const { return enabled_; }
  // Disabling during a gesture cancels it.
  void setEnabled(bool e);
  // Whether the host takes the touches away from its touch receiver once
  // this recogniser has begun (the receiver sees them cancelled).
  bool cancelsTouchesInView() const { return cancelsTouches_; }
  void setCancelsTouchesInView(bool c) { cancelsTouches_ = c; }

  // Where the gesture is: the centroid of the touches, or the tap's place.
  QPointF location() const { return location_; }
  QPointF locationIn(const QTransform& hostToTarget) const { return hostToTarget.map(location_); }
  int numberOfTouches() const { return touchCount_; }

  // Feeding ------------------------------------------------------------
  // One touch event: every point in contact, each with its phase.
  void feed(const QList<TouchPoint>& touches, qint64 ms);
  void cancel();
  // A wheel step (angle delta in eighths of a degree, as Qt gives it);
  // whether this recogniser took it.
  virtual bool wheel(QPointF pos, QPoint angleDelta, Qt::KeyboardModifiers mods) {
    Q_UNUSED(pos);
    Q_UNUSED(angleDelta);
    Q_UNUSED(mods);
    return false;
  }
  // A drag with the secondary (right) button.
  virtual void secondaryDrag(TouchPoint::Phase phase, QPointF pos) {
    Q_UNUSED(phase);
    Q_UNUSED(pos);
  }
  // A drag with the middle button.
  virtual void middleDrag(TouchPoint::Phase phase, QPointF pos) {
    Q_UNUSED(phase);
    Q_UNUSED(pos);
  }

 protected:
  virtual void handleTouches(const QList<TouchPoint>& touches, qint64 ms) = 0;
  virtual void resetGesture() {}
  // Moves to a state and calls the handler for the states it reports.
  void transition(State s);
  void setLocation(QPointF p) { location_ = p; }
  void setTouchCount(int n) { touchCount_ = n; }
  static QPointF centroid(const QList<TouchPoint>& touches, bool withReleased);
  static int downCount(const QList<TouchPoint>& touches);

 private:
  Handler handler_;
  State state_ = State::Possible;
  bool enabled_ = true;
  bool cancelsTouches_ = true;
  QPointF location_;
  int touchCount_ = 0;
};

// Discrete: recognised (state Ended, handler called) when the last of the
// required taps lifts. A single tap does not wait for a double tap to fail.
class TapRecognizer : public Recognizer {
  Q_OBJECT
 public:
  explicit TapRecognizer(int tapsRequired = 1, QObject* parent = nullptr);
  int numberOfTapsRequired() const { return tapsRequired_; }
  void setNumberOfTapsRequired(int n) { tapsRequired_ = n < 1 ? 1 : n; }

 protected:
  void handleTouches(const QList<TouchPoint>& touches, qint64 ms) override;
  void resetGesture() override;

 private:
  int tapsRequired_;
  int tapsDone_ = 0;
  bool tracking_ = false;
  bool failedSequence_ = false;
  QPointF pressPos_;
  QPointF firstTapPos_;
  qint64 lastUpMs_ = 0;
};

// Continuous: begins once one finger has stayed put for the minimum time.
class LongPressRecognizer : public Recognizer {
  Q_OBJECT
 public:
  explicit LongPressRecognizer(QObject* parent = nullptr);
  int minimumPressDurationMs() const { return timer_.interval(); }
  void setMinimumPressDurationMs(int ms) { timer_.setInterval(ms); }

 protected:
  void handleTouches(const QList<TouchPoint>& touches, qint64 ms) override;
  void resetGesture() override;

 private:
  QTimer timer_;
  QPointF pressPos_;
  bool failed_ = false;
};

class PanRecognizer : public Recognizer {
  Q_OBJECT
 public:
  explicit PanRecognizer(QObject* parent = nullptr);
  // Since the gesture began (or was last set), in host coordinates or in a
  // target's coordinates given by the host-to-target transform.
  QPointF translation() const;
  QPointF translationIn(const QTransform& hostToTarget) const;
  void setTranslation(QPointF t, const QTransform& hostToTarget = QTransform());
  // Whether fingers are down on it, begun or not; the host point from which
  // the translation is measured.
  bool isTracking() const { return tracking_ || middleDown_; }
  QPointF translationOrigin() const { return anchor_ - base_; }
  // How many fingers the pan takes: with fewer or more down it does not
  // begin, and a running pan ends.
  int minimumNumberOfTouches() const { return minTouches_; }
  void setMinimumNumberOfTouches(int n) { minTouches_ = n < 1 ? 1 : n; }
  int maximumNumberOfTouches() const { return maxTouches_; }
  void setMaximumNumberOfTouches(int n) { maxTouches_ = n < 1 ? 1 : n; }
  // Whether a middle-button drag pans too, whatever the number of touches.
  void setPansWithMiddleButton(bool on) { middleButton_ = on; }
  void middleDrag(TouchPoint::Phase phase, QPointF pos) override;

 protected:
  void handleTouches(const QList<TouchPoint>& touches, qint64 ms) override;
  void resetGesture() override;

 private:
  bool acceptsCount(int down) const { return down >= minTouches_ && down <= maxTouches_; }
  int minTouches_ = 1;
  int maxTouches_ = 1000;
  bool middleButton_ = false;
  bool middleDown_ = false;
  bool tracking_ = false;
  QPointF start_;
  QPointF anchor_;
  QPointF base_;
  QPointF current_;
  int lastCount_ = 0;
};

class PinchRecognizer : public Recognizer {
  Q_OBJECT
 public:
  explicit PinchRecognizer(QObject* parent = nullptr);
  double scale() const;
  void setScale(double s);
  bool wheel(QPointF pos, QPoint angleDelta, Qt::KeyboardModifiers mods) override;
  // Ends a wheel gesture now rather than after the quiet time.
  void finishWheelGesture();

 protected:
  void handleTouches(const QList<TouchPoint>& touches, qint64 ms) override;
  void resetGesture() override;

 private:
  bool twoDown_ = false;
  bool wheeling_ = false;
  double startDistance_ = 0;
  double baseDistance_ = 0;
  double baseScale_ = 1.0;
  double distance_ = 0;
  double wheelScale_ = 1.0;
  QTimer wheelEnd_;
};

class RotationRecognizer : public Recognizer {
  Q_OBJECT
 public:
  explicit RotationRecognizer(QObject* parent = nullptr);
  // Radians, positive from the x axis towards the y axis (clockwise on
  // screen, y pointing down).
  double rotation() const;
  void setRotation(double r);
  bool wheel(QPointF pos, QPoint angleDelta, Qt::KeyboardModifiers mods) override;
  void secondaryDrag(TouchPoint::Phase phase, QPointF pos) override;
  void finishWheelGesture();

 protected:
  void handleTouches(const QList<TouchPoint>& touches, qint64 ms) override;
  void resetGesture() override;

 private:
  enum class Source { None, Touch, Wheel, Drag };
  double currentRaw() const;
  Source source_ = Source::None;
  bool twoDown_ = false;
  double startAngle_ = 0;
  double baseRaw_ = 0;
  double base_ = 0;
  double angle_ = 0;      // touch: the present angle, unwrapped
  double wheelTotal_ = 0;
  QPointF dragStart_;
  QPointF dragPos_;
  QTimer wheelEnd_;
};

}  // namespace gesture
