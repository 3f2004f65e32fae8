// The launch as a user meets it: login screen, login against the local
// company server, the drawing screen; then a restart whose stored login the
// server refuses.
#include "screens/QVLoginScreens.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "context/QVLoginCredentialsInfo.h"
#include "context/QVScreenFactory.h"
#include "workspace/QVPdfContainerState.h"
#include "document/QVAnnotationLayer.h"
#include "platform/Plist.h"
#include "support/LoginInput.h"
#include "support/PdfDataFixtures.h"
#include "support/PdfFixtures.h"
#include <QDir>
#include <QFileInfo>
#include "exchange/QVDataTransfer.h"
#include "platform/Files.h"
#include "platform/ui/NavigationStack.h"
#include "platform/ui/Window.h"
#include "platform/Plist.h"
#include "platform/SecretStore.h"
#include "screens/QVAppDelegate.h"
#include "screens/QVInitialVC.h"
#include "screens/QVLoginVC.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVPdfContainerVC.h"
#include "support/ExchangeFixture.h"
#include "support/QtPrint.h"
#include "support/Wait.h"

namespace {

using testsupport::waitFor;

// Records the class name of each screen that becomes the window's root while a test runs, so that
// tests can check which screens appeared and in what order, even those already replaced. Several
// tests end the application object and start it again while keeping the same window pointer, so
// the window has to outlive the application.
class LaunchTest : public testsupport::ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    window = ui::Window::instance();
    window->setRootScreen(nullptr);
    // Connected after the root was cleared, and null is skipped, so the clearing calls between two
    // launches add no entry and roots starts with the first real screen. On that account
    // roots.first() can be compared with the splash.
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
  testsupport::logInOn(login);
  ASSERT_TRUE(waitFor([this] { return server->count("HTTPGET_AvailablePhotos.php") > 0; }));
  auto* stack = qobject_cast<ui::NavigationStack*>(window->rootScreen());
  ASSERT_TRUE(stack);
  EXPECT_TRUE(QVPdfContainerVC::exists());
  // Checked the moment the photo list has been asked for, without a further wait, so it also pins
  // the order: the saved data is requested once, and before the photo list.
  EXPECT_EQ(server->count("HTTPPOST_DownloadSavedData.php"), 1);
}

TEST_F(LaunchTest, ANewUserLogsInAndGetsTheDrawingScreen) {
  QVHelper::instance()->launchApplication();
  // No wait stands before this, so both screens must have been set by the time launchApplication
  // returns: with no stored login the splash gives way to the login screen at once.
  ASSERT_EQ(roots, (QStringList{"QVInitialVC", "QVLoginVC"}));
  auto* login = qobject_cast<QVLoginVC*>(window->rootScreen());
  ASSERT_TRUE(login);
  testsupport::logInOn(login);
  ASSERT_TRUE(waitFor([this] { return qobject_cast<ui::NavigationStack*>(window->rootScreen()) != nullptr; }));
  // The drawing screen's own requests follow, then the overlay goes.
  ASSERT_TRUE(waitFor([this] {
    // Both halves are needed. The request count alone turns true while the answer is still under
    // way, and the overlay alone could be down between two requests.
    return server->count("HTTPGET_AvailablePhotos.php") > 0 && !QVDataTransfer::instance()->isProgressShown();
  }));
  EXPECT_TRUE(files::exists(QVHelper::instance()->pathPelkoZezareFiles() + "/Office/Floor 1.pdf"));

  // The next start finds the stored login; a server that no longer accepts
  // it sends the user to the login screen with the reason.
  app.reset();
  startApplication();
  roots.clear();
  // Set before the launch, because the stored login is sent without a tap by the user. The refusal
  // shows the same text, 00104, as a wrong password typed by hand.
  server->fault("getLoginInfo", "refuse");
  QVHelper::instance()->launchApplication();
  ASSERT_FALSE(roots.isEmpty());
  EXPECT_EQ(roots.first(), "QVInitialVC");
  ASSERT_TRUE(waitFor([this] { return qobject_cast<QVLoginVC*>(window->rootScreen()) != nullptr; }));
  testsupport::settle();
  auto* again = qobject_cast<QVLoginVC*>(window->rootScreen());
  EXPECT_EQ(again->lblErrorMessage()->text(), tr5("00104"));
  EXPECT_EQ(again->txtUserName()->text(), "demo");
  EXPECT_FALSE(QVDataTransfer::instance()->isProgressShown());
}

