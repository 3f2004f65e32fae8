#pragma once
// The progress box shown over the window's root screen while a long
// transfer runs: a title, a message and a bar or a spinner. While it is
// shown, the root screen takes no input (touch, mouse, wheel, keys,
// shortcuts); alerts above still do. It re-centres itself when the root
// screen's size changes (the device turned).
//
// The box lies in the device window, which owns it: keep it in a QPointer.

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
namespace ui {
class ActivityIndicator;
}

class QVProgressView : public QWidget {
  Q_OBJECT
 public:
  // YES: the spinner style; NO: the bar style. Built, not yet shown.
  static QVProgressView* initWithIsShowActivityIndicator(bool isShowActivityIndicator);

  void addToCurrentViewAndDisableAndUpdateTitle(const QString& title);
  void removeFromCurrentViewAndEnable();
  void updatePosition();
  void showProgress(float progress);
  void updateTitle(const QString& title);
  void updateMessage(const QString& message);
  void updateTitle(const QString& title, const QString& message);

  QLabel* lblTitle() const { return lblTitle_; }
  QLabel* lblMessage() const { return lblMessage_; }
  // None in the spinner style.
  QProgressBar* progressBar() const { return progressBar_; }
  ui::ActivityIndicator* activityIndicator() const { return spinner_; }
  // The root screen blocked while the box is shown (none when detached).
  QWidget* disabledView() const { return disabledView_; }
  bool isAttached() const { return !disabledView_.isNull(); }

  // show and hide keep the box attached; it is visible only while its root
  // screen is the window's root.
  void setVisible(bool visible) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QVProgressView(bool isShowActivityIndicator, QWidget* parent);
  bool isBlocked(QObject* receiver) const;
  void release();
  void applyVisibility();

  bool isPhone_ = false;
  QLabel* lblTitle_ = nullptr;
  QLabel* lblMessage_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  ui::ActivityIndicator* spinner_ = nullptr;
  QPointer<QWidget> disabledView_;
  bool filtering_ = false;
  bool wantVisible_ = false;
};
