#pragma once
// The one way tests wait: run the event loop until a condition holds, or
// until the loop has gone quiet. Tests sleep for no fixed time.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

namespace testsupport {

// Runs the event loop until `done` holds; false when `ms` ran out first.
inline bool waitFor(const std::function<bool()>& done, int ms = 10000) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  }
  return true;
}

// Runs the event loop until nothing has happened in it for `quietMs`: what
// a finished step still sets off (a reply, a queued call, a next request)
// has run by then, so a test can see that nothing more follows. Returns at
// the latest after `ms` (a repeating timer never lets the loop go quiet).
inline void settle(int quietMs = 50, int ms = 3000) {
  // Every event the loop hands to an object passes the application's filters.
  struct Watch : QObject {
    QElapsedTimer quiet;
    bool eventFilter(QObject*, QEvent*) override {
      quiet.restart();
      return false;
    }
  } watch;
  watch.quiet.start();
  QCoreApplication::instance()->installEventFilter(&watch);
  QDeadlineTimer deadline(ms);
  while (watch.quiet.elapsed() < quietMs && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  }
  QCoreApplication::instance()->removeEventFilter(&watch);
}

}  // namespace testsupport
