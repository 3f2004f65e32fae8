/*
 * Drives the login, sign-up and splash screens through their fields and buttons, with the local
 * server answering their requests. The login screen is the shared instance and becomes the
 * window's root before each test; the sign-up and splash screens are built new where a test needs
 * them, or reached through the register button. Error texts are compared with the localized string
 * for a key, and the server's request counts show whether input was stopped before anything was
 * sent. The device profile is shared state: tests that change it refresh the helper, and the
 * teardown puts the tablet back.
 */
#include "screens/QVLoginVC.h"

#include <gtest/gtest.h>

#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "context/QVLoginCredentialsInfo.h"
#include "exchange/QVDataTransfer.h"
#include "platform/Device.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "screens/QVInitialVC.h"
#include "screens/QVRegisterDetailsVC.h"
#include "support/LoginInput.h"
#include "support/ExchangeFixture.h"
#include "support/QtPrint.h"
#include "support/Wait.h"

namespace {

using testsupport::waitFor;

class LoginScreensTest : public testsupport::ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    login_ = QVLoginVC::instance();
    ui::Window::instance()->setRootScreen(login_);
    loginScreens = 0;
  }
  void TearDown() override {
    device::setCurrent(*device::profileNamed("tablet"));
    ExchangeFixture::TearDown();
  }
  // Types and taps the login button; waits for the answer when one is due.
  void tapLogin(const QString& user, const QString& password, bool expectAnswer) {
    loginErrors.clear();
    testsupport::logInOn(login_, user, password);
    if (expectAnswer) {
      // An ASSERT in a void helper leaves only the helper, so the calling test goes on to its own
      // checks even when no answer came.
      ASSERT_TRUE(waitFor([this] { return chainEnded(); }));
    }
    testsupport::settle();
  }
  QVLoginVC* login_ = nullptr;
};

TEST_F(LoginScreensTest, EmptyFieldsSendNothingAndRefusalsShowInTheErrorLine) {
  struct Case {
    const char* user;
    const char* password;
  };
  for (const Case& c : {Case{"", "x"}, Case{"x", ""}, Case{"", ""}}) {
    tapLogin(c.user, c.password, false);
    EXPECT_EQ(login_->lblErrorMessage()->text(), tr5("00400"));
  }
  EXPECT_EQ(server->count("HTTPPOST_getLoginInfo.php"), 0);

  tapLogin("a b", " ", true);  // one blank is a password
  EXPECT_EQ(server->count("HTTPPOST_getLoginInfo.php"), 1);
  EXPECT_EQ(login_->lblErrorMessage()->text(), tr5("00104"));

  // This user is refused with another text than the wrong password above, 00108 instead of 00104,
  // and the typed name stays in its field.
  tapLogin("sorel", "pw12", true);
  EXPECT_EQ(login_->lblErrorMessage()->text(), tr5("00108"));
  EXPECT_EQ(login_->txtUserName()->text(), "sorel");
  EXPECT_EQ(ui::Window::instance()->rootScreen(), login_);
  EXPECT_EQ(drawingScreens, 0);

  // The password holds characters that mean something in a form body. Sent unescaped, it would end
  // at the & and its + would arrive as a blank, so a login that succeeds shows the escaping works.
  tapLogin("a b", "p&q+r=#%", true);
  EXPECT_EQ(drawingScreens, 1);
  EXPECT_TRUE(QVHelper::instance()->loginCredentialsInfo()->isLoggedIn());
}

TEST_F(LoginScreensTest, DoneOnThePasswordFieldLogsIn) {
  login_->txtUserName()->setText("a b");
  login_->txtPassword()->setText("p&q+r=#%");
  emit login_->txtPassword()->returnPressed();
  ASSERT_TRUE(waitFor([this] { return chainEnded(); }));
  EXPECT_EQ(drawingScreens, 1);
}

TEST_F(LoginScreensTest, EachAppearanceRefillsTheNameAndEmptiesTheRest) {
  QVHelper::instance()->loginCredentialsInfo()->setUserName("demo");
  login_->txtPassword()->setText("secret");
  login_->lblErrorMessage()->setText("old");
  // Putting another screen in between makes the login screen appear a second time; the refilling
  // belongs to the appearance, not to building the screen.
  ui::Window::instance()->setRootScreen(QVInitialVC::newInstance());
  ui::Window::instance()->setRootScreen(login_);
  EXPECT_EQ(login_->txtUserName()->text(), "demo");
  EXPECT_EQ(login_->txtPassword()->text(), "");
  EXPECT_EQ(login_->lblErrorMessage()->text(), "");
  EXPECT_EQ(login_->btnLogin()->text(), tr5("00406"));
  EXPECT_EQ(login_->btnRegister()->text(), tr5("00405"));
  EXPECT_TRUE(login_->lblVersionValue()->text().startsWith("Version "));
}

TEST_F(LoginScreensTest, RegisterOpensTheSignUpScreen) {
  login_->lblErrorMessage()->setText("x");
  login_->btnRegister()->click();
  EXPECT_EQ(login_->lblErrorMessage()->text(), "");
  auto* root = qobject_cast<QVRegisterDetailsVC*>(ui::Window::instance()->rootScreen());
  ASSERT_TRUE(root);
  EXPECT_EQ(root->title(), tr5("00700"));
}

