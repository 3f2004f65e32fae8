/*
 * Creates the one device window lazily, swaps its root screen and turns the emulated device. A
 * turn runs from the shortcut through turnDevice to setOrientation, which changes the device
 * profile and resizes the window to match. Two file-level variables track the window's life:
 * g_window is the instance, and g_going, once set, stays set, so no second window is made after
 * the first starts to go.
 */
#include "platform/ui/Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeySequence>
#include <QShortcut>

#include "platform/Device.h"
#include "platform/ui/Screen.h"

namespace ui {

namespace {
Window* g_window = nullptr;
bool g_going = false;

// Raises g_going before the delete, because widgets destroyed with the window may still ask for
// the shelf; from then on existingShelf answers null.
void destroyWindow() {
  g_going = true;
  delete g_window;
  g_window = nullptr;
}
}  // namespace

Window* Window::instance() {
  if (!g_window && !g_going) {
    g_window = new Window;
    // Post routines run at the start of the application object's destructor,
    // while widgets may still be deleted.
    qAddPostRoutine(destroyWindow);
  }
  return g_window;
}

bool Window::exists() { return g_window != nullptr; }

QWidget* Window::existingShelf() { return (g_window && !g_going) ? g_window->shelf_ : nullptr; }

Window::Window() {
  setObjectName("deviceWindow");
  setAttribute(Qt::WA_DeleteOnClose, false);
  shelf_ = new QWidget(this);
  shelf_->setObjectName("shelf");
  shelf_->hide();
  auto* turn = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
  turn->setContext(Qt::ApplicationShortcut);
  connect(turn, &QShortcut::activated, this, &Window::turnDevice);
  applyDeviceProfile();
}

Window::~Window() {
  g_going = true;
  if (g_window == this) g_window = nullptr;
}

void Window::applyDeviceProfile() {
  const QSize size = device::orientedBounds().toSize();
  setFixedSize(size);
  if (root_) root_->setGeometry(rect());
}

// The new screen is in place and root_ points to it before the old one is released. Both kinds of
// "did" calls come after the swap, so a hook that asks for rootScreen then sees the new screen.
void Window::setRootScreen(Screen* screen) {
  if (screen == root_) return;
  Screen* old = root_;
  if (old) old->dispatchWillDisappear(false);
  if (screen) {
    if (screen->parentWidget() != this) screen->setParent(this);
    screen->setGeometry(rect());
    screen->dispatchWillAppear(false);
    screen->show();
    screen->lower();
  }
  root_ = screen;
  if (old) {
    old->hide();
    old->dispatchDidDisappear(false);
    releaseScreen(old);
  }
  if (screen) screen->dispatchDidAppear(false);
  raiseOverlays();
  emit rootScreenChanged(screen);
}

void Window::raiseOverlays() {
  if (root_) root_->lower();
  shelf_->lower();
}

void Window::setOrientation(int orientation) {
  const int from = device::orientation();
  if (orientation < 1 || orientation > 4 || orientation == from) return;
  if (root_) root_->willRotateToInterfaceOrientation(orientation);
  device::setOrientation(orientation);
  applyDeviceProfile();
  if (root_) root_->didRotateFromInterfaceOrientation(from);
  emit orientationChanged(from, orientation);
}

void Window::turnDevice() {
  // Quarter turns clockwise: portrait, landscape right, upside down, landscape left.
  static const int next[5] = {1, 3, 4, 2, 1};
  // Indexed by the current orientation, so entry 0 is filler: starting at 1 the turns give 3, 4, 2
  // and 1 again.
  setOrientation(next[device::orientation()]);
}

void Window::simulateMemoryWarning() {
  for (QWidget* w : QApplication::allWidgets())
    if (auto* s = qobject_cast<Screen*>(w)) s->didReceiveMemoryWarning();
}

void Window::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (root_) root_->setGeometry(rect());
}

void Window::closeEvent(QCloseEvent* event) {
  emit closing();
  QWidget::closeEvent(event);
}

}  // namespace ui