// Follows one hand-over in both directions: the URL names a folder, the login is read from the
// LoginCredentials.plist in it, and after the user corrects the password the new login is written
// back to that same file. ApplicationID must survive the rewriting, while the password stays out
// of the application's own file.
TEST_F(LaunchTest, ALoginCorrectedAfterAHandOverIsWrittenBackWithItsPassword) {
  // A sibling hands over a user whose password has changed since.
  const QString folder = tmp.path() + "/sibling";
  files::makePath(folder);
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QString handOver = folder + "/LoginCredentials.plist";
  plist::writeXmlFile(handOver, QVariantMap{{"LoggedIn", true}, {"Username", "demo"}, {"Password", "old-pw"},
                                            {"LastUpdateDate", ""}, {"ApplicationID", "7"}});
  // The slash is left unencoded and the rest is escaped: a folder /tmp/a b/sibling becomes
  // /tmp/a%20b/sibling. As the path starts with a slash, the URL gets three in a row, which leaves
  // the host empty and the whole folder in the path.
  const QString url = QVHelper::instance()->urlSchemePelko() + "://" +
                      QString::fromLatin1(QUrl::toPercentEncoding(folder, "/"));
  {
    app->delegate().applicationDidFinishLaunchingWithOptions({{QVAppDelegate::kLaunchOptionsUrlKey, url}});
    // The URL carries no number, so the 7 can only come from ApplicationID in the handed-over
    // file; this shows that the file was read during the launch call itself.
    ASSERT_EQ(QVHelper::instance()->appFlowFrom(), 7);
    // The server refuses the handed-over password: the login screen.
    ASSERT_TRUE(waitFor([this] { return qobject_cast<QVLoginVC*>(window->rootScreen()) != nullptr; }));
    ASSERT_TRUE(waitFor([] { return !QVDataTransfer::instance()->isProgressShown(); }));
    auto* login = qobject_cast<QVLoginVC*>(window->rootScreen());
    EXPECT_EQ(login->lblErrorMessage()->text(), tr5("00104"));
    testsupport::logInOn(login);
    ASSERT_TRUE(waitFor([this] { return qobject_cast<ui::NavigationStack*>(window->rootScreen()) != nullptr; }));
  }
  const auto written = plist::readDictFile(handOver);
  ASSERT_TRUE(written);
  EXPECT_EQ(written->value("Username").toString(), "demo");
  EXPECT_EQ(written->value("Password").toString(), "demo1234") << "the typed password, not the old one";
  EXPECT_TRUE(written->value("LoggedIn").toBool());
  EXPECT_EQ(written->value("ApplicationID").toString(), "7");
  // The own file keeps no password.
  if (const auto own = plist::readDictFile(QVHelper::instance()->pathFileLoginCredentialsPlist())) {
    // A missing file passes too, since the rule is only that no password is kept in it.
    EXPECT_EQ(own->value("Password").toString(), "");
  }

  // The sibling's next launch with that file logs in without the login screen.
  ASSERT_TRUE(waitFor([] { return !QVDataTransfer::instance()->isProgressShown(); }));
  // Without this the navigation stack of the first run would still be the root, and the wait for a
  // stack after the second launch would be met at once.
  window->setRootScreen(nullptr);
  app.reset();
  startApplication();
  roots.clear();
  app->delegate().applicationDidFinishLaunchingWithOptions({{QVAppDelegate::kLaunchOptionsUrlKey, url}});
  ASSERT_TRUE(waitFor([this] { return qobject_cast<ui::NavigationStack*>(window->rootScreen()) != nullptr; }));
  EXPECT_FALSE(roots.contains("QVLoginVC"));
}

