#pragma once
// Starts tools/local-cloud on a free loopback port for one test, serving a
// folder of the test's, and points the cloud settings at it (restored
// afterwards). Also the test's side of the browser step.
#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>

namespace testsupport {

class LocalCloud {
 public:
  // `appKey` is the key the stand-in accepts (and the settings name).
  explicit LocalCloud(const QString& folder, const QString& appKey = QStringLiteral("pzlocal00000000"));
  ~LocalCloud();

  bool isRunning() const { return port_ > 0; }
  QString url() const { return "http://127.0.0.1:" + QString::number(port_); }
  const QString& folder() const { return folder_; }
  const QString& appKey() const { return appKey_; }

  // The browser step: fetches the authorize address and returns where the
  // stand-in redirects to (the application's own scheme); empty on error.
  QString authorize(const QUrl& authorizeUrl);

  // Fault knobs (tools/local-cloud/main.cpp tells the modes).
  void fault(const QString& match, const QString& mode, int status = 500, int ms = 0, int times = -1);
  void clear();
  void expireTokens();
  void setPageSize(int n);
  void inject(const QString& path);
  // {"Counts": {call: n}, "LiveGrants": n}
  QJsonObject stats();
  int count(const QString& call);
  // Files the uploads stored since the start or the last clear, in the
  // order they arrived: paths below the folder, after any rename.
  QStringList received();

  std::optional<QByteArray> get(const QString& pathAndQuery, int* status = nullptr,
                                QByteArray* location = nullptr);

 private:
  QString folder_;
  QString appKey_;
  std::unique_ptr<QProcess> process_;
  int port_ = 0;
  QByteArray saved_[4];
  bool had_[4] = {};
};

}  // namespace testsupport
