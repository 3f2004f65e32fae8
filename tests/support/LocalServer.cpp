/*
 * Runs the company server as a child process for the lifetime of the object. The constructor
 * writes the users file, starts the process and takes the port from the address it reports; after
 * that, control calls and queries are blocking GET requests, with answers read as property lists.
 * Failed queries give empty results, so check isRunning() before trusting a zero or an empty list.
 */
#include "support/LocalServer.h"

#include <QFile>
#include <QUrl>

#include "platform/Plist.h"
#include "support/PeerProcess.h"

namespace testsupport {

LocalServer::LocalServer(const QString& dataDir, const QStringList& users, const QStringList& extraArgs)
    : data_(dataDir) {
  const QString usersFile = dataDir + "/users.txt";
  QFile f(usersFile);
  if (f.open(QIODevice::WriteOnly)) f.write((users.join('\n') + '\n').toUtf8());
  // Closing flushes the users to disk before the server is started with the file's path.
  f.close();
  const QString url = startPeer(
      process_, QStringLiteral(PZ_LOCAL_SERVER),
      QStringList{"--data", dataDir, "--users", usersFile, "--port", "0"} + extraArgs);
  port_ = url.isEmpty() ? 0 : QUrl(url).port();
  // Stays empty when no usable port came back, which is what isRunning() tests.
  if (port_ > 0) scriptsUrl_ = url;
}

LocalServer::~LocalServer() { stopPeer(process_); }

QString LocalServer::rootUrl() const { return "http://127.0.0.1:" + QString::number(port_); }

std::optional<QByteArray> LocalServer::get(const QString& pathAndQuery, int* status) {
  return blockingGet(rootUrl() + pathAndQuery, true, status);
}

void LocalServer::fault(const QString& match, const QString& mode, int status, int ms, int times) {
  // Only the match is encoded; the mode goes into the address as it stands, so it must be a plain
  // word.
  QString q = "/_control/fault?match=" + QString::fromLatin1(QUrl::toPercentEncoding(match)) +
              "&mode=" + mode + "&status=" + QString::number(status);
  if (ms > 0) q += "&ms=" + QString::number(ms);
  if (times > 0) q += "&times=" + QString::number(times);
  get(q);
}

void LocalServer::clear() { get("/_control/clear"); }

QVariantMap LocalServer::stats() {
  auto b = get("/_control/stats");
  return b ? plist::dictFromData(*b).value_or(QVariantMap()) : QVariantMap();
}

int LocalServer::count(const QString& script) {
  // The nested fallbacks turn a failed request, a missing table and a script not yet called alike
  // into 0.
  return int(plist::integer(plist::dict(stats(), "Counts").value_or(QVariantMap()), script, 0));
}

QStringList LocalServer::received() {
  int status = 0;
  auto b = get("/_control/received", &status);
  if (!b || status != 200) return {};
  return plist::dictFromData(*b).value_or(QVariantMap()).value("Received").toStringList();
}

QVariantMap LocalServer::last(const QString& script) {
  int status = 0;
  auto b = get("/_control/last?script=" + script, &status);
  // An answer with another status may still carry a body, which must not be read as a request
  // record.
  if (!b || status != 200) return {};
  return plist::dictFromData(*b).value_or(QVariantMap());
}

}  // namespace testsupport
