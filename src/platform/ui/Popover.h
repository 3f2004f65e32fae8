#pragma once
// A tablet popover: a framed panel above the root screen that shows one
// screen (usually a navigation stack), presented next to an anchor. It is
// kept and can be shown again with the same screen; a tap outside it closes
// it when shouldDismiss allows.

#include <QFrame>
#include <QPointer>
#include <QRect>
#include <QSizeF>
#include <functional>

namespace ui {

class Screen;

class Popover : public QFrame {
  Q_OBJECT
 public:
  enum Arrow { ArrowUp = 1, ArrowDown = 2, ArrowLeft = 4, ArrowRight = 8, ArrowAny = 15 };

  // Takes the screen; the popover lies in the window and is owned by it
  // until its owner deletes it.
  explicit Popover(Screen* content);
  ~Popover() override;

  Screen* contentScreen() const { return content_; }
  void setPopoverContentSize(const QSize& size);
  QSize popoverContentSize() const { return contentSize_; }

  // rect is in inView's coordinates. ArrowUp places the panel below the
  // anchor (the arrow points up at it), ArrowDown above it.
  void presentFromRect(const QRect& rect, QWidget* inView, int arrows, bool animated);
  void presentFromWidget(QWidget* anchor, int arrows, bool animated);
  void dismiss(bool animated);
  bool isPopoverVisible() const { return shown_; }

  // Asked before a tap outside closes the popover (default: yes); told after.
  std::function<bool(Popover&)> shouldDismiss;
  std::function<void(Popover&)> didDismiss;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place(const QRect& anchorInWindow, int arrows);
  QSize outerSize() const;

  QPointer<Screen> content_;
  QSize contentSize_{320, 480};
  bool shown_ = false;
};

// Sizes the popover `screen` is shown in (if any) to `content` plus the
// navigation bar above the screen, when that bar shows.
void fitEnclosingPopover(const Screen* screen, const QSizeF& content);

}  // namespace ui