// A secret store that answers from the event loop after a while, as the
// desktop's does.
class SlowStore : public secrets::Backend {
 public:
  explicit SlowStore(int ms) : ms_(ms) {}
  void store(const QString& s, const QString& k, const QString& v, std::function<void(bool)> done) override {
    inner_->store(s, k, v, std::move(done));
  }
  // reads goes up at the call and answers only when the timer fires, so a test can tell a question
  // asked from a question answered. store and remove go straight to the memory backend; reading
  // alone is delayed.
  void read(const QString& s, const QString& k, std::function<void(std::optional<QString>)> done) override {
    ++reads;
    auto inner = inner_;
    QTimer::singleShot(ms_, [this, inner, s, k, done] {
      ++answers;
      inner->read(s, k, done);
    });
  }
  void remove(const QString& s, const QString& k, std::function<void(bool)> done) override {
    inner_->remove(s, k, std::move(done));
  }
  int reads = 0;
  int answers = 0;

 private:
  int ms_;
  std::shared_ptr<secrets::Backend> inner_ = secrets::memoryBackend();
};

class StoredLoginTest : public LaunchTest {
 protected:
  void SetUp() override {
    LaunchTest::SetUp();
    // An earlier run logged "demo" in; its password went to the secret store.
    QVHelper::instance()->getProjectFilesPath();
    // LoggedIn with an empty password is the state that makes the launch ask the secret store: the
    // name alone cannot log in.
    plist::writeXmlFile(QVHelper::instance()->pathFileLoginCredentialsPlist(),
                        QVariantMap{{"LoggedIn", true}, {"Username", "demo"}, {"Password", ""},
                                    {"LastUpdateDate", ""}, {"ApplicationID", "0"}});
  }
  void TearDown() override {
    if (hadBus) qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    LaunchTest::TearDown();
  }
  // An unset variable and an empty one both read as an empty value, so hadBus keeps the difference
  // for TearDown. Call it once per test: a second call would find the variable gone, set hadBus to
  // false and lose the address.
  void withoutASessionBus() {
    bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    hadBus = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  QByteArray bus;
  bool hadBus = false;
};

TEST_F(StoredLoginTest, WithoutASecretStoreTheLoginScreenComesAtOnce) {
  // The desktop's keychain on a machine where no store answers, and no
  // store at all.
  for (const bool keychain : {true, false}) {
    SCOPED_TRACE(keychain ? "keychain without a store" : "no store");
    if (keychain) {
      withoutASessionBus();
      secrets::setBackend(secrets::keychainBackend());
    } else {
      secrets::setBackend(nullptr);
    }
    roots.clear();
    QElapsedTimer clock;
    clock.start();
    app->delegate().applicationDidFinishLaunchingWithOptions({});
    ASSERT_TRUE(waitFor([this] { return qobject_cast<QVLoginVC*>(window->rootScreen()) != nullptr; }, 3000));
    // Tighter than the 3000 ms the wait allows: a login screen after 2000 ms passes the wait but
    // fails here, so slowness is told apart from a screen that does not come.
    EXPECT_LT(clock.elapsed(), 1000);
    ASSERT_FALSE(roots.isEmpty());
    EXPECT_EQ(roots.first(), "QVInitialVC");
    auto* login = qobject_cast<QVLoginVC*>(window->rootScreen());
    EXPECT_EQ(login->txtUserName()->text(), "demo");
    EXPECT_EQ(server->count("HTTPPOST_getLoginInfo.php"), 0) << "no login without a password";
    window->setRootScreen(nullptr);
    app.reset();
    startApplication();
  }
}

TEST_F(StoredLoginTest, TheSecretStoreIsAskedWithoutWaitingAndItsAnswerLogsIn) {
  auto slow = std::make_shared<SlowStore>(300);
  secrets::setBackend(slow);
  secrets::store(QVLoginCredentialsInfo::secretService(), QVLoginCredentialsInfo::secretKey("demo"), "demo1234");
  app->delegate().applicationDidFinishLaunchingWithOptions({});
  EXPECT_EQ(slow->reads, 1);
  // The event loop has not run since the launch call returned, so the 300 ms timer can only have
  // fired if the launch itself turned the loop while it waited.
  EXPECT_EQ(slow->answers, 0) << "the launch does not wait for the store";
  EXPECT_TRUE(qobject_cast<QVInitialVC*>(window->rootScreen())) << "the splash shows meanwhile";
  ASSERT_TRUE(waitFor([this] { return qobject_cast<ui::NavigationStack*>(window->rootScreen()) != nullptr; }));
  EXPECT_EQ(roots.first(), "QVInitialVC");
  EXPECT_FALSE(roots.contains("QVLoginVC"));
  EXPECT_EQ(QVHelper::instance()->loginCredentialsInfo()->password(), "demo1234");
  ASSERT_TRUE(waitFor([] { return !QVDataTransfer::instance()->isProgressShown(); }));
}

// Saved data on the server shows when the drawing opens: the server copy is
// stored, then the page loads its objects from it (no local copy yet), and
// the page counts as unchanged.
TEST_F(LaunchTest, SavedDataOnTheServerShowsWhenTheDrawingOpens) {
  const QString pdf = tmp.path() + "/drawn.pdf";
  // Three pages, while the saved data covers pages 1 and 3 only; page 3 is never opened here and
  // serves to show that saving page 1 leaves it as it was.
  ASSERT_TRUE(testsupport::writeDrawnPdf(pdf, {QSizeF(595, 842), QSizeF(595, 842), QSizeF(595, 842)}));
  serverFile("Office/Floor 1.pdf", *files::readAll(pdf));
  const QString saved = data() + "/42/uploads/Pelko Zezare Files/Office/Floor 1/Floor 1.plist";
  QDir().mkpath(QFileInfo(saved).path());
  ASSERT_TRUE(files::copy(testsupport::pdfDataFixture("paged-1-3.plist"), saved));
  QVHelper::instance()->launchApplication();
  auto* login = qobject_cast<QVLoginVC*>(window->rootScreen());
  ASSERT_TRUE(login);
  testsupport::logInOn(login);
  ASSERT_TRUE(waitFor([this] {
    return server->count("HTTPGET_AvailablePhotos.php") > 0 && !QVDataTransfer::instance()->isProgressShown();
  }));
  // The login has already asked for photo lists, so the wait after openFile compares with this
  // count; a wait for more than zero would end before the drawing is open.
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
  // Keeps the next check from passing as 0 == 0 if the fixture held nothing for page 1.
  ASSERT_GT(stored, 0);
  EXPECT_EQ(objects, stored);
  EXPECT_FALSE(QVPdfContainerState::instance()->isPdfDataUpdated());
  EXPECT_FALSE(vc->isAwaitingDrawingData());
  // A Save now keeps the other pages on the server too.
  vc->btnSave_click();
  ASSERT_TRUE(waitFor([this] { return server->count("HTTPPOST_ReceiveFile.php") > 0 && !QVDataTransfer::instance()->isProgressShown(); }));
  testsupport::settle();
  const auto back = plist::readDictFile(saved);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->value("3.1").toMap().value("Pages").toMap().keys(), (QStringList{"1", "3"}));
  EXPECT_EQ(back->value("3.1").toMap().value("Pages").toMap().value("3"),
            plist::readDictFile(testsupport::pdfDataFixture("paged-1-3.plist"))->value("3.1").toMap().value("Pages").toMap().value("3"));
}

}  // namespace
