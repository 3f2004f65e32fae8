/*
 * Keeps a list of screens, shows the last live one between a navigation bar and a toolbar, and
 * lends that screen's buttons to the bars. Pushing and popping change the list and then call
 * showTop(), which switches the layout and has refreshBar() refill the bars. They send appearance
 * calls only while the stack itself is appearing; otherwise these come later, through the stack's
 * own view methods. List entries are guarded pointers, so a destroyed screen turns null and is
 * skipped.
 */
#include "platform/ui/NavigationStack.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/Device.h"

namespace ui {

namespace {
constexpr int kBarHeight = 44;
}

NavigationStack::NavigationStack(Screen* root, QWidget* parent) : Screen(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  bar_ = new QWidget(this);
  bar_->setObjectName("navigationBar");
  bar_->setFixedHeight(kBarHeight);
  bar_->setAutoFillBackground(true);
  auto* barRow = new QHBoxLayout(bar_);
  barRow->setContentsMargins(6, 0, 6, 0);
  leftBox_ = new QHBoxLayout;
  rightBox_ = new QHBoxLayout;
  title_ = new QLabel(bar_);
  title_->setAlignment(Qt::AlignCenter);
  QFont f = title_->font();
  f.setBold(true);
  title_->setFont(f);
  barRow->addLayout(leftBox_);
  barRow->addWidget(title_, 1);
  barRow->addLayout(rightBox_);
  column->addWidget(bar_);

  content_ = new QWidget(this);
  stackLayout_ = new QStackedLayout(content_);
  stackLayout_->setContentsMargins(0, 0, 0, 0);
  content_->installEventFilter(this);
  column->addWidget(content_, 1);

  toolbar_ = new QWidget(this);
  toolbar_->setObjectName("toolbar");
  toolbar_->setFixedHeight(kBarHeight);
  toolbar_->setAutoFillBackground(true);
  toolsBox_ = new QHBoxLayout(toolbar_);
  toolsBox_->setContentsMargins(6, 0, 6, 0);
  toolbar_->hide();
  column->addWidget(toolbar_);

  // Comes last because pushing needs the content area, the layouts and the hidden state of the
  // toolbar.
  if (root) pushScreen(root, false);
}

QSize NavigationStack::contentSize() const {
  // WA_Resized is set once the widget has been given a size; before that the device bounds stand
  // in. isHidden() is used because it does not count a bar as hidden merely because the stack is
  // not on show yet. With a height of 480 and one bar showing, a screen gets 436.
  const QSize whole = testAttribute(Qt::WA_Resized) ? size() : device::orientedBounds().toSize();
  int height = whole.height();
  if (!bar_->isHidden()) height -= kBarHeight;
  if (!toolbar_->isHidden()) height -= kBarHeight;
  return QSize(whole.width(), std::max(0, height));
}

QList<Screen*> NavigationStack::screens() const {
  QList<Screen*> out;
  for (const auto& s : screens_)
    if (s) out << s.data();
  return out;
}

Screen* NavigationStack::topScreen() const {
  const auto all = screens();
  return all.isEmpty() ? nullptr : all.last();
}

Screen* NavigationStack::rootScreen() const {
  const auto all = screens();
  return all.isEmpty() ? nullptr : all.first();
}

void NavigationStack::prune() {
  screens_.removeIf([](const QPointer<Screen>& s) { return s.isNull(); });
}

// When the stack is appearing, the old screen hears that it will disappear, the new one loads and
// hears that it will appear, then comes the switch, then both "did" calls. Otherwise the new
// screen is just loaded.
void NavigationStack::pushScreen(Screen* screen, bool animated) {
  if (!screen || screens().contains(screen)) return;
  Screen* previous = topScreen();
  const bool visible = isAppearing();
  if (previous && visible) previous->dispatchWillDisappear(animated);
  screen->setParent(content_);
  // A screen loads at the size it is about to get, as from a layout file;
  // the stack itself may not have been laid out yet.
  screen->resize(contentSize());
  stackLayout_->addWidget(screen);
  screens_ << screen;
  if (visible) screen->dispatchWillAppear(animated);
  else screen->loadViewIfNeeded();
  showTop();
  if (previous && visible) previous->dispatchDidDisappear(animated);
  if (visible) screen->dispatchDidAppear(animated);
  emit topScreenChanged(screen);
}

Screen* NavigationStack::popScreen(bool animated) {
  // Null entries have to go first, or the count below could let the last live screen be popped.
  prune();
  if (screens_.size() < 2) return nullptr;
  // Taken off the list at once, so topScreen() gives the next screen and a later reparenting makes
  // eventFilter() find nothing to remove.
  Screen* top = screens_.takeLast();
  Screen* next = topScreen();
  const bool visible = isAppearing();
  if (visible) {
    top->dispatchWillDisappear(animated);
    next->dispatchWillAppear(animated);
  }
  stackLayout_->removeWidget(top);
  showTop();
  if (visible) {
    top->dispatchDidDisappear(animated);
    next->dispatchDidAppear(animated);
  }
  // A screen that is not retained is deleted later from the event loop; the returned pointer is
  // good until then.
  releaseScreen(top);
  emit topScreenChanged(next);
  return top;
}

// While the stack is appearing, each screen in between is told to appear and disappear in turn.
void NavigationStack::popToRoot(bool animated) {
  while (screens().size() > 1) popScreen(animated);
}

void NavigationStack::showTop() {
  Screen* top = topScreen();
  if (top) stackLayout_->setCurrentWidget(top);
  // One connection is kept, to the top screen, so title or button changes of covered screens do
  // not touch the bar.
  disconnect(itemConnection_);
  if (top)
    itemConnection_ = connect(top, &Screen::navigationItemChanged, this, &NavigationStack::refreshBar);
  refreshBar();
}

void NavigationStack::refreshBar() {
  auto clear = [](QHBoxLayout* box) {
    while (QLayoutItem* item = box->takeAt(0)) delete item;
  };
  clear(leftBox_);
  clear(rightBox_);
  // The toolbar is managed here only for screens that give their items.
  Screen* top = topScreen();
  // toolbarManaged_ still holds the previous state here, so items left by the last screen are
  // cleared even when the new one gives none.
  if (toolbarManaged_ || (top && top->hasToolbarItems())) clear(toolsBox_);
  toolbarManaged_ = top && top->hasToolbarItems();
  // The old buttons go back before new ones are lent; otherwise those of the former screen would
  // stay children of the bar.
  for (auto& [button, owner] : lent_) {
    if (!button) continue;
    button->hide();
    if (owner) button->setParent(owner);
  }
  lent_.clear();
  title_->setText(top ? top->title() : QString());
  if (!top) return;
  // The buttons stay owned by their screen; the bar only lays them out.
  for (QAbstractButton* b : top->leftBarItems()) {
    lent_.append({b, top});
    leftBox_->addWidget(b);
    b->show();
  }
  for (QAbstractButton* b : top->rightBarItems()) {
    lent_.append({b, top});
    rightBox_->addWidget(b);
    b->show();
  }
  if (!top->hasToolbarItems()) return;
  for (QWidget* w : top->toolbarItems()) {
    if (!w) {
      toolsBox_->addStretch(1);
      continue;
    }
    lent_.append({w, top});
    toolsBox_->addWidget(w);
    w->show();
  }
}

bool NavigationStack::eventFilter(QObject* watched, QEvent* event) {
  // A screen taken into another container leaves this stack.
  if (watched == content_ && event->type() == QEvent::ChildRemoved) {
    // The child may already be in its destructor, so its address is compared and nothing is called
    // on it.
    QObject* child = static_cast<QChildEvent*>(event)->child();
    const qsizetype before = screens_.size();
    screens_.removeIf([child](const QPointer<Screen>& s) { return s.isNull() || s.data() == child; });
    if (screens_.size() != before) showTop();
  }
  return Screen::eventFilter(watched, event);
}

void NavigationStack::setNavigationBarHidden(bool hidden) { bar_->setVisible(!hidden); }
void NavigationStack::setToolbarHidden(bool hidden) { toolbar_->setVisible(!hidden); }
bool NavigationStack::isToolbarHidden() const { return toolbar_->isHidden(); }

// The dispatch method is used, not the view method, so that the top screen gets loaded if needed
// and its appeared state is kept.
void NavigationStack::viewWillAppear(bool animated) {
  if (Screen* top = topScreen()) top->dispatchWillAppear(animated);
}
void NavigationStack::viewDidAppear(bool animated) {
  if (Screen* top = topScreen()) top->dispatchDidAppear(animated);
}
void NavigationStack::viewWillDisappear(bool animated) {
  if (Screen* top = topScreen()) top->dispatchWillDisappear(animated);
}
void NavigationStack::viewDidDisappear(bool animated) {
  if (Screen* top = topScreen()) top->dispatchDidDisappear(animated);
}
void NavigationStack::willRotateToInterfaceOrientation(int toOrientation) {
  if (Screen* top = topScreen()) top->willRotateToInterfaceOrientation(toOrientation);
}
void NavigationStack::didRotateFromInterfaceOrientation(int fromOrientation) {
  if (Screen* top = topScreen()) top->didRotateFromInterfaceOrientation(fromOrientation);
}

}  // namespace ui
