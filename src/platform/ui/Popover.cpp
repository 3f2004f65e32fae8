/*
 * Shows one screen in a framed panel beside an anchor and closes it on a press outside. Presenting
 * sends the screen its appearance calls, places the panel and installs an event filter on the
 * whole application, which watches presses until dismiss() removes it. shown_ ties these together,
 * so that presenting an open panel again just moves it.
 */
#include "platform/ui/Popover.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "platform/ui/Alert.h"
#include "platform/ui/NavigationStack.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace ui {

Popover::Popover(Screen* content) : QFrame(Window::instance()), content_(content) {
  setObjectName("popover");
  setFrameShape(QFrame::Box);
  setLineWidth(2);
  setAutoFillBackground(true);
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(3, 3, 3, 3);
  if (content) {
    content->setParent(this);
    box->addWidget(content);
    content->loadViewIfNeeded();
  }
  hide();
}

Popover::~Popover() {
  if (shown_) qApp->removeEventFilter(this);
  // A retained content screen outlives the popover.
  if (content_ && content_->isRetained()) releaseScreen(content_);
}

void Popover::setPopoverContentSize(const QSize& size) {
  contentSize_ = size;
  if (shown_) resize(outerSize());
}

QSize Popover::outerSize() const {
  // The content gets its whole size inside the frame and the margins.
  const QMargins m = layout() ? layout()->contentsMargins() : QMargins();
  const int f = frameWidth();
  // A content of 320 x 480 with margins of 3 and a frame of 2 makes a panel of 330 x 490.
  return contentSize_ + QSize(m.left() + m.right() + 2 * f, m.top() + m.bottom() + 2 * f);
}

void Popover::presentFromWidget(QWidget* anchor, int arrows, bool animated) {
  if (!anchor) return;
  presentFromRect(anchor->rect(), anchor, arrows, animated);
}

void Popover::presentFromRect(const QRect& rect, QWidget* inView, int arrows, bool animated) {
  QRect anchor = rect;
  // inView has to lie inside the popover's parent for mapTo(); without inView the rect is taken as
  // being in the parent's coordinates.
  if (inView && parentWidget())
    anchor.moveTopLeft(inView->mapTo(parentWidget(), rect.topLeft()));
  const bool wasShown = shown_;
  if (!wasShown && content_) content_->dispatchWillAppear(animated);
  place(anchor, arrows);
  show();
  raise();
  // Raising the panel would cover alerts already open. Going from oldest to newest keeps their
  // order.
  for (Alert* a : Alert::openAlerts()) a->raise();
  if (!wasShown) {
    shown_ = true;
    qApp->installEventFilter(this);
    if (content_) content_->dispatchDidAppear(animated);
  }
}

void Popover::place(const QRect& a, int arrows) {
  const QSize size = outerSize();
  const QRect area = parentWidget() ? parentWidget()->rect() : QRect(QPoint(), size);
  QPoint at;
  // ArrowUp is tested first, so ArrowAny also puts the panel below the anchor.
  if (arrows & ArrowUp) at = QPoint(a.center().x() - size.width() / 2, a.bottom() + 1);
  else if (arrows & ArrowDown) at = QPoint(a.center().x() - size.width() / 2, a.top() - size.height());
  else if (arrows & ArrowLeft) at = QPoint(a.right() + 1, a.center().y() - size.height() / 2);
  else at = QPoint(a.left() - size.width(), a.center().y() - size.height() / 2);
  // right() is the last pixel inside, hence the + 1: a panel 330 wide in a parent 1024 wide gets
  // at most x = 694. The max() keeps the bounds of clamp in order when the panel is larger than
  // the parent; it then sits at the left edge.
  at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
  at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
  setGeometry(QRect(at, size));
}

// didDismiss is not called from here; it reports closing by an outside press.
void Popover::dismiss(bool animated) {
  if (!shown_) return;
  if (content_) content_->dispatchWillDisappear(animated);
  shown_ = false;
  qApp->removeEventFilter(this);
  hide();
  if (content_) content_->dispatchDidDisappear(animated);
}

bool Popover::eventFilter(QObject* watched, QEvent* event) {
  if (shown_ && event->type() == QEvent::MouseButtonPress) {
    auto* w = qobject_cast<QWidget*>(watched);
    auto* me = static_cast<QMouseEvent*>(event);
    // Judged by where the press lies, since an ignored press travels on to
    // the parents; alerts above take their own taps.
    if (w && w->window() == window() && parentWidget() && Alert::openAlerts().isEmpty()) {
      const QPoint at = parentWidget()->mapFromGlobal(me->globalPosition().toPoint());
      if (!geometry().contains(at)) {
        if (!shouldDismiss || shouldDismiss(*this)) {
          dismiss(true);
          if (didDismiss) didDismiss(*this);
        }
        // The press is swallowed even when shouldDismiss refused, so nothing beneath reacts to it.
        return true;
      }
    }
  }
  return QFrame::eventFilter(watched, event);
}

void fitEnclosingPopover(const Screen* screen, const QSizeF& content) {
  for (QWidget* p = screen->parentWidget(); p; p = p->parentWidget())
    if (auto* pop = qobject_cast<Popover*>(p)) {
      QWidget* navBar = screen->navigationStack() ? screen->navigationStack()->navigationBar() : nullptr;
      // The bar's fixed height can be read as its maximum before any layout has run.
      const int bar = navBar && !navBar->isHidden() ? navBar->maximumHeight() : 0;
      pop->setPopoverContentSize(QSize(qRound(content.width()), qRound(content.height()) + bar));
      return;
    }
}

}  // namespace ui
