#pragma once
// Starts tools/local-server on a free loopback port for one test and stops
// it afterwards. The data folder and the users file are the test's.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace testsupport {

class LocalServer {
 public:
  // `users`: lines of "user<TAB>password<TAB>UserID<TAB>CompanyID<TAB>application".
  // `extraArgs` go to the server as they stand (for instance --tls CERT KEY).
  LocalServer(const QString& dataDir, const QStringList& users, const QStringList& extraArgs = {});
  ~LocalServer();

  bool isRunning() const { return !scriptsUrl_.isEmpty(); }
  // "http://127.0.0.1:PORT/scripts/"
  const QString& scriptsUrl() const { return scriptsUrl_; }
  // "http://127.0.0.1:PORT"
  QString rootUrl() const;
  const QString& dataDir() const { return data_; }

  // Fault knobs: every request whose path, fields or file name contain
  // `match` answers by `mode` (refuse, status, html, notplist, stall, drop,
  // chunkedcut, cutnolength; tools/local-server/main.cpp tells what each does).
  void fault(const QString& match, const QString& mode, int status = 500, int ms = 0,
             int times = -1);
  void clear();
  // {"MaxConcurrent": n, "Counts": {script: n}}
  QVariantMap stats();
  // The last request of a script: {"Method", "Fields": [[name, value]...],
  // "FileName", "FileSize"}; empty when none came.
  QVariantMap last(const QString& script);
  int count(const QString& script);
  // Files the upload script stored since the start or the last clear, in
  // the order they arrived ("path/name").
  QStringList received();

  // A plain GET on the server (test side, synchronous).
  std::optional<QByteArray> get(const QString& pathAndQuery, int* status = nullptr);

 private:
  QString data_;
  std::unique_ptr<QProcess> process_;
  QString scriptsUrl_;
  int port_ = 0;
};

}  // namespace testsupport
