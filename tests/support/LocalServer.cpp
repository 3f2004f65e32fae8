#include "support/LocalServer.h"

#include <QFile>
#include <QUrl>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include "platform/Plist.h"

namespace testsupport {

LocalServer::LocalServer(const QString& dataDir, const QStringList& users, const QStringList& extraArgs)
    : data_(dataDir) {
  const QString usersFile = dataDir + "/users.txt";
  QFile f(usersFile);
  if (f.open(QIODevice::WriteOnly)) f.write((users.join('\n') + '\n').toUtf8());
  f.close();
  const QString program = QStringLiteral(PZ_LOCAL_SERVER);
  if (program.isEmpty()) return;
  process_ = std::make_unique<QProcess>();
  process_->setProcessChannelMode(QProcess::SeparateChannels);
  process_->start(program, QStringList{"--data", dataDir, "--users", usersFile, "--port", "0"} + extraArgs);
  if (!process_->waitForStarted(5000)) return;
  QByteArray line;
  while (!line.contains('\n') && process_->waitForReadyRead(5000)) line += process_->readAllStandardOutput();
  const QByteArray prefix = "listening on ";
  const qsizetype at = line.indexOf(prefix);
  if (at < 0) return;
  const QString url = QString::fromUtf8(line.mid(at + prefix.size()).split('\n').first().trimmed());
  port_ = QUrl(url).port();
  if (port_ > 0) scriptsUrl_ = url;
}

LocalServer::~LocalServer() {
  if (process_ && process_->state() != QProcess::NotRunning) {
    process_->kill();
    process_->waitForFinished(3000);
  }
}

QString LocalServer::rootUrl() const { return "http://127.0.0.1:" + QString::number(port_); }

std::optional<QByteArray> LocalServer::get(const QString& pathAndQuery, int* status) {
  QNetworkAccessManager nam;
  QNetworkRequest req(QUrl(rootUrl() + pathAndQuery));
  req.setTransferTimeout(10000);
  QNetworkReply* reply = nam.get(req);
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  reply->deleteLater();
  const QVariant st = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!st.isValid()) return std::nullopt;
  if (status) *status = st.toInt();
  return reply->readAll();
}

void LocalServer::fault(const QString& match, const QString& mode, int status, int ms, int times) {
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
  if (!b || status != 200) return {};
  return plist::dictFromData(*b).value_or(QVariantMap());
}

}  // namespace testsupport
