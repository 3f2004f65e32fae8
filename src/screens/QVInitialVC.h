#pragma once
// The splash screen: the window's root while the stored login is sent again
// at start. On the tablet it lays the splash image over its view at every
// appearance; the progress overlay shows the waiting text meanwhile.
#include <QPointer>

#include "platform/ui/Screen.h"

class QLabel;

class QVInitialVC : public ui::Screen {
  Q_OBJECT
 public:
  static QVInitialVC* instance();
  static QVInitialVC* newInstance();

  // The image views laid over the view so far (tablet only).
  int splashImageViewCount() const { return splashViews_; }

 protected:
  void loadLayout(bool phone) override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void willRotateToInterfaceOrientation(int toOrientation) override;
  void didRotateFromInterfaceOrientation(int fromOrientation) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QVInitialVC() = default;
  QPointer<QLabel> background_;
  int splashViews_ = 0;
};
