/*
 * Paints a rounded translucent box with two labels and a bar or spinner, and swallows input meant
 * for the root screen under it. Attaching stores the root in disabledView_ and installs the box as
 * an event filter on the application; eventFilter then asks isBlocked about input events. The box
 * is visible only when the caller wants it and the stored root is still the window's root.
 * Removing it undoes both the filters and the wish, after which it can be attached again.
 */
#include "context/QVProgressView.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QShortcut>

#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"

namespace {
constexpr int kBarRange = 1000;

QFont boldFont(int pixels) {
  QFont f = QApplication::font();
  f.setBold(true);
  f.setPixelSize(pixels);
  return f;
}
}  // namespace

QVProgressView* QVProgressView::initWithIsShowActivityIndicator(bool isShowActivityIndicator) {
  return new QVProgressView(isShowActivityIndicator, ui::Window::instance());
}

QVProgressView::QVProgressView(bool isShowActivityIndicator, QWidget* parent) : QWidget(parent) {
  setObjectName("progressView");
  isPhone_ = QVHelper::instance()->isIPhone();
  const int w = isPhone_ ? 200 : 320;
  resize(w, isPhone_ ? 80 : 120);
  // The box itself takes no touches.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_AcceptTouchEvents, false);

  auto label = [this, w](const QString& key, int y, int h, int pixels) {
    auto* l = new QLabel(tr5(key), this);
    l->setGeometry(0, y, w, h);
    l->setFont(boldFont(pixels));
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);  // at most two lines fit the height
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    return l;
  };
  // The two label rectangles overlap slightly: on the phone the title covers y 7 to 32 and the
  // message starts at 24.
  lblTitle_ = isPhone_ ? label("00102", 7, 25, 12) : label("00102", 5, 50, 20);
  lblTitle_->setObjectName("lblTitle");
  lblMessage_ = isPhone_ ? label("00101", 24, 25, 10) : label("00101", 40, 50, 18);
  lblMessage_->setObjectName("lblMessage");

  if (isShowActivityIndicator) {
    spinner_ = new ui::ActivityIndicator(this);
    spinner_->setObjectName("activityIndicator");
    if (isPhone_) spinner_->setGeometry((w - 40) / 2, 40, 40, 40);
    else spinner_->setGeometry((w - 50) / 2, 70, 50, 50);
    spinner_->setColor(Qt::white);
    spinner_->startAnimating();
  } else {
    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName("progressBar");
    progressBar_->setRange(0, kBarRange);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
    if (isPhone_) progressBar_->setGeometry((w - 170) / 2, 60, 170, 30);
    else progressBar_->setGeometry((w - 280) / 2, 95, 280, 30);
    progressBar_->setStyleSheet("QProgressBar::chunk { background-color: rgb(50, 205, 50); }");
  }
  // Visibility depends on the window's root, so it must be worked out again at a swap; otherwise
  // the box would stay over the new root.
  connect(ui::Window::instance(), &ui::Window::rootScreenChanged, this, [this] { applyVisibility(); });
  // An explicit hide also keeps Qt from showing this child together with its parent.
  hide();
}

void QVProgressView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, int(0.9 * 255)));
  const double radius = isPhone_ ? 15 : 25;
  p.drawRoundedRect(rect(), radius, radius);
}

void QVProgressView::addToCurrentViewAndDisableAndUpdateTitle(const QString& title) {
  updateTitle(title);
  ui::Window* window = ui::Window::instance();
  QWidget* root = window->rootScreen();
  // A box still over another root gives that one its input back first.
  if (disabledView_ && disabledView_ != root) release();
  // Attaching again to the same root skips this, and only the title, progress and position are
  // refreshed.
  if (disabledView_ != root) {
    disabledView_ = root;
    if (root) root->installEventFilter(this);
  }
  if (!filtering_) {
    qApp->installEventFilter(this);
    filtering_ = true;
  }
  // Changing the parent hides a widget, so this has to come before show().
  if (parentWidget() != window) setParent(window);
  // The bar starts at 100 of 1000 rather than empty.
  showProgress(0.1f);
  updatePosition();
  show();
  raise();
  // raise() above put the box over open alerts too, so they are lifted back on top of it.
  for (ui::Alert* a : ui::Alert::openAlerts()) a->raise();
}

