#include "support/LocalCloud.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

#include "support/PeerProcess.h"

namespace testsupport {
namespace {
const char* const kEnv[4] = {"PELKO_CLOUD_API_URL", "PELKO_CLOUD_CONTENT_URL", "PELKO_CLOUD_AUTH_URL",
                             "PELKO_DROPBOX_APP_KEY"};
}

LocalCloud::LocalCloud(const QString& folder, const QString& appKey) : folder_(folder), appKey_(appKey) {
  for (int i = 0; i < 4; ++i) {
    // Remembered separately because qgetenv gives empty bytes both for an unset variable and for
    // one set to nothing.
    had_[i] = qEnvironmentVariableIsSet(kEnv[i]);
    saved_[i] = qgetenv(kEnv[i]);
  }
  const QString address = startPeer(process_, QStringLiteral(PZ_LOCAL_CLOUD),
                                    {"--data", folder, "--key", appKey, "--port", "0"});
  port_ = address.isEmpty() ? 0 : QUrl(address).port();
  // After a failed start the environment stays as it was, and isRunning() tells the test.
  if (port_ <= 0) return;
  for (int i = 0; i < 3; ++i) qputenv(kEnv[i], url().toUtf8());
  qputenv(kEnv[3], appKey.toUtf8());
}

LocalCloud::~LocalCloud() {
  for (int i = 0; i < 4; ++i) {
    if (had_[i])
      qputenv(kEnv[i], saved_[i]);
    else
      qunsetenv(kEnv[i]);
  }
  stopPeer(process_);
}

std::optional<QByteArray> LocalCloud::get(const QString& pathAndQuery, int* status, QByteArray* location) {
  return blockingGet(pathAndQuery.startsWith("http") ? pathAndQuery : url() + pathAndQuery, false, status,
                     location);
}

QString LocalCloud::authorize(const QUrl& authorizeUrl) {
  int status = 0;
  QByteArray location;
  // Only a 302 counts as consent given; another status, even with a body, yields the empty string
  // that callers take as failure.
  if (!get(authorizeUrl.toString(QUrl::FullyEncoded), &status, &location) || status != 302) return {};
  return QString::fromUtf8(location);
}

void LocalCloud::fault(const QString& match, const QString& mode, int status, int ms, int times) {
  QUrlQuery q;
  // QUrlQuery expects values already encoded: "a&b" goes in as "a%26b" and is not split into two
  // items.
  q.addQueryItem("match", QString::fromLatin1(QUrl::toPercentEncoding(match)));
  q.addQueryItem("mode", mode);
  q.addQueryItem("status", QString::number(status));
  q.addQueryItem("ms", QString::number(ms));
  if (times > 0) q.addQueryItem("times", QString::number(times));
  get("/_control/fault?" + q.toString(QUrl::FullyEncoded));
}

void LocalCloud::clear() { get("/_control/clear"); }
void LocalCloud::expireTokens() { get("/_control/expire"); }
void LocalCloud::setPageSize(int n) { get("/_control/pagesize?n=" + QString::number(n)); }
void LocalCloud::inject(const QString& path) {
  get("/_control/inject?path=" + QString::fromLatin1(QUrl::toPercentEncoding(path)));
}

QJsonObject LocalCloud::stats() {
  auto b = get("/_control/stats");
  return b ? QJsonDocument::fromJson(*b).object() : QJsonObject();
}

int LocalCloud::count(const QString& call) { return stats().value("Counts").toObject().value(call).toInt(); }

QStringList LocalCloud::received() {
  auto b = get("/_control/received");
  QStringList out;
  if (!b) return out;
  for (const QJsonValue& v : QJsonDocument::fromJson(*b).object().value("Received").toArray())
    out << v.toString();
  return out;
}

}  // namespace testsupport
