#pragma once
// HTTP client over QNetworkAccessManager. Every callback runs on the main
// thread. A request collects its own reply body; the HTTP status is exposed
// so that callers can judge a reply (an error page still "finishes").
// Certificate checks stay on for https addresses.

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

class QTemporaryFile;
class QNetworkAccessManager;

namespace http {

// No traffic for this long fails a request. 120 s unless a test sets less.
int defaultTimeoutMs();
void setDefaultTimeoutMs(int ms);

QNetworkAccessManager& manager();

// A url-encoded form body: each name and value percent-encoded as one
// component (everything but unreserved characters), joined by "&".
QByteArray formEncode(const QList<QPair<QString, QString>>& fields);

class Request : public QObject {
  Q_OBJECT
 public:
  enum class Method { Get, Post };

  explicit Request(const QUrl& url, int tag = 0, QObject* parent = nullptr);
  ~Request() override;

  int tag() const { return tag_; }
  const QUrl& url() const { return url_; }

  // Method as asked for; a GET that carries fields is sent as a POST.
  void setMethod(Method m) { method_ = m; }
  Method method() const { return method_; }
  void addField(const QString& name, const QString& value) { fields_.append({name, value}); }
  const QList<QPair<QString, QString>>& fields() const { return fields_; }
  // A file makes the body multipart, the file being the part "file" under
  // its own name.
  void setFile(const QString& path) { filePath_ = path; }
  // A raw body in place of fields: bytes, or a file's content (streamed),
  // with its content type. The request goes out as a POST.
  void setBody(const QByteArray& bytes, const QByteArray& contentType) {
    rawBody_ = bytes;
    rawType_ = contentType;
    hasRawBody_ = true;
  }
  void setBodyFile(const QString& path, const QByteArray& contentType) {
    rawBodyFile_ = path;
    rawType_ = contentType;
    hasRawBody_ = true;
  }
  // An extra request header (a later one of the same name replaces it).
  void setHeader(const QByteArray& name, const QByteArray& value) { headersOut_.append({name, value}); }
  // The body goes to a temporary file beside this path and is moved over it
  // in one step only when the transfer is complete, its status a success
  // and `isValid` (when given) accepts the temporary file; otherwise the old
  // file stays as it was.
  void setDestinationFile(const QString& path, std::function<bool(const QString& tempPath)> isValid = {}) {
    destination_ = path;
    isValidDestination_ = std::move(isValid);
  }
  const QString& destinationFile() const { return destination_; }
  void setTimeoutMs(int ms) { timeoutMs_ = ms; }

  // Callbacks (main thread). `failed` covers no connection, time-out,
  // cancel, bad address, TLS errors, local file errors.
  std::function<void(Request*)> onFinished;
  std::function<void(Request*)> onFailed;
  std::function<void(Request*, const QByteArray&)> onData;
  std::function<void(Request*)> onHeaders;

  void start();
  void cancel();

  bool isRunning() const { return reply_ != nullptr; }
  bool isDone() const { return done_; }
  bool wasCancelled() const { return cancelled_; }
  // The method on the wire ("GET"/"POST").
  QByteArray sentMethod() const;
  int statusCode() const { return status_; }
  // 200-299.
  bool isSuccessStatus() const { return status_ >= 200 && status_ < 300; }
  const QByteArray& responseData() const { return body_; }
  QByteArray responseHeader(const QByteArray& name) const;
  bool hasResponseHeaders() const { return !headers_.isEmpty(); }
  QString errorString() const { return error_; }
  // Whether the destination file was replaced by this request.
  bool wroteDestination() const { return wroteDestination_; }
  // Whether the body was kept from the destination because its status was
  // no success or the check refused it (the request still finished).
  bool refusedDestination() const { return refusedDestination_; }

 private:
  void readChunk();
  void complete();
  void fail(const QString& why);
  void dropTemp();

  QUrl url_;
  int tag_;
  Method method_ = Method::Get;
  QList<QPair<QString, QString>> fields_;
  QString filePath_;
  QByteArray rawBody_;
  QString rawBodyFile_;
  QByteArray rawType_;
  bool hasRawBody_ = false;
  QList<QPair<QByteArray, QByteArray>> headersOut_;
  QString destination_;
  std::function<bool(const QString&)> isValidDestination_;
  int timeoutMs_;
  QPointer<QNetworkReply> reply_;
  std::unique_ptr<QTemporaryFile> tempFile_;
  bool writeFailed_ = false;
  QByteArray body_;
  QList<QPair<QByteArray, QByteArray>> headers_;
  int status_ = 0;
  qint64 received_ = 0;
  QString error_;
  bool done_ = false;
  bool cancelled_ = false;
  bool headersSeen_ = false;
  bool wroteDestination_ = false;
  bool refusedDestination_ = false;
};

// Runs queued requests at most `maxConcurrent` at a time. At the first
// failure the rest are cancelled (each reports a failure); `onQueueFinished`
// runs once when nothing is left, after a failure as well. Progress advances
// per finished request.
class Queue : public QObject {
  Q_OBJECT
 public:
  explicit Queue(QObject* parent = nullptr);
  ~Queue() override;

  void setName(const QString& name) { name_ = name; }
  const QString& name() const { return name_; }
  void setMaxConcurrent(int n) { maxConcurrent_ = n < 1 ? 1 : n; }

  // The queue owns what is added.
  void add(std::unique_ptr<Request> request);
  int count() const { return int(pending_.size() + running_.size()); }
  void go();
  // Cancels everything without reporting the queue finished; the queue can
  // be refilled afterwards.
  void cancelAllOperations();

  // Highest number of requests that ran at once since the last go().
  int maxRunningSeen() const { return maxRunningSeen_; }

  std::function<void(Request*)> onRequestFinished;
  std::function<void(Request*)> onRequestFailed;
  std::function<void(Queue*)> onQueueFinished;
  std::function<void(double)> onProgress;

 private:
  void startMore();
  void requestDone(Request* r, bool ok);

  QString name_;
  int maxConcurrent_ = 4;
  std::vector<std::unique_ptr<Request>> pending_;
  std::vector<std::unique_ptr<Request>> running_;
  std::vector<std::unique_ptr<Request>> finished_;
  int total_ = 0;
  int done_ = 0;
  bool started_ = false;
  bool failedOnce_ = false;
  bool cancelling_ = false;
  int maxRunningSeen_ = 0;
};

}  // namespace http