// Gives input back without touching visibility. A root that was destroyed meanwhile reads as null
// and has no filter left to remove.
void QVProgressView::release() {
  if (disabledView_) disabledView_->removeEventFilter(this);
  disabledView_ = nullptr;
  if (filtering_) {
    qApp->removeEventFilter(this);
    filtering_ = false;
  }
}

void QVProgressView::removeFromCurrentViewAndEnable() {
  showProgress(1.0f);
  release();
  hide();
}

// A root that shares the box's parent uses its own position; another one is mapped through global
// coordinates. With a root of 1024 by 768 at the origin and a box of 320 by 120, the box goes to
// (352, 324).
void QVProgressView::updatePosition() {
  if (!disabledView_ || !parentWidget()) return;
  // The box's centre at half the width and half the height of the root's frame.
  const QPoint origin = disabledView_->parentWidget() == parentWidget()
                            ? disabledView_->pos()
                            : parentWidget()->mapFromGlobal(disabledView_->mapToGlobal(QPoint(0, 0)));
  move(origin.x() + (disabledView_->width() - width()) / 2, origin.y() + (disabledView_->height() - height()) / 2);
}

void QVProgressView::setVisible(bool visible) {
  // The wish is kept apart from the result, so a box whose root is swapped out and later back
  // reappears without another call.
  wantVisible_ = visible;
  applyVisibility();
}

void QVProgressView::applyVisibility() {
  // Only over the root it blocks: a root swap takes the box out of sight
  // with the old root.
  const ui::Window* window = ui::Window::exists() ? ui::Window::instance() : nullptr;
  const bool over = disabledView_ && window && window->rootScreen() == disabledView_.data();
  QWidget::setVisible(wantVisible_ && over);
}

void QVProgressView::showProgress(float progress) {
  // Values outside 0 to 1 are clamped, and adding 0.5 rounds to the nearest step: 0.0667 gives 67.
  // The spinner style has no bar and ignores the call.
  if (progressBar_) progressBar_->setValue(int(std::clamp(progress, 0.0f, 1.0f) * kBarRange + 0.5f));
}

void QVProgressView::updateTitle(const QString& title) { lblTitle_->setText(title); }
void QVProgressView::updateMessage(const QString& message) { lblMessage_->setText(message); }
void QVProgressView::updateTitle(const QString& title, const QString& message) {
  updateTitle(title);
  updateMessage(message);
}

// Decides by ownership whether a receiver belongs to the blocked root. isAncestorOf stops at
// window borders, so a separate dialog window parented to the root stays usable.
bool QVProgressView::isBlocked(QObject* receiver) const {
  if (!disabledView_) return false;
  if (auto* w = qobject_cast<QWidget*>(receiver))
    return w == disabledView_ || disabledView_->isAncestorOf(w);
  if (auto* s = qobject_cast<QShortcut*>(receiver)) return isBlocked(s->parent());
  if (auto* a = qobject_cast<QAction*>(receiver)) {
    // An action is blocked only if each object it is attached to is blocked; one that also sits in
    // a menu outside the root still works.
    const auto owners = a->associatedObjects();
    if (owners.isEmpty()) return isBlocked(a->parent());
    for (QObject* o : owners)
      if (!isBlocked(o)) return false;
    return true;
  }
  // Other receivers, such as the native QWindow, pass; the event is judged again when Qt delivers
  // it to a widget.
  return false;
}

bool QVProgressView::eventFilter(QObject* watched, QEvent* event) {
  // The resize is only observed: returning false lets the root handle it as well.
  if (watched == disabledView_ && event->type() == QEvent::Resize) {
    updatePosition();
    return false;
  }
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    // Shortcuts arrive as their own event at the QShortcut or QAction, so filtering key presses on
    // widgets would not stop them.
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::Gesture:
    case QEvent::NativeGesture:
      if (isBlocked(watched)) return true;
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}
