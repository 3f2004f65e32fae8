#pragma once
// The root screens the context puts into the window are built in higher
// layers (splash and login in screens, the drawing screen in workspace,
// settings later). The application object registers them here; plain
// placeholders stand in for those not built yet. The navigation operations
// below are what the application's navigator (QVNavigator) carries out.

#include <QString>
#include <functional>

class QWidget;

namespace ui {
class Screen;
class NavigationStack;
}  // namespace ui

class QVScreenFactory {
 public:
  enum Which { InitialScreen, LoginScreen, PdfContainerScreen, SettingsScreen };

  struct Entry {
    // The shared instance, made on first use.
    std::function<ui::Screen*()> instance;
    // A fresh instance that becomes the shared one.
    std::function<ui::Screen*()> newInstance;
  };

  static void registerScreen(Which which, Entry entry);
  static ui::Screen* instance(Which which);
  static ui::Screen* newInstance(Which which);
  // No screens registered, placeholders gone (the application's end).
  static void reset();

  // The window's root swaps and the navigation stack's pushes and pops.
  static void navigateToPdfContainerVC(bool isNewInstance);
  static void navigateToRoot(Which which);
  static void navigateToSettingsView();
  static void navigateToView(QWidget* view, QWidget* fromView);
  static void navigateToPreviousView(QWidget* navigationStack);

  // A shared screen being replaced: it stops being retained and goes with
  // its container, or at once when no container shows it.
  static void retireScreen(ui::Screen* screen);
};
