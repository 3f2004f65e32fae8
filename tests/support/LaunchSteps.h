#pragma once
// The launch flow as the application's real screens take it, recorded while
// it lives: "splash" and "login" as they become the window's root, and
// "download" when the login request is under way (the transfer's overlay
// says "logging in"). The test's application object must exist.
#include <QObject>
#include <QStringList>

#include "context/QVLocalizationSystem.h"
#include "exchange/QVDataTransfer.h"
#include "platform/ui/Window.h"
#include "screens/QVInitialVC.h"
#include "screens/QVLoginVC.h"

namespace testsupport {

struct LaunchSteps {
  LaunchSteps() {
    QObject::connect(ui::Window::instance(), &ui::Window::rootScreenChanged, &listening_, [this](ui::Screen* s) {
      if (qobject_cast<QVInitialVC*>(s)) roots_ << "splash";
      if (qobject_cast<QVLoginVC*>(s)) roots_ << "login";
    });
  }
  QStringList steps() const {
    QStringList all = roots_;
    QVDataTransfer* t = QVDataTransfer::instance();
    const QString loggingIn = QVLocalizationSystem::sharedLocalSystem()->localizedStringForKey("00102");
    if (t->isProgressShown() && t->progressTitle() == loggingIn) all << "download";
    return all;
  }

 private:
  QStringList roots_;
  QObject listening_;
};

}  // namespace testsupport
