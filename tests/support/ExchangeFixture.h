#pragma once
// The application (its one application object) talking to a local company
// server of its own: company 42 with a few drawings and symbols, and the
// users "a b" (password "p&q+r=#%"), "sorel" (another application's
// account) and "demo".
#include <QDir>
#include <QString>
#include <gtest/gtest.h>
#include <memory>

#include "context/QVHelper.h"
#include "platform/Layer.h"
#include "exchange/QVDataTransfer.h"
#include "screens/QVApp.h"
#include "support/LocalServer.h"
#include "support/TempDir.h"

namespace testsupport {

class ExchangeFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes and reads a file below the server's company folder.
  void serverFile(const QString& relative, const QByteArray& bytes);
  QByteArray serverBytes(const QString& relative) const;
  // Sets the stored credentials and logs in as from the login screen;
  // returns when the chain has ended (drawing screen, error line or alert).
  bool login(const QString& user, const QString& password, bool fromLoginView = true);
  bool chainEnded() const;
  // Starts the application and logs in from its login screen as a user
  // does; returns (test failed on time-out) once the drawing screen is up.
  void startAndLogIn(const QString& user = "demo", const QString& password = "demo1234");
  // Whether the drawing screen came up after a login: in its stack, nothing
  // in progress, the photo list fetched.
  bool waitForDrawingScreen();
  // Opens a drawing as the file browser does and waits for its data.
  void openDrawingAndWait(const QString& path);
  // A new application object (the set-up makes the first; a restart ends
  // it and makes another): the counters follow its real screens.
  void startApplication();
  // A bare 1000 x 1000 canvas with no drawing screen, that the objects of
  // the open drawing are built on (its files and settings as the context
  // has them), linked into the shared drawing state's objects context,
  // which the test's objects are made with (bareObjects()).
  std::shared_ptr<Layer> linkBareCanvas();
  static QVObjectsContext& bareObjects();

  QString store() const { return tmp.path() + "/store"; }
  QString data() const { return tmp.path() + "/data"; }

  TempDir tmp;
  std::unique_ptr<LocalServer> server;
  int drawingScreens = 0;
  int loginScreens = 0;
  QStringList loginErrors;
  std::unique_ptr<QVApp> app;
  QObject listening;
};

}  // namespace testsupport
