/*
 * Sends HTTP requests through one shared network manager and runs batches of them with a limit on
 * how many are in flight. A request gathers its reply in memory or in a temporary file, and ends
 * through either its finished or its failed callback, guarded by a done flag. The queue takes over
 * those two callbacks to move requests from pending to running to finished, and to start the next
 * one. After the first failure it starts nothing more and cancels the rest.
 */
#include "platform/Http.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>
#include <algorithm>
#include <unistd.h>

#include "platform/Files.h"

namespace http {
namespace {

int g_timeoutMs = 120000;

// Errors that stand for an HTTP status the server did send (content,
// protocol and server classes; 400 comes as an invalid operation): the reply
// finished, and the caller judges the status. Connection and proxy errors
// stay failures.
bool isStatusError(QNetworkReply::NetworkError e) { return int(e) >= 201; }

QByteArray quoted(const QString& s) {
  QByteArray b = s.toUtf8();
  // Backslashes are doubled before quotes are escaped; the other way round, the backslash added
  // for a quote would be doubled too. Line breaks become spaces so that a name cannot end the
  // header line early.
  b.replace('\\', "\\\\").replace('"', "\\\"").replace('\r', ' ').replace('\n', ' ');
  return '"' + b + '"';
}

}  // namespace

int defaultTimeoutMs() { return g_timeoutMs; }
// Zero or a negative value restores 120000. Requests copy the value when constructed, so a change
// affects only later ones.
void setDefaultTimeoutMs(int ms) { g_timeoutMs = ms > 0 ? ms : 120000; }

QNetworkAccessManager& manager() {
  static QPointer<QNetworkAccessManager> m;
  // The application owns the manager; the QPointer turns null when it is deleted, so a later call
  // makes a new one.
  if (!m) m = new QNetworkAccessManager(QCoreApplication::instance());
  return *m;
}

QByteArray formEncode(const QList<QPair<QString, QString>>& fields) {
  QByteArray out;
  for (const auto& [name, value] : fields) {
    if (!out.isEmpty()) out += '&';
    // Fields ("a", "1") and ("b", "x y") give a=1&b=x%20y.
    out += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
  }
  return out;
}

Request::Request(const QUrl& url, int tag, QObject* parent)
    : QObject(parent), url_(url), tag_(tag), timeoutMs_(g_timeoutMs) {}

Request::~Request() {
  if (reply_) {
    // Disconnected first, because abort() emits finished at once and would run complete() on an
    // object being destroyed.
    reply_->disconnect(this);
    reply_->abort();
    reply_->deleteLater();
  }
  dropTemp();
}

QByteArray Request::sentMethod() const {
  // Mirrors the branches in start(), so a change there belongs here too. A raw body counts even
  // when it is empty.
  if (hasRawBody_ || !filePath_.isEmpty() || !fields_.isEmpty() || method_ == Method::Post) return "POST";
  return "GET";
}

QByteArray Request::responseHeader(const QByteArray& name) const {
  for (const auto& [k, v] : headers_)
    if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
  return {};
}

void Request::start() {
  if (reply_ || done_) return;
  // Failures found here are reported from the event loop, so no callback runs inside start(),
  // where the queue's starting loop may still be active. The timer is bound to this object and
  // lapses if the request is deleted first.
  auto failLater = [this](const QString& why) {
    QTimer::singleShot(0, this, [this, why] { fail(why); });
  };
  if (!url_.isValid() || url_.scheme().isEmpty()) return failLater("invalid address");

  if (!destination_.isEmpty()) {
    // Written beside the destination (same file system) and moved over it
    // once complete and accepted. The name ends in ".part", which no listing
    // or pruning of drawings takes for a drawing.
    const QFileInfo fi(destination_);
    // For "/a/b.txt" this is "/a/.b.txt.XXXXXX.part", with the X's replaced by random characters.
    tempFile_ = std::make_unique<QTemporaryFile>(fi.absolutePath() + "/." + fi.fileName() + ".XXXXXX.part");
    if (!tempFile_->open()) {
      tempFile_.reset();
      return failLater("cannot write " + fi.fileName());
    }
  }

  QNetworkRequest req(url_);
  req.setTransferTimeout(timeoutMs_);
  req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  for (const auto& [name, value] : headersOut_) req.setRawHeader(name, value);
  QNetworkAccessManager& nam = manager();
  QNetworkReply* reply = nullptr;

  // A raw body wins over a file, and a file over plain fields; with a raw body, the file and
  // fields are not sent.
  if (hasRawBody_) {
    req.setHeader(QNetworkRequest::ContentTypeHeader, rawType_);
    if (!rawBodyFile_.isEmpty()) {
      auto* file = new QFile(rawBodyFile_);
      if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        return failLater("cannot read the file to send");
      }
      req.setHeader(QNetworkRequest::ContentLengthHeader, file->size());
      reply = nam.post(req, file);
      // The device must stay open until the upload ends, so the reply owns it.
      file->setParent(reply);
    } else {
      reply = nam.post(req, rawBody_);
    }
  } else if (!filePath_.isEmpty()) {
    auto file = std::make_unique<QFile>(filePath_);
    if (!file->open(QIODevice::ReadOnly)) return failLater("cannot read the file to send");
    auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto& [name, value] : fields_) {
      QHttpPart part;
      part.setRawHeader("Content-Disposition", "form-data; name=" + quoted(name));
      part.setBody(value.toUtf8());
      multi->append(part);
    }
    QHttpPart filePart;
    filePart.setRawHeader("Content-Disposition", "form-data; name=\"file\"; filename=" +
                                                     quoted(QFileInfo(filePath_).fileName()));
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
    filePart.setBodyDevice(file.get());
    // The part only points at the device; the multipart owns the file, and the reply in turn owns
    // the multipart.
    file.release()->setParent(multi);
    multi->append(filePart);
    reply = nam.post(req, multi);
    multi->setParent(reply);
  } else if (!fields_.isEmpty() || method_ == Method::Post) {
    req.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    reply = nam.post(req, formEncode(fields_));
  } else {
    reply = nam.get(req);
  }
  reply_ = reply;
  connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
    if (!reply_ || headersSeen_) return;
    const QVariant st = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Metadata can change before a status is known; wait for it, so onHeaders runs once with a
    // valid status.
    if (!st.isValid()) return;
    headersSeen_ = true;
    status_ = st.toInt();
    headers_ = reply_->rawHeaderPairs();
    if (onHeaders) onHeaders(this);
  });
  connect(reply, &QNetworkReply::readyRead, this, &Request::readChunk);
  connect(reply, &QNetworkReply::finished, this, &Request::complete);
}

