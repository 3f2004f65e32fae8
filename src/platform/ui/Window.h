#pragma once
// The application's only window: the emulated device's screen, one pixel per
// point, sized by the device profile and orientation. It shows one root
// screen; alerts and popovers lie above it.

#include <QPointer>
#include <QWidget>

#include "platform/ui/Screen.h"

namespace ui {

class Window : public QWidget {
  Q_OBJECT
 public:
  // Made on first use; destroyed with the application object.
  static Window* instance();
  static bool exists();
  // Where retained screens wait while no container shows them; null when
  // there is no window (or it is going).
  static QWidget* existingShelf();

  // Swaps the root screen: the new one gets the appearance calls, the old
  // one is released (a retained screen is parked, any other deleted later;
  // retained screens inside it survive).
  void setRootScreen(Screen* screen);
  Screen* rootScreen() const { return root_; }

  // Turns the device to orientation 1 to 4: the root screen is told before
  // and after, and the window swaps its sides.
  void setOrientation(int orientation);
  // The next quarter turn clockwise (the turn shortcut, Ctrl+R).
  void turnDevice();
  // Sizes the window after the current device profile and orientation.
  void applyDeviceProfile();
  // Every screen that exists (shown or parked) gets its memory-warning call.
  void simulateMemoryWarning();

  // Keeps alerts and popovers above the root screen.
  void raiseOverlays();

 signals:
  void rootScreenChanged(ui::Screen* screen);
  void orientationChanged(int fromOrientation, int toOrientation);
  // The window is closing (the application is about to end).
  void closing();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 public:
  ~Window() override;

 private:
  Window();

  QPointer<Screen> root_;
  QWidget* shelf_ = nullptr;
};

}  // namespace ui
