// Deployment settings: defaults, the settings file and environment overrides.
#include <gtest/gtest.h>

#include <QSettings>

#include "platform/Config.h"
#include "support/TempDir.h"

namespace {

// Settings are looked up in three layers: an environment variable wins over the ini file, and the
// file wins over the built-in default. Both tests point the process-wide file path at a fresh
// temporary folder and clear the variable they rely on. They undo both at the end, because either
// would carry over into later tests in the same process.
TEST(Config, DefaultsFileAndEnvironment) {
  testsupport::TempDir dir;
  config::setFilePath(dir.file("pelko-zezare.ini"));
  qunsetenv("PELKO_SERVER_URL");
  qunsetenv("PELKO_DROPBOX_APP_KEY");
  EXPECT_EQ(config::serverUrl(), "http://127.0.0.1:8080/scripts/");
  EXPECT_EQ(config::dropboxAppKey().size(), 15);
  EXPECT_EQ(config::keys().size(), 11);
  EXPECT_EQ(config::value("no_such_key"), "");
  {
    // The inner scope matters: QSettings writes its pending values out when destroyed, so the file
    // is complete before the next lookup.
    QSettings ini(config::filePath(), QSettings::IniFormat);
    ini.setValue("server_url", "https://example.invalid/scripts/");
    ini.setValue("dropbox_app_key", "abcdefghijklmno");
  }
  EXPECT_EQ(config::serverUrl(), "https://example.invalid/scripts/");
  EXPECT_EQ(config::dropboxAppKey(), "abcdefghijklmno");
  qputenv("PELKO_SERVER_URL", "http://127.0.0.1:1/scripts/");
  EXPECT_EQ(config::serverUrl(), "http://127.0.0.1:1/scripts/");
  qunsetenv("PELKO_SERVER_URL");
  config::setFilePath(QString());
}

TEST(Config, DebugModeIsOffUnlessTheDeploymentSwitchesItOn) {
  testsupport::TempDir dir;
  config::setFilePath(dir.file("pelko-zezare.ini"));
  qunsetenv("PELKO_DEBUG_MODE");
  EXPECT_FALSE(config::debugMode());
  {
    QSettings ini(config::filePath(), QSettings::IniFormat);
    ini.setValue("debug_mode", "true");
  }
  EXPECT_TRUE(config::debugMode());
  // The file still says true here, so a false result shows that a set variable overrides it, even
  // when the variable is empty.
  for (const char* off : {"0", "", "no", "2"}) {
    qputenv("PELKO_DEBUG_MODE", off);
    EXPECT_FALSE(config::debugMode()) << off;
  }
  qputenv("PELKO_DEBUG_MODE", "1");
  EXPECT_TRUE(config::debugMode());
  qunsetenv("PELKO_DEBUG_MODE");
  config::setFilePath(QString());
}

}  // namespace