void Request::readChunk() {
  if (!reply_ || !reply_->isOpen()) return;
  const QByteArray chunk = reply_->readAll();
  if (chunk.isEmpty()) return;
  received_ += chunk.size();
  if (tempFile_) {
    if (tempFile_->write(chunk) != chunk.size()) {
      // Set before abort(), which can run complete() at once; that reads the flag and drops the
      // temporary file, so nothing here touches the file afterwards.
      writeFailed_ = true;
      reply_->abort();
    }
    return;
  }
  body_ += chunk;
  if (onData) onData(this, chunk);
}

void Request::complete() {
  QNetworkReply* reply = reply_;
  if (!reply) return;
  // Picks up bytes that arrived without a readyRead of their own, before the length is compared.
  readChunk();
  const QVariant st = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (st.isValid()) status_ = st.toInt();
  if (!headersSeen_ && st.isValid()) {
    headersSeen_ = true;
    headers_ = reply->rawHeaderPairs();
    if (onHeaders) onHeaders(this);
  }
  const auto err = reply->error();
  const QString errText = reply->errorString();
  reply->disconnect(this);
  reply->deleteLater();
  reply_ = nullptr;

  // Our own reasons come first, since after an abort the reply's error text would only tell of a
  // cancelled operation.
  if (cancelled_) return fail("cancelled");
  if (writeFailed_) return fail("cannot write " + QFileInfo(destination_).fileName());
  // A 404 arrives as error 203 with a status, so it finishes; a time-out or lost connection has a
  // code below 201 and fails.
  const bool finished = err == QNetworkReply::NoError || (status_ > 0 && isStatusError(err));
  if (!finished) return fail(errText);
  // A body cut short is a failed transfer, whatever its status said.
  bool lengthOk = false;
  const qint64 length = responseHeader("Content-Length").toLongLong(&lengthOk);
  // With 1000 announced and 600 received, the transfer fails. An encoded body is exempt, because
  // Qt may have unpacked it and the counts would differ.
  if (lengthOk && received_ < length && responseHeader("Content-Encoding").isEmpty())
    return fail("transfer cut short");

  if (tempFile_) {
    const QString temp = tempFile_->fileName();
    // The check opens the file by name, so buffered bytes must be written out first.
    if (!tempFile_->flush()) return fail("cannot write " + QFileInfo(destination_).fileName());
    if (!isSuccessStatus() || (isValidDestination_ && !isValidDestination_(temp))) {
      refusedDestination_ = true;
      dropTemp();
    } else {
      tempFile_->setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
      ::fsync(tempFile_->handle());  // on disk before it takes the old file's place
      tempFile_->close();
      if (!files::moveOver(temp, destination_)) return fail("cannot write " + QFileInfo(destination_).fileName());
      // Turned off only after the move succeeded; until then a failure still deletes the temporary
      // file.
      tempFile_->setAutoRemove(false);
      tempFile_.reset();
      wroteDestination_ = true;
    }
  }
  done_ = true;
  if (onFinished) onFinished(this);
}

