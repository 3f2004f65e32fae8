#pragma once
// Input as the user gives it: one finger through a gesture host, clicks on
// widgets, answers to the latest alert.
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointF>
#include <QString>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>

#include "platform/GestureHost.h"
#include "platform/ui/Alert.h"

namespace testsupport {

// One finger on the host that `host` gives at the time of the touch (a
// reopened page has a new one), at points `toHost` maps into the host's
// points. It keeps its own clock: a tap comes a second after what went
// before, so it is never taken for the second tap of a double tap.
class Finger {
 public:
  using Host = std::function<gesture::GestureHost*()>;
  using Map = std::function<QPointF(QPointF)>;
  explicit Finger(
      Host host, Map toHost = [](QPointF p) { return p; })
      : host_(std::move(host)), toHost_(std::move(toHost)) {}

  void press(QPointF p) { host_()->press(toHost_(p), clock_ += 10); }
  void move(QPointF p) { host_()->move(toHost_(p), clock_ += 10); }
  void release(QPointF p) { host_()->release(toHost_(p), clock_ += 10); }
  // Down at the first point, along the others, up at the last.
  void drag(std::initializer_list<QPointF> points) {
    auto it = points.begin();
    press(*it);
    QPointF last = *it;
    for (++it; it != points.end(); ++it) move(last = *it);
    release(last);
  }
  void tap(QPointF p) {
    clock_ += 1000;
    host_()->press(toHost_(p), clock_);
    host_()->release(toHost_(p), clock_ += 20);
  }
  void doubleTap(QPointF p) {
    tap(p);
    host_()->press(toHost_(p), clock_ += 60);
    host_()->release(toHost_(p), clock_ += 20);
  }
  // Lets time pass between touches (a long press, a pause).
  void wait(qint64 ms) { clock_ += ms; }
  qint64 now() const { return clock_; }

 private:
  Host host_;
  Map toHost_;
  qint64 clock_ = 0;
};

// Mouse events as the window system gives them, sent to the widget that
// `widget` gives, in its points, each 16 ms after the one before.
class Mouse {
 public:
  explicit Mouse(std::function<QWidget*()> widget) : widget_(std::move(widget)) {}

  void send(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons held) {
    QWidget* w = widget_();
    QMouseEvent e(type, p, w->mapToGlobal(p), button, held, Qt::NoModifier);
    e.setTimestamp(quint64(clock_ += 16));
    QApplication::sendEvent(w, &e);
  }
  void press(QPointF p, Qt::MouseButton b = Qt::LeftButton) { send(QEvent::MouseButtonPress, p, b, b); }
  void move(QPointF p, Qt::MouseButtons held = Qt::LeftButton) {
    send(QEvent::MouseMove, p, Qt::NoButton, held);
  }
  void release(QPointF p, Qt::MouseButton b = Qt::LeftButton) {
    send(QEvent::MouseButtonRelease, p, b, Qt::NoButton);
  }
  // Down at the first point, along the others, up at the last.
  void drag(std::initializer_list<QPointF> points, Qt::MouseButton b = Qt::LeftButton) {
    auto it = points.begin();
    press(*it, b);
    QPointF last = *it;
    for (++it; it != points.end(); ++it) move(last = *it, b);
    release(last, b);
  }
  // From one point to another in even steps.
  void drag(QPointF from, QPointF to, Qt::MouseButton b = Qt::LeftButton, int steps = 10) {
    press(from, b);
    for (int i = 1; i <= steps; ++i) move(from + (to - from) * i / steps, b);
    release(to, b);
  }
  void click(QPointF p) {
    press(p);
    release(p);
  }
  // A second after what went before, so it is no part of an earlier one.
  void doubleClick(QPointF p) {
    wait(1000);
    click(p);
    click(p);
  }
  void wait(qint64 ms) { clock_ += ms; }

 private:
  std::function<QWidget*()> widget_;
  qint64 clock_ = 100000;
};

// A left click in the middle of a widget (a button, a handle).
inline void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

// The latest open alert: its text field filled with `text` (where it has
// one), then the button at `button` pressed.
inline void answerAlert(const QString& text, int button) {
  ui::Alert* a = ui::Alert::topAlert();
  ASSERT_NE(a, nullptr);
  if (a->numberOfTextFields() > 0) a->textFieldAtIndex(0)->setText(text);
  a->clickButton(button);
}
// The latest open alert's button at `button` pressed, its text as it stands.
inline void answerAlert(int button) {
  ui::Alert* a = ui::Alert::topAlert();
  ASSERT_NE(a, nullptr);
  a->clickButton(button);
}
// Types into the latest alert's text field without answering it (to see
// what the buttons make of the text).
inline void typeIntoAlert(const QString& text) {
  ui::Alert* a = ui::Alert::topAlert();
  ASSERT_NE(a, nullptr);
  ASSERT_GT(a->numberOfTextFields(), 0);
  a->textFieldAtIndex(0)->setText(text);
}
inline void dismissAlerts() {
  for (ui::Alert* a : ui::Alert::openAlerts()) a->dismiss();
}

}  // namespace testsupport
