/*
 * Turns a widget's touch, mouse and wheel events into input for its recognisers, and passes one
 * finger on to a touch receiver. eventFilter sorts the events: touches and the left button go
 * through feedFrom to feed, while the other buttons and the wheel go straight to the recognisers.
 * feed serves the recognisers first, because their states afterwards decide whether the receiver
 * still gets its finger. The receiver's touch id and cancelled flag carry that decision from one
 * event to the next until the finger lifts.
 */
#include "platform/GestureHost.h"

#include <QInputDevice>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QWheelEvent>
#include <algorithm>

namespace gesture {

GestureHost::GestureHost(QWidget* widget, QObject* parent) : QObject(parent), widget_(widget) {
  if (widget) {
    // Qt sends touch events only to widgets with this attribute; without it a finger would arrive
    // as mouse events at best.
    widget->setAttribute(Qt::WA_AcceptTouchEvents);
    widget->installEventFilter(this);
  }
}

// Adding a recogniser twice changes nothing, so the flag given the first time stands. Only
// QPointers are kept here, so the host doesn't own the recogniser.
void GestureHost::addRecognizer(Recognizer* r, bool followsUserInteraction) {
  if (!r) return;
  for (const auto& p : recognizers_)
    if (p == r) return;
  recognizers_.emplace_back(r);
  if (!followsUserInteraction) ungated_.push_back(r);
}

void GestureHost::setUserInteractionEnabled(bool e) {
  if (interaction_ == e) return;
  if (!e) {
    QPointer<GestureHost> self(this);
    // The cancelling runs while interaction_ is still on; ungated recognisers keep their gesture.
    for (const auto& r : live()) {
      if (r && !std::count(ungated_.begin(), ungated_.end(), r.data())) r->cancel();
      if (!self) return;
    }
    if (receiverTouch_ >= 0 && !receiverCancelled_) {
      // The touch id is kept, so if interaction comes back on while the finger is still down, the
      // rest of that touch stays silent until it lifts.
      receiverCancelled_ = true;
      deliver(TouchPhase::Cancelled, QPointF());
    }
  }
  interaction_ = e;
}

bool GestureHost::fed(const Recognizer* r) const {
  return interaction_ || std::count(ungated_.begin(), ungated_.end(), r);
}

void GestureHost::removeRecognizer(Recognizer* r) {
  recognizers_.erase(std::remove_if(recognizers_.begin(), recognizers_.end(),
                                    [r](const QPointer<Recognizer>& p) { return p.isNull() || p == r; }),
                     recognizers_.end());
  ungated_.erase(std::remove(ungated_.begin(), ungated_.end(), r), ungated_.end());
}

// Returns a copy, so a handler may add or remove recognisers while a caller loops. An entry can
// still turn null during the loop, which is why callers test each one again.
std::vector<QPointer<Recognizer>> GestureHost::live() const {
  std::vector<QPointer<Recognizer>> out;
  for (const auto& p : recognizers_)
    if (p) out.push_back(p);
  return out;
}

void GestureHost::deliver(TouchPhase phase, QPointF pos) {
  if (receiver_) receiver_(phase, pos);
}

void GestureHost::feed(const QList<TouchPoint>& touches, qint64 ms) {
  // A handler may remove or delete recognisers, or this host; guard both.
  QPointer<GestureHost> self(this);
  for (const auto& r : live()) {
    if (!r || !fed(r)) continue;
    r->feed(touches, ms);
    if (!self) return;
  }
  // Ungated recognisers have already had the event at this point; only the receiver is left out.
  if (!interaction_) {
    // The view takes no touches now; a sequence begun before stays cancelled.
    for (const auto& t : touches)
      if (t.id == receiverTouch_ && t.phase == TouchPoint::Phase::Released) receiverTouch_ = -1;
    return;
  }
  // Reads the states after every recogniser was fed, so a pan that begins on this very move takes
  // the touch before the receiver sees the move. Ended doesn't count, so a recognised tap leaves
  // the receiver its normal end.
  bool taken = false;
  for (const auto& r : live()) {
    if (r && r->isEnabled() && r->cancelsTouchesInView() &&
        (r->state() == State::Began || r->state() == State::Changed))
      taken = true;
  }
  for (const auto& t : touches) {
    // Only one finger is followed. With id 5 down, a press of id 6 fails this test and is skipped
    // below as a foreign id; once 5 lifts, moves of 6 stay ignored and the next press is taken up.
    if (t.phase == TouchPoint::Phase::Pressed && receiverTouch_ < 0) {
      receiverTouch_ = t.id;
      receiverCancelled_ = false;
      if (!taken) deliver(TouchPhase::Began, t.pos);
      if (!self) return;
      continue;
    }
    if (t.id != receiverTouch_) continue;
    if (receiverCancelled_) {
      if (t.phase == TouchPoint::Phase::Released) receiverTouch_ = -1;
      continue;
    }
    if (taken) {
      // Set before the call, so a receiver that calls cancelTouches from its handler isn't told
      // Cancelled a second time.
      receiverCancelled_ = true;
      deliver(TouchPhase::Cancelled, t.pos);
      if (!self) return;
      if (t.phase == TouchPoint::Phase::Released) receiverTouch_ = -1;
      continue;
    }
    if (t.phase == TouchPoint::Phase::Moved) {
      deliver(TouchPhase::Moved, t.pos);
    } else if (t.phase == TouchPoint::Phase::Released) {
      // Cleared before Ended goes out, so a receiver calling back into the host finds no touch in
      // progress.
      receiverTouch_ = -1;
      deliver(TouchPhase::Ended, t.pos);
    }
    if (!self) return;
  }
}

// Reaches all live recognisers, ungated ones too. The receiver is told only if it hasn't already
// seen its touch cancelled.
void GestureHost::cancelTouches() {
  QPointer<GestureHost> self(this);
  for (const auto& r : live()) {
    if (r) r->cancel();
    if (!self) return;
  }
  if (receiverTouch_ >= 0 && !receiverCancelled_) deliver(TouchPhase::Cancelled, QPointF());
  receiverTouch_ = -1;
  receiverCancelled_ = false;
}

bool GestureHost::wheel(QPointF pos, QPoint angleDelta, Qt::KeyboardModifiers mods) {
  bool taken = false;
  // Doesn't stop at the first taker: each fed recogniser is offered the step, so one step can
  // drive several.
  for (const auto& r : live())
    if (r && fed(r) && r->wheel(pos, angleDelta, mods)) taken = true;
  return taken;
}

void GestureHost::secondaryDrag(TouchPoint::Phase phase, QPointF pos) {
  for (const auto& r : live())
    if (r && fed(r)) r->secondaryDrag(phase, pos);
}

void GestureHost::feedFrom(InputSource source, const QList<TouchPoint>& touches, qint64 ms) {
  // The host may go in a handler.
  QPointer<GestureHost> self(this);
  // Saved rather than reset to Touch, so a feed nested inside a handler gives the outer delivery
  // its own source back.
  const InputSource saved = source_;
  source_ = source;
  feed(touches, ms);
  if (self) source_ = saved;
}

void GestureHost::middleDrag(TouchPoint::Phase phase, QPointF pos) {
  for (const auto& r : live())
    if (r && fed(r)) r->middleDrag(phase, pos);
}

// These three use id 0, the same as the left mouse button, so both act as the same finger.
void GestureHost::press(QPointF p, qint64 ms) { feed({TouchPoint{0, p, TouchPoint::Phase::Pressed}}, ms); }
void GestureHost::move(QPointF p, qint64 ms) { feed({TouchPoint{0, p, TouchPoint::Phase::Moved}}, ms); }
void GestureHost::release(QPointF p, qint64 ms) { feed({TouchPoint{0, p, TouchPoint::Phase::Released}}, ms); }

namespace {

TouchPoint::Phase phaseOf(QEventPoint::State s) {
  switch (s) {
    case QEventPoint::State::Pressed:
      return TouchPoint::Phase::Pressed;
    case QEventPoint::State::Released:
      return TouchPoint::Phase::Released;
    case QEventPoint::State::Stationary:
      return TouchPoint::Phase::Stationary;
    // Covers Updated, which is Qt's state for a point that moved.
    default:
      return TouchPoint::Phase::Moved;
  }
}

// True for mouse events Qt synthesises from a touch screen.
bool fromTouchScreen(const QMouseEvent* e) {
  return e->device() && e->device()->type() == QInputDevice::DeviceType::TouchScreen;
}

InputSource sourceOf(const QMouseEvent* e) {
  const auto* d = e->pointingDevice();
  if (d && (d->pointerType() == QPointingDevice::PointerType::Pen ||
            d->pointerType() == QPointingDevice::PointerType::Eraser))
    return InputSource::Pen;
  return InputSource::Mouse;
}


}  // namespace

bool GestureHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched != widget_) return false;
  switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
      auto* te = static_cast<QTouchEvent*>(event);
      QList<TouchPoint> pts;
      for (const auto& p : te->points()) pts.push_back(TouchPoint{p.id(), p.position(), phaseOf(p.state())});
      feedFrom(InputSource::Touch, pts, qint64(te->timestamp()));
      // Accepting the begin event is what makes Qt send the updates and the end of the sequence.
      te->accept();
      return true;
    }
    case QEvent::TouchCancel:
      cancelTouches();
      return true;
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so it must count as a press or a
    // double tap would miss its second one.
    case QEvent::MouseButtonDblClick: {
      auto* me = static_cast<QMouseEvent*>(event);
      // The finger already came as a touch event; feeding this too would count it twice.
      if (fromTouchScreen(me)) return true;
      if (me->button() == Qt::MiddleButton && !middleDown_) {
        middleDown_ = true;
        middleDrag(TouchPoint::Phase::Pressed, me->position());
        return true;
      }
      // Left and right exclude each other: whichever goes down first holds until its release, and
      // the other's press is left to the widget. The middle button runs independently.
      if (me->button() == Qt::LeftButton && !mouseDown_ && !rightDown_) {
        mouseDown_ = true;
        // The host may go in a handler: what to answer is read before.
        const bool consume = consumes_;
        feedFrom(sourceOf(me), {TouchPoint{0, me->position(), TouchPoint::Phase::Pressed}}, qint64(me->timestamp()));
        return consume;
      }
      if (me->button() == Qt::RightButton && !mouseDown_ && !rightDown_) {
        rightDown_ = true;
        secondaryDrag(TouchPoint::Phase::Pressed, me->position());
        return true;
      }
      return false;
    }
    case QEvent::MouseMove: {
      auto* me = static_cast<QMouseEvent*>(event);
      if (fromTouchScreen(me)) return true;
      // No return here, since a left or right drag may be running at the same time and needs the
      // move as well.
      if (middleDown_) middleDrag(TouchPoint::Phase::Moved, me->position());
      if (mouseDown_) {
        // The host may go in a handler: what to answer is read before.
        const bool consume = consumes_;
        feedFrom(sourceOf(me), {TouchPoint{0, me->position(), TouchPoint::Phase::Moved}}, qint64(me->timestamp()));
        return consume;
      }
      if (rightDown_) {
        secondaryDrag(TouchPoint::Phase::Moved, me->position());
        return true;
      }
      // Reached with neither left nor right held: the move is kept from the widget only during a
      // middle drag.
      return middleDown_;
    }
    case QEvent::MouseButtonRelease: {
      auto* me = static_cast<QMouseEvent*>(event);
      if (fromTouchScreen(me)) return true;
      if (me->button() == Qt::MiddleButton && middleDown_) {
        middleDown_ = false;
        middleDrag(TouchPoint::Phase::Released, me->position());
        return true;
      }
      if (me->button() == Qt::LeftButton && mouseDown_) {
        mouseDown_ = false;
        // The host may go in a handler: what to answer is read before.
        const bool consume = consumes_;
        feedFrom(sourceOf(me), {TouchPoint{0, me->position(), TouchPoint::Phase::Released}}, qint64(me->timestamp()));
        return consume;
      }
      if (me->button() == Qt::RightButton && rightDown_) {
        rightDown_ = false;
        secondaryDrag(TouchPoint::Phase::Released, me->position());
        return true;
      }
      return false;
    }
    case QEvent::Wheel: {
      auto* we = static_cast<QWheelEvent*>(event);
      const auto mods = we->modifiers();
      // A plain wheel step goes to the widget untouched, so ordinary scrolling still works.
      if (!(mods & (Qt::ControlModifier | Qt::ShiftModifier))) return false;
      // A step no recogniser takes is left to the widget (the page's zoom).
      return wheel(we->position(), we->angleDelta(), mods);
    }
    default:
      return false;
  }
}

}  // namespace gesture
