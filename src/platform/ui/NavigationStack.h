#pragma once
// A stack of screens under a navigation bar (left items, title, right
// items) with an optional toolbar below. Only the top screen is visible; the
// stack forwards appearance and rotation calls to it.

#include <QList>
#include <QPointer>

#include "platform/ui/Screen.h"

class QHBoxLayout;
class QLabel;
class QStackedLayout;

namespace ui {

class NavigationStack : public Screen {
  Q_OBJECT
 public:
  explicit NavigationStack(Screen* root = nullptr, QWidget* parent = nullptr);

  // The stack becomes the screen's parent. Pushing a screen already in the
  // stack does nothing.
  void pushScreen(Screen* screen, bool animated);
  // Pops the top screen (released: a retained one is parked, another one
  // deleted later) and returns it; nothing happens with only the root left.
  Screen* popScreen(bool animated);
  void popToRoot(bool animated);

  Screen* topScreen() const;
  Screen* rootScreen() const;
  QList<Screen*> screens() const;

  QWidget* navigationBar() const { return bar_; }
  QLabel* titleLabel() const { return title_; }
  void setNavigationBarHidden(bool hidden);
  // The toolbar under the screens, showing the top screen's toolbar items;
  // hidden until a screen shows it.
  QWidget* toolbar() const { return toolbar_; }
  // The size a screen gets between the bars.
  QSize contentSize() const;
  void setToolbarHidden(bool hidden);
  bool isToolbarHidden() const;

  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void willRotateToInterfaceOrientation(int toOrientation) override;
  void didRotateFromInterfaceOrientation(int fromOrientation) override;

 signals:
  void topScreenChanged(ui::Screen* top);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refreshBar();
  void showTop();
  void prune();

  QWidget* bar_ = nullptr;
  QHBoxLayout* leftBox_ = nullptr;
  QHBoxLayout* rightBox_ = nullptr;
  QHBoxLayout* toolsBox_ = nullptr;
  bool toolbarManaged_ = false;
  QLabel* title_ = nullptr;
  QWidget* content_ = nullptr;
  QStackedLayout* stackLayout_ = nullptr;
  QWidget* toolbar_ = nullptr;
  QList<QPointer<Screen>> screens_;
  QMetaObject::Connection itemConnection_;
  // Bar buttons lent by their screens, given back at every refresh.
  QList<QPair<QPointer<QWidget>, QPointer<Screen>>> lent_;
};

}  // namespace ui
