#pragma once
// Feeds the gesture recognisers of one widget from its Qt events: touch
// events as they come, the left mouse button as one finger, the right button
// as a rotation drag, the middle button as a drag of its own (the page's
// pan), and the wheel with Ctrl (pinch) or Shift (rotation).
// A touch receiver (the view's own touch road) gets the first finger of each
// touch sequence, after the recognisers, and sees it cancelled when a
// recogniser that cancels touches begins.

#include "platform/Gesture.h"

#include <QPointer>
#include <QWidget>
#include <vector>

namespace gesture {

enum class TouchPhase { Began, Moved, Ended, Cancelled };
// What the touches being delivered come from. A finger hides the point it
// touches; a mouse pointer or a pen tip does not.
enum class InputSource { Touch, Mouse, Pen };

class GestureHost : public QObject {
  Q_OBJECT
 public:
  using TouchReceiver = std::function<void(TouchPhase, QPointF)>;

  // Installs itself as the widget's event filter; null for a host fed only
  // by calls (tests).
  explicit GestureHost(QWidget* widget = nullptr, QObject* parent = nullptr);

  // A recogniser that follows the user-interaction switch is fed only while
  // it is on, like the touch receiver; others (a superview's) always are.
  void addRecognizer(Recognizer* r, bool followsUserInteraction = true);
  void removeRecognizer(Recognizer* r);
  bool isUserInteractionEnabled() const { return interaction_; }
  void setUserInteractionEnabled(bool e);
  void setTouchReceiver(TouchReceiver r) { receiver_ = std::move(r); }
  // Whether mouse and wheel events the host used are kept from the widget.
  void setConsumesEvents(bool c) { consumes_ = c; }

  // The same road the events take, for tests and for forwarding.
  void feed(const QList<TouchPoint>& touches, qint64 ms);
  void cancelTouches();
  // Whether a recogniser took the step.
  bool wheel(QPointF pos, QPoint angleDelta, Qt::KeyboardModifiers mods);
  void secondaryDrag(TouchPoint::Phase phase, QPointF pos);
  void middleDrag(TouchPoint::Phase phase, QPointF pos);
  // While touches are delivered: where they come from. Calls made straight
  // to feed, press, move and release count as touches.
  InputSource inputSource() const { return source_; }
  // One finger: press, moves, lift, at the given times.
  void press(QPointF p, qint64 ms = 0);
  void move(QPointF p, qint64 ms = 0);
  void release(QPointF p, qint64 ms = 0);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<QPointer<Recognizer>> live() const;
  bool fed(const Recognizer* r) const;
  void deliver(TouchPhase phase, QPointF pos);
  void feedFrom(InputSource source, const QList<TouchPoint>& touches, qint64 ms);

  QPointer<QWidget> widget_;
  std::vector<QPointer<Recognizer>> recognizers_;
  std::vector<const Recognizer*> ungated_;
  bool interaction_ = true;
  TouchReceiver receiver_;
  bool consumes_ = false;
  // The receiver's touch: its id, or -1 when none; whether it was taken.
  int receiverTouch_ = -1;
  bool receiverCancelled_ = false;
  bool mouseDown_ = false;
  bool rightDown_ = false;
  bool middleDown_ = false;
  InputSource source_ = InputSource::Touch;
};

}  // namespace gesture
