/*
 * Gives a widget the life of a screen: loading once, a title and bar items, and appearance calls.
 * Containers call the dispatch methods, which keep the state and then run the view methods.
 * Changing the title or the items emits navigationItemChanged(), on which a stack reads them
 * again. Items are held by guarded pointers, and a retained screen is moved to the window's shelf
 * where another would be deleted.
 */
#include "platform/ui/Screen.h"

#include <QAbstractButton>
#include <QIcon>
#include <QToolButton>

#include "platform/Device.h"
#include "platform/ui/NavigationStack.h"
#include "platform/ui/Window.h"

namespace ui {

Screen::Screen(QWidget* parent) : QWidget(parent) {}

Screen::~Screen() {
  // Bar buttons may be lent to a stack's bar; they go with their screen.
  for (QAbstractButton* b : leftBarItems() + rightBarItems()) delete b;
  for (QWidget* w : toolbarItems())
    if (w) delete w;
  // Retained screens inside this one outlive it.
  QWidget* shelf = Window::existingShelf();
  // This has to precede the base destructor, which deletes the children still inside.
  for (Screen* s : findChildren<Screen*>()) {
    if (!s->isRetained()) continue;
    // Only the outermost retained screens move; their own children go along.
    bool nested = false;
    for (QWidget* p = s->parentWidget(); p && p != this; p = p->parentWidget())
      if (auto* ps = qobject_cast<Screen*>(p); ps && ps->isRetained()) nested = true;
    if (nested) continue;
    s->hide();
    s->setParent(shelf);
  }
}

QString Screen::layoutName() const {
  return QString::fromLatin1(metaObject()->className()) +
         (device::current().phone ? QStringLiteral("_iPhone") : QStringLiteral("_iPad"));
}

void Screen::loadViewIfNeeded() {
  if (loaded_) return;
  // Set first, so a call made from loadLayout() or viewDidLoad() does not load again.
  loaded_ = true;
  loadLayout(device::current().phone);
  viewDidLoad();
}

void Screen::setTitle(const QString& title) {
  if (title_ == title) return;
  title_ = title;
  emit navigationItemChanged();
}

QList<QAbstractButton*> Screen::alive(const QList<QPointer<QAbstractButton>>& items) const {
  QList<QAbstractButton*> out;
  for (const auto& b : items)
    if (b) out << b.data();
  return out;
}

QList<QAbstractButton*> Screen::leftBarItems() const { return alive(left_); }
QList<QAbstractButton*> Screen::rightBarItems() const { return alive(right_); }

// A button that already has a parent is left there; it may be lent to a bar at this moment.
void Screen::adopt(const QList<QAbstractButton*>& items) {
  for (QAbstractButton* b : items)
    if (b && !b->parent()) {
      b->hide();
      b->setParent(this);
    }
}

void Screen::setLeftBarItems(const QList<QAbstractButton*>& items) {
  for (QAbstractButton* b : leftBarItems()) b->hide();
  adopt(items);
  left_.clear();
  for (QAbstractButton* b : items) left_ << b;
  // Emitted once the list is complete, because a connected stack reads it during the call.
  emit navigationItemChanged();
}

void Screen::setRightBarItems(const QList<QAbstractButton*>& items) {
  for (QAbstractButton* b : rightBarItems()) b->hide();
  adopt(items);
  right_.clear();
  for (QAbstractButton* b : items) right_ << b;
  emit navigationItemChanged();
}

// A space comes out as null, a widget deleted meanwhile not at all; the space flag keeps the two
// apart.
QList<QWidget*> Screen::toolbarItems() const {
  QList<QWidget*> out;
  for (const auto& item : toolbarItems_)
    if (item.space) out << nullptr;
    else if (item.widget) out << item.widget.data();
  return out;
}

void Screen::setToolbarItems(const QList<QWidget*>& items) {
  for (QWidget* w : toolbarItems())
    if (w) w->hide();
  toolbarItems_.clear();
  for (QWidget* w : items) {
    if (w && !w->parent()) {
      w->hide();
      w->setParent(this);
    }
    toolbarItems_.append({w, w == nullptr});
  }
  // Stays set even for an empty list, so a stack then empties its toolbar instead of leaving it
  // alone.
  hasToolbarItems_ = true;
  emit navigationItemChanged();
}

QToolButton* Screen::makeBarButton(const QString& text, std::function<void()> action) {
  auto* b = new QToolButton(this);
  // Otherwise it would appear inside the screen when that is shown; the bar shows it once lent.
  b->hide();
  b->setText(text);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  if (action) connect(b, &QToolButton::clicked, this, [action] { action(); });
  return b;
}

QToolButton* Screen::makeBarButton(const QIcon& icon, std::function<void()> action) {
  auto* b = makeBarButton(QString(), std::move(action));
  b->setIcon(icon);
  b->setToolButtonStyle(Qt::ToolButtonIconOnly);
  return b;
}

// Starts at the parent, so a stack inside another finds the outer one, not itself.
NavigationStack* Screen::navigationStack() const {
  for (QWidget* p = parentWidget(); p; p = p->parentWidget())
    if (auto* n = qobject_cast<NavigationStack*>(p)) return n;
  return nullptr;
}

void Screen::dispatchWillAppear(bool animated) {
  loadViewIfNeeded();
  viewWillAppear(animated);
}

void Screen::dispatchDidAppear(bool animated) {
  appeared_ = true;
  viewDidAppear(animated);
}

void Screen::dispatchWillDisappear(bool animated) { viewWillDisappear(animated); }

void Screen::dispatchDidDisappear(bool animated) {
  appeared_ = false;
  viewDidDisappear(animated);
}

void releaseScreen(Screen* screen) {
  if (!screen) return;
  if (screen->isRetained()) {
    screen->hide();
    screen->setParent(Window::existingShelf());
  } else {
    screen->hide();
    // Deferred, so a screen can be popped from the click of one of its own buttons.
    screen->deleteLater();
  }
}

}  // namespace ui
