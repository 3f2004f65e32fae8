#pragma once
// Input as the user gives it: one finger through a gesture host, clicks on
// widgets, answers to the latest alert.
#include <QLineEdit>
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
