#pragma once
// The context's launch flow tested on its own: the screens above it are not
// built, so the navigator they would be records the steps ("splash",
// "login", "download", "drawing", "settings", "push", "pop"). Installed while
// it lives; the one before it comes back after.
#include <QStringList>

#include "context/QVHelper.h"
#include "context/QVNavigator.h"

namespace testsupport {

struct RecordingNavigator : QVNavigator {
  QStringList steps;
  RecordingNavigator() : previous(QVHelper::setNavigator(this)) {}
  ~RecordingNavigator() override { QVHelper::setNavigator(previous); }
  QVNavigator* previous = nullptr;
  void navigateToInitialView() override { steps << "splash"; }
  void navigateToLoginView() override { steps << "login"; }
  void navigateToPdfContainerVC(bool) override { steps << "drawing"; }
  void navigateToSettingsView() override { steps << "settings"; }
  void navigateToView(QWidget*, QWidget*) override { steps << "push"; }
  void navigateToPreviousView(QWidget*) override { steps << "pop"; }
  void downloadLoginInfo() override { steps << "download"; }
  bool isLinkedToDropbox() override { return false; }
};

}  // namespace testsupport
