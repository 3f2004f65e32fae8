// Stored credentials: the own file without the password, the secret store,
// and the sibling application's hand-over file.
#include "support/FreshContext.h"
#include "support/LaunchSteps.h"
#include "app/AppContextFixture.h"
#include "context/QVLoginCredentialsInfo.h"
#include "platform/Files.h"
#include "platform/Plist.h"
#include "platform/SecretStore.h"
#include "support/Wait.h"

namespace {

using Credentials = AppContextTest;

// The name and password are set on the shared credentials object before readLoginInfo handles the
// reply, because the plist and the secret store are filled from that object. The launch after a
// fresh context then has to rebuild the login from those two places alone.
TEST_F(Credentials, ValidLoginStoresFiveKeysWithoutThePassword) {
  h()->initWithOtherInfo();
  h()->launchApplication();
  h()->loginCredentialsInfo()->setUserName("kim");
  h()->loginCredentialsInfo()->setPassword("s3cret");
  h()->readLoginInfo(reply("u9"));

  const auto root = plist::readDictFile(h()->pathFileLoginCredentialsPlist());
  ASSERT_TRUE(root);
  // The whole key list is compared, so an additional key in the file fails the test as surely as a
  // missing one. The map yields its keys in alphabetical order.
  EXPECT_EQ(QStringList(root->keys()),
            QStringList({"ApplicationID", "LastUpdateDate", "LoggedIn", "Password", "Username"}));
  // The key stays in the file with an empty value; it is not dropped.
  EXPECT_EQ(root->value("Password").toString(), "");
  EXPECT_EQ(root->value("Username").toString(), "kim");
  EXPECT_EQ(root->value("ApplicationID").toString(), "0");
  EXPECT_TRUE(root->value("LoggedIn").toBool());
  const QString xml = plistutilXml(h()->pathFileLoginCredentialsPlist());
  EXPECT_FALSE(xml.contains("s3cret"));
  EXPECT_FALSE(xml.contains("u9"));
  EXPECT_FALSE(xml.contains("C7"));
  EXPECT_TRUE(xml.contains("<string>kim</string>"));

  // The password comes back from the secret store at the next start.
  EXPECT_EQ(secrets::readNow(QVLoginCredentialsInfo::secretService(),
                             QVLoginCredentialsInfo::secretKey("kim")),
            std::optional<QString>("s3cret"));
  // The fresh context stands for a restart: what the earlier objects held in memory can no longer
  // supply the password.
  testsupport::freshContext();
  h()->initWithOtherInfo();
  h()->launchApplication();
  EXPECT_EQ(h()->loginCredentialsInfo()->password(), "s3cret");
  EXPECT_TRUE(h()->loginCredentialsInfo()->isLoggedIn());
  // The user id is not stored, so it is empty until a new reply brings one, even though the user
  // counts as logged in.
  EXPECT_EQ(h()->loginCredentialsInfo()->userId(), "");
}

TEST_F(Credentials, WithoutASecretStoreNothingSecretIsWrittenAndTheNextStartAsks) {
  h()->initWithOtherInfo();
  secrets::setBackend(nullptr);
  h()->loginCredentialsInfo()->setUserName("nostore");
  h()->loginCredentialsInfo()->setPassword("pw-nostore");
  h()->readLoginInfo(reply("u1"));
  EXPECT_FALSE(plistutilXml(h()->pathFileLoginCredentialsPlist()).contains("pw-nostore"));
  // The search goes beyond the credentials plist: a password left in any other listed file would
  // also fail here.
  QStringList everything;
  for (const QString& f : files::list(root()))
    if (auto b = files::readAll(root() + "/" + f)) everything << QString::fromUtf8(*b);
  EXPECT_FALSE(everything.join("\n").contains("pw-nostore"));

  // Next start: logged in by the file, but without a password it asks.
  testsupport::freshContext();
  // The store has to be absent before the launch starts, so that the launch itself meets the
  // missing password.
  secrets::setBackend(nullptr);
  {
    // The recorder must exist before the launch to catch its steps. The splash is taken out of the
    // result, leaving the login screen as the sole step allowed.
    testsupport::LaunchSteps launch;
    h()->initWithOtherInfo();
    h()->launchApplication();
    QStringList steps = launch.steps();
    steps.removeAll("splash");
    EXPECT_EQ(steps, QStringList({"login"}));
  }
  EXPECT_EQ(h()->loginCredentialsInfo()->userName(), "nostore");
  testsupport::freshContext();
}

// A plain-text password in the file is still accepted on reading. Writing the object back moves
// it: the file keeps an empty value and the secret store receives "legacy".
TEST_F(Credentials, OldFilesWithAPasswordAreReadAndCleanedAtTheNextWrite) {
  h()->getProjectFilesPath();
  plist::writeXmlFile(h()->pathFileLoginCredentialsPlist(),
                      QVariantMap{{"LoggedIn", true}, {"Username", "old"}, {"Password", "legacy"},
                                  {"ApplicationID", "0"}});
  auto c = QVLoginCredentialsInfo::initWithLoginCredentialsPlistInfo();
  EXPECT_EQ(c->password(), "legacy");
  EXPECT_TRUE(c->isLoggedIn());
  EXPECT_EQ(c->lastUpdateDate(), "");
  ASSERT_TRUE(c->writePlist());
  EXPECT_EQ(plist::readDictFile(h()->pathFileLoginCredentialsPlist())->value("Password").toString(), "");
  // The password itself went to the secret store, which gives it back.
  auto again = QVLoginCredentialsInfo::initWithLoginCredentialsPlistInfo();
  // Reading the file alone does not consult the secret store. readStoredPassword does, filling the
  // object it is given and reporting through its callback, which may come later, hence the wait.
  EXPECT_EQ(again->password(), "");
  bool hasPassword = false;
  QVLoginCredentialsInfo::readStoredPassword(again, [&](bool has) { hasPassword = has; });
  ASSERT_TRUE(testsupport::waitFor([&] { return hasPassword; }, 2000));
  EXPECT_EQ(again->password(), "legacy");
}

// Values are taken only in their proper type, without Qt's conversions: QVariant would turn "YES"
// into true and the number 3 into "3", but here they read as false and "".
TEST_F(Credentials, WrongTypesAndBrokenFilesReadAsEmpty) {
  h()->getProjectFilesPath();
  plist::writeXmlFile(h()->pathFileLoginCredentialsPlist(),
                      QVariantMap{{"LoggedIn", "YES"}, {"Username", qint64(3)}, {"Password", QVariantList{}}});
  auto c = QVLoginCredentialsInfo::initWithLoginCredentialsPlistInfo();
  EXPECT_FALSE(c->isLoggedIn());
  EXPECT_EQ(c->userName(), "");
  EXPECT_EQ(c->applicationID(), "");
  // A truncated file still gives a usable object with empty fields, not a null pointer.
  files::writeAtomic(h()->pathFileLoginCredentialsPlist(), "<plist><dict><key>");
  c = QVLoginCredentialsInfo::initWithLoginCredentialsPlistInfo();
  EXPECT_FALSE(c->isLoggedIn());
  EXPECT_EQ(c->userName(), "");
  EXPECT_FALSE(QVLoginCredentialsInfo::initWithValues()->isLoggedIn());
  // Fresh values start with application ID "0", whereas a file lacking that key gives "".
  EXPECT_EQ(QVLoginCredentialsInfo::initWithValues()->applicationID(), "0");
}

// Unlike the own file, this one keeps its password in plain text through login and logout, since
// the sibling application reads it too. Writing must therefore update the existing dictionary,
// nested entries included, instead of building a new one.
TEST_F(Credentials, HandOverFileKeepsItsLayoutAndUnknownKeys) {
  h()->getProjectFilesPath();
  const QString sibling = dir.path() + "/sibling";
  files::makePath(sibling);
  const QString file = sibling + "/LoginCredentials.plist";
  plist::writeXmlFile(file, QVariantMap{{"LoggedIn", true},
                                        {"Username", "sib"},
                                        {"Password", "their-pw"},
                                        {"LastUpdateDate", "2020-01-01 10:00:00"},
                                        {"ApplicationID", "7"},
                                        {"SiblingOnly", QVariantMap{{"Theme", "dark"}}}});
  h()->setSourceApplicationProjectFilesPath(sibling);
  auto c = QVLoginCredentialsInfo::getSourceApplicationLoginCredentials();
  EXPECT_TRUE(c->isFromHandOver());
  EXPECT_EQ(c->userName(), "sib");
  EXPECT_EQ(c->password(), "their-pw");
  EXPECT_EQ(c->applicationID(), "7");
  EXPECT_EQ(c->lastUpdateDate(), "2020-01-01 10:00:00");

  // A login written back to the hand-over file keeps the sibling's keys.
  h()->setLoginCredentialsInfo(c);
  // The flow number matches the file's ApplicationID "7" and is set before the reply is read, so
  // that the login is written to the sibling's file.
  h()->setAppFlowFrom(7);
  h()->readLoginInfo(reply("u5"));
  auto after = plist::readDictFile(file);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->value("SiblingOnly").toMap().value("Theme").toString(), "dark");
  EXPECT_EQ(after->value("Password").toString(), "their-pw");
  EXPECT_TRUE(after->value("LoggedIn").toBool());
  // The own file is not touched by a hand-over login.
  EXPECT_FALSE(files::exists(h()->pathFileLoginCredentialsPlist()));

