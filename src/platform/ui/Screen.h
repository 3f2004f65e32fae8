#pragma once
// Base of every screen: a widget with the appearance and rotation hooks the
// screens rely on, a navigation item (title and bar buttons) read by the
// navigation stack that shows it, and a per-device layout built in code.

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QToolButton;
class QIcon;

namespace ui {

class NavigationStack;

class Screen : public QWidget {
  Q_OBJECT
 public:
  explicit Screen(QWidget* parent = nullptr);
  ~Screen() override;

  // "<class name>_iPhone" or "_iPad", after the current device's idiom.
  QString layoutName() const;
  // Builds the layout once (loadLayout, then viewDidLoad).
  void loadViewIfNeeded();
  bool isViewLoaded() const { return loaded_; }
  // A retained screen (a singleton) is never destroyed by the containers it
  // is shown in: when they let it go or are destroyed themselves, it is
  // parked hidden until it is shown again.
  void setRetained(bool retained) { retained_ = retained; }
  bool isRetained() const { return retained_; }

  // Navigation item.
  QString title() const { return title_; }
  void setTitle(const QString& title);
  QList<QAbstractButton*> leftBarItems() const;
  QList<QAbstractButton*> rightBarItems() const;
  // The screen owns its bar buttons; the stack showing it lends them to its
  // bar while the screen is on top.
  void setLeftBarItems(const QList<QAbstractButton*>& items);
  void setRightBarItems(const QList<QAbstractButton*>& items);
  // Widgets of the toolbar under the screen, left to right; a null entry
  // is a flexible space. Owned by the screen and lent like the bar buttons,
  // so they move with the screen into a new stack. Whether the toolbar
  // shows is the stack's (setToolbarHidden).
  QList<QWidget*> toolbarItems() const;
  void setToolbarItems(const QList<QWidget*>& items);
  bool hasToolbarItems() const { return hasToolbarItems_; }
  // A plain text or image bar button owned by this screen.
  QToolButton* makeBarButton(const QString& text, std::function<void()> action);
  QToolButton* makeBarButton(const QIcon& icon, std::function<void()> action);

  // The nearest navigation stack this screen is shown in (none for a root
  // screen outside a stack).
  NavigationStack* navigationStack() const;
  bool isAppearing() const { return appeared_; }

  // Called by the window and the containers, never by the screen itself.
  void dispatchWillAppear(bool animated);
  void dispatchDidAppear(bool animated);
  void dispatchWillDisappear(bool animated);
  void dispatchDidDisappear(bool animated);

  // Hooks. Rotation: orientations as in device::orientation (1 to 4).
  virtual void loadLayout(bool phone) { (void)phone; }
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool animated) { (void)animated; }
  virtual void viewDidAppear(bool animated) { (void)animated; }
  virtual void viewWillDisappear(bool animated) { (void)animated; }
  virtual void viewDidDisappear(bool animated) { (void)animated; }
  virtual void didReceiveMemoryWarning() {}
  virtual void willRotateToInterfaceOrientation(int toOrientation) { (void)toOrientation; }
  virtual void didRotateFromInterfaceOrientation(int fromOrientation) { (void)fromOrientation; }

 signals:
  void navigationItemChanged();

 private:
  QList<QAbstractButton*> alive(const QList<QPointer<QAbstractButton>>& items) const;
  void adopt(const QList<QAbstractButton*>& items);

  bool loaded_ = false;
  bool retained_ = false;
  bool appeared_ = false;
  QString title_;
  QList<QPointer<QAbstractButton>> left_, right_;
  struct ToolbarItem {
    QPointer<QWidget> widget;
    bool space = false;
  };
  QList<ToolbarItem> toolbarItems_;
  bool hasToolbarItems_ = false;
};

// Takes a retained screen out of its container and parks it hidden (on the
// window's shelf when there is a window, else without a parent); any other
// screen is deleted later.
void releaseScreen(Screen* screen);

}  // namespace ui
