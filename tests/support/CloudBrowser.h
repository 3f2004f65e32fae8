#pragma once
// The desktop's browser for the cloud account link of a running
// application: it fetches the authorize page of tools/local-cloud and hands
// the redirect to the application as a second start would.
#include <QTimer>
#include <QUrl>

#include "platform/CloudLink.h"
#include "screens/QVApp.h"
#include "screens/QVAppDelegate.h"
#include "support/LocalCloud.h"

namespace testsupport {

// `opened`, when given, counts the browser's starts.
inline void useTestBrowser(QVApp& app, LocalCloud& cloud, int* opened = nullptr) {
  app.cloudLink().setBrowser([&app, &cloud, opened](const QUrl& url) {
    if (opened) ++*opened;
    const QString redirect = cloud.authorize(url);
    QTimer::singleShot(0, &app, [&app, redirect] {
      app.delegate().applicationOpenURL(redirect, QVAppDelegate::inferSourceApplication(redirect));
    });
    return !redirect.isEmpty();
  });
}

}  // namespace testsupport