TEST_F(LoginScreensTest, SignUpChecksInOrder) {
  auto* s = QVRegisterDetailsVC::newInstance();
  ui::Window::instance()->setRootScreen(s);
  struct Case {
    const char *company, *name, *email, *password, *again, *key;
  };
  // Each row with a key passes the checks that the rows above it failed and trips the next. Four
  // characters are the least: Ann fails where Anna passes, and pas where pass does. An address of
  // four characters without @ gives 00703, one with @ but only three characters gives 00704; the
  // last row's address is three blanks and @ and still passes.
  const Case cases[] = {
      {"abc", "x", "y", "z", "w", "00701"},           // only the first failure counts
      {"Acme", "Ann", "a@b.se", "pass", "pass", "00702"},
      {"Acme", "Anna", "abcd", "pass", "pass", "00703"},
      {"Acme", "Anna", "a@b", "pass", "pass", "00704"},
      {"Acme", "Anna", "a@b.se", "pas", "pas", "00705"},
      {"Acme", "Anna", "a@b.se", "Pass", "pass", "00706"},
      {"    ", "    ", "   @", "    ", "    ", ""},  // blanks count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    s->txtCompany()->setText(c.company);
    s->txtName()->setText(c.name);
    s->txtEmail()->setText(c.email);
    s->txtPassword()->setText(c.password);
    s->txtPasswordAgain()->setText(c.again);
    // An empty key marks the row that has to be accepted, with no error shown.
    EXPECT_EQ(s->isValidUserInputs(), *c.key == 0);
    EXPECT_EQ(s->lblError()->text(), *c.key ? tr5(c.key) : QString(""));
  }
}

TEST_F(LoginScreensTest, SignUpSendsAndTheThanksLeadBackToLogin) {
  auto* s = QVRegisterDetailsVC::newInstance();
  ui::Window::instance()->setRootScreen(s);
  s->txtCompany()->setText("Acme");
  s->txtName()->setText("Anna");
  s->txtEmail()->setText("a@b.se");
  s->txtPassword()->setText("p&ss");
  s->txtPasswordAgain()->setText("bad");
  s->btnSend()->click();
  EXPECT_EQ(s->lblError()->text(), tr5("00706"));
  EXPECT_EQ(server->count("addclient_fromipad.php"), 0);

  s->txtPasswordAgain()->setText("p&ss");
  s->btnSend()->click();
  // The window stays live while the request runs.
  EXPECT_TRUE(QVDataTransfer::instance()->isProgressShown());
  ASSERT_TRUE(waitFor([] { return ui::Alert::topAlert() != nullptr; }));
  EXPECT_EQ(ui::Alert::topAlert()->message(), tr5("00103"));
  const QVariantList fields = server->last("addclient_fromipad.php").value("Fields").toList();
  ASSERT_EQ(fields.size(), 5);
  // Compared after the server has decoded the body, so the & has to arrive as part of the value
  // and not as the start of another field.
  EXPECT_EQ(fields[3].toList(), (QVariantList{"password", "p&ss"}));
  ui::Alert::topAlert()->clickButton(0);
  EXPECT_EQ(loginScreens, 1);
  EXPECT_EQ(ui::Window::instance()->rootScreen(), QVLoginVC::instance());
}

TEST_F(LoginScreensTest, SignUpCancelGoesBackToLogin) {
  auto* s = QVRegisterDetailsVC::newInstance();
  ui::Window::instance()->setRootScreen(s);
  s->btnCancel()->click();
  EXPECT_EQ(loginScreens, 1);
}

TEST_F(LoginScreensTest, SignUpKeyboardPositions) {
  struct Case {
    const char* profile;
    int orientation;
    bool shown;
    QSize scroll;
    int top;
  };
  // The scroll size is compared on the phone only, so the zeros in the tablet rows are fillers
  // there. On the tablet just one row moves the view: orientation 3 with the keyboard shown lifts
  // it by 120.
  const Case cases[] = {
      {"phone", 1, true, {300, 580}, 0},   {"phone", 1, false, {0, 0}, 0},
      {"phone", 3, true, {300, 460}, 0},   {"phone", 3, false, {300, 400}, 0},
      {"tablet", 1, true, {0, 0}, 0},      {"tablet", 3, true, {0, 0}, -120},
      {"tablet", 4, false, {0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + " " + std::to_string(c.orientation));
    device::setCurrent(*device::profileNamed(c.profile));
    // The helper keeps its own idea of the device, so it is refreshed after each change of profile
    // and before the screen is built.
    QVHelper::instance()->setDeviceTypeAndIsValid();
    auto* s = QVRegisterDetailsVC::newInstance();
    s->loadViewIfNeeded();
    s->updateViewMainPositionIsShowKeyboard(c.shown, c.orientation);
    if (QString(c.profile) == "phone") {
      EXPECT_EQ(s->scrollContentSize(), c.scroll);
    }
    EXPECT_EQ(s->viewTop(), c.top);
    delete s;
  }
}

TEST_F(LoginScreensTest, TheSplashShowsItsImageOnTheTabletOnly) {
  for (const char* profile : {"tablet", "phone"}) {
    SCOPED_TRACE(profile);
    device::setCurrent(*device::profileNamed(profile));
    QVHelper::instance()->setDeviceTypeAndIsValid();
    auto* splash = QVInitialVC::newInstance();
    ui::Window::instance()->setRootScreen(splash);
    EXPECT_EQ(splash->splashImageViewCount(), QString(profile) == "tablet" ? 1 : 0);
    EXPECT_TRUE(QVDataTransfer::instance()->isProgressShown());
    EXPECT_EQ(QVDataTransfer::instance()->progressTitle(), tr5("00102"));
    ui::Window::instance()->setRootScreen(login_);
    EXPECT_FALSE(QVDataTransfer::instance()->isProgressShown());
  }
}

}  // namespace
