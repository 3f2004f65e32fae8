#pragma once
// What the application context asks of the screens above it: the root
// screens and the navigation stack's pushes and pops, the automatic login
// through the exchange and the cloud link's state. The application object
// hands one in (QVHelper::setNavigator).
class QWidget;

class QVNavigator {
 public:
  virtual ~QVNavigator() = default;
  virtual void navigateToInitialView() = 0;
  virtual void navigateToLoginView() = 0;
  virtual void navigateToPdfContainerVC(bool isNewInstance) = 0;
  virtual void navigateToSettingsView() = 0;
  virtual void navigateToView(QWidget* view, QWidget* fromView) = 0;
  virtual void navigateToPreviousView(QWidget* navigationStack) = 0;
  // The exchange's automatic login (not from the login screen).
  virtual void downloadLoginInfo() = 0;
  virtual bool isLinkedToDropbox() = 0;
};
