/*
 * Runs listings, downloads and uploads as one shared call record that passes through token,
 * request and answer. send asks the link for a token, sendWithToken builds the request for the
 * kind of call, and answered hands the reply to the call's handler, sends the same record again or
 * reports a failure. The public methods differ in the record they fill and in how their handlers
 * read the reply.
 */
#include "platform/CloudClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QtDebug>

#include "platform/CloudLink.h"
#include "platform/Http.h"

namespace cloud {

// Held by shared pointer, because the handlers and the retry timer need it after the public method
// has returned. The retry count and the refresh flag sit here so that they carry over from one
// attempt to the next.
struct Client::Call {
  enum Kind { Rpc, Download, Upload } kind = Rpc;
  QString url;
  QByteArray jsonBody;  // Rpc
  QByteArray arg;       // Download, Upload: the Dropbox-API-Arg header
  QString localPath;    // Download: target; Upload: source
  int retriesLeft = 0;
  bool refreshedOnce = false;
  std::function<void(http::Request*)> ok;
  std::function<void(const Failure&)> failed;
};

namespace {

Failure failureOf(http::Request* r) {
  Failure f;
  // Status 0 marks a request that got no complete answer. A body that is not JSON gives an empty
  // object, so the summary falls back to text such as "HTTP 502".
  f.status = r->isDone() ? r->statusCode() : 0;
  if (f.status) {
    // The service's error summary (never carries a token).
    const QJsonObject o = QJsonDocument::fromJson(r->responseData()).object();
    f.summary = o.value("error_summary").toString();
    if (f.summary.isEmpty()) f.summary = "HTTP " + QString::number(f.status);
  } else {
    f.summary = r->errorString();
  }
  return f;
}

// The token ran out or was turned down: worth one fresh token.
bool isTokenRefused(http::Request* r) { return r->statusCode() == 401; }

// The listing call names the root with an empty string, not with "/".
QString rootless(const QString& path) { return path == "/" ? QString() : path; }

Entry entryOf(const QJsonObject& o) {
  Entry e;
  e.name = o.value("name").toString();
  e.path = o.value("path_display").toString();
  if (e.path.isEmpty()) e.path = o.value("path_lower").toString();
  e.isFolder = o.value(".tag").toString() == "folder";
  return e;
}

}  // namespace

Client::Client(Link& link, QObject* parent) : QObject(parent), link_(link) {}

void Client::send(std::shared_ptr<Call> call) {
  // The token may come after the client is gone; the call then ends without either handler being
  // run.
  QPointer<Client> self(this);
  link_.accessToken([self, call](std::optional<QString> token) {
    if (!self) return;
    if (!token) {
      call->failed({401, "not linked"});
      return;
    }
    self->sendWithToken(call, *token);
  });
}

void Client::sendWithToken(std::shared_ptr<Call> call, const QString& token) {
  auto* r = new http::Request(QUrl(call->url), 0, this);
  r->setHeader("Authorization", "Bearer " + token.toUtf8());
  switch (call->kind) {
    case Call::Rpc:
      r->setBody(call->jsonBody, "application/json");
      break;
    case Call::Download:
      r->setHeader("Dropbox-API-Arg", call->arg);
      // The arguments travel in the header, so the body is empty.
      r->setBody(QByteArray(), "text/plain");
      r->setDestinationFile(call->localPath);
      break;
    case Call::Upload:
      r->setHeader("Dropbox-API-Arg", call->arg);
      r->setBodyFile(call->localPath, "application/octet-stream");
      break;
  }
  r->onFinished = [this, call](http::Request* req) { answered(call, req); };
  // A request that got no answer fails at once; the retry rules apply only to answers. Deletion is
  // deferred to the event loop, so the request can still be read here.
  r->onFailed = [call](http::Request* req) {
    req->deleteLater();
    call->failed(failureOf(req));
  };
  r->start();
}

void Client::answered(std::shared_ptr<Call> call, http::Request* r) {
  r->deleteLater();
  if (r->isSuccessStatus()) {
    call->ok(r);
    return;
  }
  const int status = r->statusCode();
  // The link is told first, so that send gets a fresh token and not the refused one. This does not
  // use up a retry, and a second 401 falls through to the failure below.
  if (isTokenRefused(r) && !call->refreshedOnce) {
    call->refreshedOnce = true;
    link_.accessTokenRejected();
    send(call);
    return;
  }
  const QByteArray retryAfter = r->responseHeader("Retry-After");
  // A 503 without Retry-After is not a request to slow down and counts as a failure.
  if ((status == 429 || (status == 503 && !retryAfter.isEmpty())) && call->retriesLeft > 0) {
    --call->retriesLeft;
    bool ok = false;
    const int secs = retryAfter.trimmed().toInt(&ok);
    // "5" waits 5000 ms, a missing or non-numeric value 1000 ms, and "120" is cut from 120000 to
    // the default limit of 30000.
    const int ms = qBound(0, ok ? secs * 1000 : 1000, maxRetryWaitMs_);
    QPointer<Client> self(this);
    QTimer::singleShot(ms, this, [self, call] {
      if (self) self->send(call);
    });
    return;
  }
  const Failure f = failureOf(r);
  qDebug() << "cloud call failed:" << QUrl(call->url).path() << f.status << f.summary;
  call->failed(f);
}

void Client::listFolder(const QString& path, ListDone done) {
  listPage(std::make_shared<std::vector<Entry>>(), QString(), path, std::move(done));
}

// Pages are gathered in one shared vector, and an empty cursor means the first page. Each page is
// a call of its own with a full set of retries.
void Client::listPage(std::shared_ptr<std::vector<Entry>> got, const QString& cursor, const QString& path,
                      ListDone done) {
  auto call = std::make_shared<Call>();
  call->retriesLeft = maxRetries_;
  QJsonObject body;
  if (cursor.isEmpty()) {
    call->url = apiUrl() + "/2/files/list_folder";
    body.insert("path", rootless(path));
  } else {
    call->url = apiUrl() + "/2/files/list_folder/continue";
    body.insert("cursor", cursor);
  }
  call->jsonBody = QJsonDocument(body).toJson(QJsonDocument::Compact);
  QPointer<Client> self(this);
  call->ok = [self, got, path, done](http::Request* r) {
    const QJsonObject o = QJsonDocument::fromJson(r->responseData()).object();
    // A success status without an entry list still fails the listing, and the pages gathered so
    // far are dropped.
    if (!o.value("entries").isArray()) {
      done(std::nullopt, {r->statusCode(), "no listing in the answer"});
      return;
    }
    for (const QJsonValue& v : o.value("entries").toArray()) got->push_back(entryOf(v.toObject()));
    const QString next = o.value("cursor").toString();
    // An empty cursor has to end the listing even when more is announced, because listPage would
    // take it for a first page and start over.
    if (o.value("has_more").toBool() && !next.isEmpty()) {
      if (self) self->listPage(got, next, path, done);
      return;
    }
    done(std::move(*got), {});
  };
  call->failed = [done](const Failure& f) { done(std::nullopt, f); };
  send(call);
}

void Client::download(const QString& path, const QString& localPath, DownloadDone done) {
  auto call = std::make_shared<Call>();
  call->kind = Call::Download;
  call->retriesLeft = maxRetries_;
  call->url = contentUrl() + "/2/files/download";
  call->arg = apiArg({{"path", path}});
  call->localPath = localPath;
  call->ok = [done](http::Request* r) {
    // A success status is not enough: the download counts only once the request has written the
    // local file.
    if (!r->wroteDestination()) {
      done(false, {r->statusCode(), "not stored"});
      return;
    }
    done(true, {});
  };
  call->failed = [done](const Failure& f) { done(false, f); };
  send(call);
}

void Client::upload(const QString& localPath, const QString& cloudPath, UploadDone done) {
  auto call = std::make_shared<Call>();
  call->kind = Call::Upload;
  call->retriesLeft = maxRetries_;
  call->url = contentUrl() + "/2/files/upload";
  call->arg = apiArg({{"path", cloudPath}, {"mode", "add"}, {"autorename", true}, {"mute", false}});
  call->localPath = localPath;
  call->ok = [done](http::Request* r) {
    const QJsonObject o = QJsonDocument::fromJson(r->responseData()).object();
    // The entry is read from the reply because the service may have stored the file under another
    // name than cloudPath.
    Entry e = entryOf(o);
    if (e.name.isEmpty()) {
      done(std::nullopt, {r->statusCode(), "no file in the answer"});
      return;
    }
    done(e, {});
  };
  call->failed = [done](const Failure& f) { done(std::nullopt, f); };
  send(call);
}

}  // namespace cloud