  // Logout: only "LoggedIn" changes.
  EXPECT_TRUE(QVLoginCredentialsInfo::rewriteSourceApplicationPlistForLogoutInfo());
  // The file is read again because the earlier dictionary is a copy from before the logout.
  after = plist::readDictFile(file);
  EXPECT_FALSE(after->value("LoggedIn").toBool());
  EXPECT_EQ(after->value("SiblingOnly").toMap().value("Theme").toString(), "dark");
  EXPECT_EQ(after->value("Password").toString(), "their-pw");
  EXPECT_EQ(after->value("ApplicationID").toString(), "7");
  // The date is still the one first written, so neither the login nor the logout has stamped a new
  // one.
  EXPECT_EQ(after->value("LastUpdateDate").toString(), "2020-01-01 10:00:00");
  EXPECT_TRUE(plistutilXml(file).contains("<key>SiblingOnly</key>"));

  // A hand-over folder that is gone: reads empty, writes fail quietly.
  h()->setSourceApplicationProjectFilesPath(dir.path() + "/gone");
  // The folder was never created, so the rewrite reports false, while reading still returns an
  // object with an empty user name.
  EXPECT_FALSE(QVLoginCredentialsInfo::rewriteSourceApplicationPlistForLogoutInfo());
  EXPECT_EQ(QVLoginCredentialsInfo::getSourceApplicationLoginCredentials()->userName(), "");
}

}  // namespace
