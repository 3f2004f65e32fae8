// The launch as a user meets it: login screen, login against the local
// company server, the drawing screen; then a restart whose stored login the
// server refuses.
#include "screens/QVLoginScreens.h"

#include <gtest/gtest.h>

#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "context/QVLoginCredentialsInfo.h"
#include "context/QVScreenFactory.h"
#include "context/QVPdfContainerState.h"
#include "document/QVAnnotationLayer.h"
#include "platform/Plist.h"
#include "support/PdfDataFixtures.h"
#include "support/PdfFixtures.h"
#include <QDir>
#include <QFileInfo>
#include "exchange/QVDataTransfer.h"
#include "platform/Files.h"
#include "platform/ui/NavigationStack.h"
#include "platform/ui/Window.h"
#include "screens/QVInitialVC.h"
#include "screens/QVLoginVC.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVPdfContainerVC.h"
#include "support/ExchangeFixture.h"
#include "support/QtPrint.h"
#include "support/Wait.h"

namespace {

using testsupport::waitFor;

class LaunchTest : public testsupport::ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    window = ui::Window::instance();
    window->setRootScreen(nullptr);
    QObject::connect(window, &ui::Window::rootScreenChanged, &listening, [this](ui::Screen* s) {
      if (s) roots << s->metaObject()->className();
    });
  }
  void TearDown() override {
    QObject::disconnect(window, nullptr, &listening, nullptr);
    window->setRootScreen(nullptr);
    ExchangeFixture::TearDown();
  }
  ui::Window* window = nullptr;
  QObject listening;
  QStringList roots;
};

TEST_F(LaunchTest, TheDrawingScreenFetchesItsServerCopyAfterLogin) {
  QVHelper::instance()->launchApplication();
  auto* login = qobject_cast<QVLoginVC*>(window->rootScreen());
  ASSERT_TRUE(login);
  login->txtUserName()->setText("demo");
  login->txtPassword()->setText("demo1234");
  login->btnLogin()->click();
  ASSERT_TRUE(waitFor([this] { return server->count("HTTPGET_AvailablePhotos.php") > 0; }));
  auto* stack = qobject_cast<ui::NavigationStack*>(window->rootScreen());
  ASSERT_TRUE(stack);
  EXPECT_TRUE(QVPdfContainerVC::exists());
  EXPECT_EQ(server->count("HTTPPOST_DownloadSavedData.php"), 1);
}

TEST_F(LaunchTest, ANewUserLogsInAndGetsTheDrawingScreen) {
  QVHelper::instance()->launchApplication();
  ASSERT_EQ(roots, (QStringList{"QVInitialVC", "QVLoginVC"}));
  auto* login = qobject_cast<QVLoginVC*>(window->rootScreen());
  ASSERT_TRUE(login);
  login->txtUserName()->setText("demo");
  login->txtPassword()->setText("demo1234");
  login->btnLogin()->click();
  ASSERT_TRUE(waitFor([this] { return qobject_cast<ui::NavigationStack*>(window->rootScreen()) != nullptr; }));
  // The drawing screen's own requests follow, then the overlay goes.
  ASSERT_TRUE(waitFor([this] {
    return server->count("HTTPGET_AvailablePhotos.php") > 0 && !QVDataTransfer::instance()->isProgressShown();
  }));
  EXPECT_TRUE(files::exists(QVHelper::instance()->pathPelkoZezareFiles() + "/Office/Floor 1.pdf"));

  // The next start finds the stored login; a server that no longer accepts
  // it sends the user to the login screen with the reason.
  app.reset();
  startApplication();
  roots.clear();
  server->fault("getLoginInfo", "refuse");
  QVHelper::instance()->launchApplication();
  ASSERT_FALSE(roots.isEmpty());
  EXPECT_EQ(roots.first(), "QVInitialVC");
  ASSERT_TRUE(waitFor([this] { return qobject_cast<QVLoginVC*>(window->rootScreen()) != nullptr; }));
  testsupport::spin(50);
  auto* again = qobject_cast<QVLoginVC*>(window->rootScreen());
  EXPECT_EQ(again->lblErrorMessage()->text(), tr5("00104"));
  EXPECT_EQ(again->txtUserName()->text(), "demo");
  EXPECT_FALSE(QVDataTransfer::instance()->isProgressShown());
}

// Saved data on the server shows when the drawing opens: the server copy is
// stored, then the page loads its objects from it (no local copy yet), and
// the page counts as unchanged.
TEST_F(LaunchTest, SavedDataOnTheServerShowsWhenTheDrawingOpens) {
  const QString pdf = tmp.path() + "/drawn.pdf";
  ASSERT_TRUE(testsupport::writeDrawnPdf(pdf, {QSizeF(595, 842), QSizeF(595, 842), QSizeF(595, 842)}));
  serverFile("Office/Floor 1.pdf", *files::readAll(pdf));
  const QString saved = data() + "/42/uploads/Pelko Zezare Files/Office/Floor 1/Floor 1.plist";
  QDir().mkpath(QFileInfo(saved).path());
  ASSERT_TRUE(files::copy(testsupport::pdfDataFixture("paged-1-3.plist"), saved));
  QVHelper::instance()->launchApplication();
  auto* login = qobject_cast<QVLoginVC*>(window->rootScreen());
  ASSERT_TRUE(login);
  login->txtUserName()->setText("demo");
  login->txtPassword()->setText("demo1234");
  login->btnLogin()->click();
  ASSERT_TRUE(waitFor([this] {
    return server->count("HTTPGET_AvailablePhotos.php") > 0 && !QVDataTransfer::instance()->isProgressShown();
  }));
  const int photoLists = server->count("HTTPGET_AvailablePhotos.php");
  QVPdfContainerVC* vc = QVPdfContainerVC::instance();
  vc->openFile(QVHelper::instance()->pathPelkoZezareFiles() + "/Office/Floor 1.pdf", 1, true, true);
  ASSERT_TRUE(waitFor([&] {
    return server->count("HTTPGET_AvailablePhotos.php") > photoLists && !QVDataTransfer::instance()->isProgressShown();
  }));
  int objects = 0;
  for (const auto& l : vc->canvas()->sublayers())
    if (QVAnnotationLayer::isPelkoLayer(l.get())) ++objects;
  const QVariantMap page1 = plist::readDictFile(saved)->value("3.1").toMap().value("Pages").toMap().value("1").toMap();
  const int stored = int(page1.value("Shapes").toList().size() + page1.value("Texts").toMap().size() +
                         page1.value("Cameras").toMap().size() + page1.value("Symbols").toMap().size());
  ASSERT_GT(stored, 0);
  EXPECT_EQ(objects, stored);
  EXPECT_FALSE(QVPdfContainerState::instance()->isPdfDataUpdated());
  EXPECT_FALSE(vc->isAwaitingDrawingData());
  // A Save now keeps the other pages on the server too.
  vc->btnSave_click();
  ASSERT_TRUE(waitFor([this] { return server->count("HTTPPOST_ReceiveFile.php") > 0 && !QVDataTransfer::instance()->isProgressShown(); }));
  testsupport::spin(100);
  const auto back = plist::readDictFile(saved);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->value("3.1").toMap().value("Pages").toMap().keys(), (QStringList{"1", "3"}));
  EXPECT_EQ(back->value("3.1").toMap().value("Pages").toMap().value("3"),
            plist::readDictFile(testsupport::pdfDataFixture("paged-1-3.plist"))->value("3.1").toMap().value("Pages").toMap().value("3"));
}

}  // namespace
