#pragma once
// A fresh application context and transfer talking to a local company
// server of their own: company 42 with a few drawings and symbols, and the
// users "a b" (password "p&q+r=#%"), "sorel" (another application's
// account) and "demo".
#include <QDir>
#include <QString>
#include <gtest/gtest.h>
#include <memory>

#include "context/QVHelper.h"
#include "context/QVNavigator.h"
#include "exchange/QVDataTransfer.h"
#include "screens/QVApp.h"
#include "support/LocalServer.h"
#include "support/TempDir.h"

namespace testsupport {

class ExchangeFixture;

// Where the exchange's login chain ends: the screens above it are not built
// in these tests; the navigator counts what they would show.
struct CountingNavigator : QVNavigator {
  ExchangeFixture* fixture = nullptr;
  void navigateToInitialView() override {}
  void navigateToLoginView() override;
  void navigateToPdfContainerVC(bool) override;
  void navigateToSettingsView() override {}
  void navigateToView(QWidget*, QWidget*) override {}
  void navigateToPreviousView(QWidget*) override {}
  void downloadLoginInfo() override;
  bool isLinkedToDropbox() override { return false; }
};

class ExchangeFixture : public ::testing::Test {
 protected:
  friend struct CountingNavigator;
  CountingNavigator navigator;
  void SetUp() override;
  void TearDown() override;

  // Writes a file below the server's company folder.
  void serverFile(const QString& relative, const QByteArray& bytes);
  // Sets the stored credentials and logs in as from the login screen;
  // returns when the chain has ended (drawing screen, error line or alert).
  bool login(const QString& user, const QString& password, bool fromLoginView = true);
  bool chainEnded() const;
  // The whole application on top (its own navigator and connections): the
  // counters then follow the real screens.
  void startApplication();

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