void Request::fail(const QString& why) {
  if (done_) return;
  done_ = true;
  error_ = why;
  dropTemp();
  if (onFailed) onFailed(this);
}

void Request::dropTemp() { tempFile_.reset(); }  // removes the file

void Request::cancel() {
  if (done_) return;
  // Set before abort(), so that complete() reports a cancel. A request not yet started fails
  // directly.
  cancelled_ = true;
  if (reply_) {
    reply_->abort();  // finishes synchronously, through complete()
    if (!done_) fail("cancelled");
  } else {
    fail("cancelled");
  }
}

// ---------------------------------------------------------------- Queue

Queue::Queue(QObject* parent) : QObject(parent) {}

Queue::~Queue() {
  for (auto& r : running_) r->onFinished = r->onFailed = nullptr;
}

void Queue::add(std::unique_ptr<Request> request) {
  Request* r = request.get();
  // The queue's unique_ptr is the sole owner; a QObject parent would delete the request a second
  // time. The two callbacks set below replace the caller's own.
  r->setParent(nullptr);
  r->onFinished = [this](Request* q) { requestDone(q, true); };
  r->onFailed = [this](Request* q) { requestDone(q, false); };
  pending_.push_back(std::move(request));
  ++total_;
  if (started_) startMore();
}

void Queue::go() {
  // Finished requests are kept until the next go() and then deleted from the event loop, as go()
  // may be called from one of their callbacks.
  for (auto& f : finished_) f.release()->deleteLater();
  finished_.clear();
  if (started_) return;
  started_ = true;
  failedOnce_ = false;
  maxRunningSeen_ = 0;
  if (pending_.empty() && running_.empty()) {
    started_ = false;
    total_ = done_ = 0;
    if (onQueueFinished) onQueueFinished(this);
    return;
  }
  startMore();
}

void Queue::startMore() {
  while (started_ && !failedOnce_ && !pending_.empty() && int(running_.size()) < maxConcurrent_) {
    auto r = std::move(pending_.front());
    pending_.erase(pending_.begin());
    Request* raw = r.get();
    running_.push_back(std::move(r));
    maxRunningSeen_ = std::max(maxRunningSeen_, int(running_.size()));
    raw->start();
  }
}

void Queue::requestDone(Request* r, bool ok) {
  auto it = std::find_if(running_.begin(), running_.end(),
                         [r](const auto& p) { return p.get() == r; });
  if (it == running_.end()) {
    // A pending request cancelled before it ran.
    it = std::find_if(pending_.begin(), pending_.end(),
                      [r](const auto& p) { return p.get() == r; });
    if (it == pending_.end()) return;
    // Moved, not destroyed: the request is still inside its own callback.
    finished_.push_back(std::move(*it));
    pending_.erase(it);
  } else {
    finished_.push_back(std::move(*it));
    running_.erase(it);
  }
  ++done_;
  if (ok) {
    if (onRequestFinished) onRequestFinished(r);
  } else {
    if (onRequestFailed) onRequestFailed(r);
  }
  if (onProgress && total_ > 0) onProgress(double(done_) / double(total_));

  if (!ok && !failedOnce_) {
    failedOnce_ = true;
    // Copied first, because each cancel reenters this method and takes entries out of both lists.
    std::vector<Request*> rest;
    for (auto& p : pending_) rest.push_back(p.get());
    for (auto& p : running_) rest.push_back(p.get());
    for (Request* x : rest) x->cancel();  // each reports back here as a failure
  }
  if (!failedOnce_) startMore();
  // The innermost call that empties the lists clears started_, so the outer calls do not report
  // the end again.
  if (started_ && pending_.empty() && running_.empty()) {
    started_ = false;
    total_ = done_ = 0;
    if (onQueueFinished) onQueueFinished(this);
  }
}

void Queue::cancelAllOperations() {
  std::vector<std::unique_ptr<Request>> all;
  for (auto& p : pending_) all.push_back(std::move(p));
  for (auto& p : running_) all.push_back(std::move(p));
  pending_.clear();
  running_.clear();
  for (auto& p : all) {
    // Cleared before the cancel, so that no request reports back into requestDone().
    p->onFinished = p->onFailed = nullptr;
    p->cancel();
    finished_.push_back(std::move(p));
  }
  started_ = false;
  failedOnce_ = false;
  total_ = done_ = 0;
}

}  // namespace http
