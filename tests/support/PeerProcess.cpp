/*
 * Runs a helper server as a child process and talks to it over HTTP. startPeer fills the caller's
 * process pointer and waits for the announced address, blockingGet fetches from a URL, and
 * stopPeer ends the process through the same pointer.
 */
#include "support/PeerProcess.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

namespace testsupport {

QString startPeer(std::unique_ptr<QProcess>& process, const QString& program, const QStringList& args) {
  if (program.isEmpty()) return {};
  process = std::make_unique<QProcess>();
  process->setProcessChannelMode(QProcess::SeparateChannels);
  process->start(program, args);
  if (!process->waitForStarted(5000)) return {};
  // The line may arrive in pieces, so they are gathered up to a newline; five seconds without
  // output, or the process ending, stops the wait.
  QByteArray line;
  while (!line.contains('\n') && process->waitForReadyRead(5000)) line += process->readAllStandardOutput();
  const QByteArray prefix = "listening on ";
  const qsizetype at = line.indexOf(prefix);
  if (at < 0) return {};
  return QString::fromUtf8(line.mid(at + prefix.size()).split('\n').first().trimmed());
}

void stopPeer(std::unique_ptr<QProcess>& process) {
  // The pointer is still null when startPeer was given an empty program name.
  if (process && process->state() != QProcess::NotRunning) {
    process->kill();
    process->waitForFinished(3000);
  }
}

std::optional<QByteArray> blockingGet(const QString& url, bool followRedirects, int* status,
                                      QByteArray* location) {
  QNetworkAccessManager nam;
  QNetworkRequest req{QUrl(url)};
  req.setTransferTimeout(10000);
  if (!followRedirects)
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  QNetworkReply* reply = nam.get(req);
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  reply->deleteLater();
  const QVariant st = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // An error status such as 404 is still an answer and returns its body; only a missing status
  // gives none.
  if (!st.isValid()) return std::nullopt;
  if (status) *status = st.toInt();
  if (location) *location = reply->rawHeader("Location");
  return reply->readAll();
}

}  // namespace testsupport
