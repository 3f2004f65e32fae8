#pragma once
// A fresh application context over a temporary storage root.
#include <gtest/gtest.h>

#include <QProcess>
#include <QVariantMap>

#include "support/FreshContext.h"
#include "support/LoginRecord.h"
#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include <memory>
#include "support/TempDir.h"

class ContextTest : public ::testing::Test {
 public:
  void SetUp() override {
    QVHelper::setStorageRoot(dir.path());
    // Nothing listens there: a login request of the launch goes nowhere.
    qputenv("PELKO_SERVER_URL", "http://127.0.0.1:9/scripts/");
    testsupport::freshContext();
  }
  void TearDown() override {
    qunsetenv("PELKO_SERVER_URL");
    QVHelper::setStorageRoot(QString());
    testsupport::freshContext();
    QVLocalizationSystem::sharedLocalSystem()->resetLocalization();
  }
  QVHelper* h() { return QVHelper::instance(); }
  QString root() const { return dir.path() + "/ProjectFiles"; }

  static QVariantMap reply(const QString& userId, const QString& application = "Pelko Zezare",
                           bool loggedIn = true, const QVariantMap& extra = {}) {
    QVariantMap more{{"LoggedIn", loggedIn}};
    more.insert(extra);
    return testsupport::Login().userId(userId).application(application).companyId("C7").more(more).reply();
  }

  // The file as XML text, read by an independent tool.
  static QString plistutilXml(const QString& path) {
    QProcess p;
    p.start("plistutil", {"-i", path, "-f", "xml"});
    if (!p.waitForFinished(10000)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
  }

  testsupport::TempDir dir;
};
