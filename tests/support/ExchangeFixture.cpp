/*
 * Builds a complete exchange for one test: files on disk, a local server over them, an application
 * pointed at that server, and signal listeners that record what the application does. Tests start
 * a login or open a drawing, then wait on those records, the server's request counts and the
 * transfer's progress state. Much of the state is process-wide (window, helper, transfer,
 * environment), so the tear-down has to put back what the set-up changed.
 */
#include "support/Input.h"
#include "support/FreshContext.h"
#include "support/ExchangeFixture.h"

#include "context/QVLoginCredentialsInfo.h"
#include "platform/Config.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/SecretStore.h"
#include "platform/ui/Alert.h"
#include "support/FileFixtures.h"
#include "platform/ui/Window.h"
#include "screens/QVLoginVC.h"
#include "document/QVObjectsContext.h"
#include "workspace/QVHelperDrawingFiles.h"
#include "workspace/QVHelperDrawingSettings.h"
#include "workspace/QVPdfContainerState.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVPdfContainerVC.h"
#include "support/LoginInput.h"
#include "support/Wait.h"

namespace testsupport {


void ExchangeFixture::SetUp() {
  QDir().mkpath(data() + "/42");
  QDir().mkpath(store());
  serverFile("Office/Floor 1.pdf", drawingBytes(1));
  serverFile("Office/Floor 2.pdf", drawingBytes(2));
  serverFile("symbols/Safety/Fire.png", pngBytes(1));
  serverFile("symbols/Safety/First aid.png", pngBytes(2));
  // The data folder must exist by now, because the server object writes its users file into it.
  // The fourth field, 42, is the company folder the files above went into.
  server = std::make_unique<LocalServer>(
      data(), QStringList{"a b\tp&q+r=#%\t1003\t42\tPelko Zezare", "sorel\tpw12\t1002\t42\tsorel",
                          "demo\tdemo1234\t1001\t42\tPelko Zezare"});
  ASSERT_TRUE(server->isRunning());
  qputenv("PELKO_SERVER_URL", server->scriptsUrl().toUtf8());
  config::setFilePath(tmp.path() + "/none.ini");
  QVHelper::setStorageRoot(store());
  testsupport::freshContext();
  // Secrets in memory, and none an earlier test stored (a linked account
  // would be found by this test's application as it starts).
  secrets::setBackend(secrets::memoryBackend());
  // Comes last, so that the application finds the server address, storage root and empty secret
  // store already in place. The backend is set after freshContext(), which installs one shared by
  // the whole process.
  startApplication();
}

void ExchangeFixture::startApplication() {
  // The window outlives the application object, so without this a restart would leave the old
  // connection in place and count each login screen twice.
  QObject::disconnect(ui::Window::instance(), nullptr, &listening, nullptr);
  // Ends the old application before the next is constructed; assigning over it would have both
  // alive for a moment.
  app.reset();
  app = std::make_unique<QVApp>();
  QVHelper::instance()->initWithOtherInfo();
  QObject::connect(app.get(), &QVApp::drawingScreenMade, &listening, [this] { ++drawingScreens; });
  QObject::connect(ui::Window::instance(), &ui::Window::rootScreenChanged, &listening, [this](ui::Screen* s) {
    if (qobject_cast<QVLoginVC*>(s)) ++loginScreens;
  });
  QObject::connect(QVDataTransfer::instance(), &QVDataTransfer::showLoginErrorMessage, &listening,
                   [this](const QString& t) { loginErrors << t; });
}

void ExchangeFixture::TearDown() {
  testsupport::dismissAlerts();
  // Stops the recording before the application goes, so screen changes during its destruction are
  // not counted.
  QObject::disconnect(ui::Window::instance(), nullptr, &listening, nullptr);
  app.reset();
  testsupport::freshContext();
  QVHelper::setStorageRoot({});
  qunsetenv("PELKO_SERVER_URL");
  config::setFilePath({});
  // Undoes a shorter time-out that a test may have set, which would otherwise carry over into
  // later tests.
  http::setDefaultTimeoutMs(120000);
  settle();
}

void ExchangeFixture::serverFile(const QString& relative, const QByteArray& bytes) {
  const QString path = data() + "/42/" + relative;
  QDir().mkpath(QFileInfo(path).path());
  files::writeAtomic(path, bytes);
}

// The "(missing)" marker keeps an absent file distinct from an empty one in comparisons.
QByteArray ExchangeFixture::serverBytes(const QString& relative) const {
  return files::readAll(data() + "/42/" + relative).value_or("(missing)");
}

// Judges by records that add up over the test and are not cleared here: once a drawing screen has
// been made, this stays true until the test resets the counter.
bool ExchangeFixture::chainEnded() const {
  return drawingScreens > 0 || !loginErrors.isEmpty() ||
         QVDataTransfer::instance()->connectionAlertsShown() > 0;
}

// True means only that the chain ended, which a refused login does too; look at loginErrors or
// drawingScreens for the outcome. False means nothing happened within 15 seconds.
bool ExchangeFixture::login(const QString& user, const QString& password, bool fromLoginView) {
  auto* creds = QVHelper::instance()->loginCredentialsInfo();
  creds->setUserName(user);
  creds->setPassword(password);
  QVDataTransfer::instance()->setIsRequestFromLoginView(fromLoginView);
  QVDataTransfer::instance()->downloadLoginInfo();
  const bool ended = waitFor([this] { return chainEnded(); }, 15000);
  settle();  // anything more that would follow
  return ended;
}

void ExchangeFixture::startAndLogIn(const QString& user, const QString& password) {
  app->launch();
  QVLoginVC* login = nullptr;
  // The lambda assigns the pointer while testing it, so login is set once the wait succeeds. A
  // failed ASSERT leaves only this function, and the calling test runs on unless it checks for
  // failure.
  ASSERT_TRUE(
      waitFor([&] { return (login = qobject_cast<QVLoginVC*>(ui::Window::instance()->rootScreen())); }));
  logInOn(login, user, password);
  ASSERT_TRUE(waitForDrawingScreen());
}

bool ExchangeFixture::waitForDrawingScreen() {
  const bool up = waitFor(
      [&] {
        return QVPdfContainerVC::exists() && QVPdfContainerVC::instance()->navigationStack() &&
               !QVDataTransfer::instance()->isProgressShown() &&
               server->count("HTTPGET_AvailablePhotos.php") > 0;
      },
      20000);
  settle();
  return up;
}

void ExchangeFixture::openDrawingAndWait(const QString& path) {
  // Taken before the opening, so a photo list fetched for an earlier drawing cannot end the wait:
  // with 1 on record, it takes a second request.
  const int lists = server->count("HTTPGET_AvailablePhotos.php");
  QVPdfContainerVC::instance()->openFile(path, 1, true, true);
  ASSERT_TRUE(waitFor([&] {
    return server->count("HTTPGET_AvailablePhotos.php") > lists &&
           !QVDataTransfer::instance()->isProgressShown();
  }));
  settle();
}

// Replaces the shared state first, since bareObjects() reads from whichever instance is current.
// The objects context is handed a raw pointer, so the caller must keep the returned canvas for as
// long as objects use it.
std::shared_ptr<Layer> ExchangeFixture::linkBareCanvas() {
  QVPdfContainerState::setInstance(std::make_shared<QVPdfContainerState>());
  auto canvas = std::make_shared<Layer>();
  canvas->setAnchorPoint(QPointF(0, 0));
  canvas->setBounds(QRectF(0, 0, 1000, 1000));
  QVObjectsContext& objects = bareObjects();
  objects.setCanvasLayer(canvas.get());
  objects.setFiles(QVHelperDrawingFiles::shared());
  objects.setDrawingSettings(QVHelperDrawingSettings::shared());
  return canvas;
}

QVObjectsContext& ExchangeFixture::bareObjects() { return QVPdfContainerState::instance()->objects(); }

}  // namespace testsupport
