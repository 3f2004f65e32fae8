#pragma once
// The cloud service's file calls (HTTP API v2) over our HTTP layer: a whole
// folder listing (following the cursor while there is more), a download
// into a local file, an upload that never replaces a file (mode "add",
// "autorename": a name taken gets a changed one). Each call takes its access
// token from the link, refreshes it once when the service says it ran out,
// and waits and retries when the service asks to slow down. Callbacks run on
// the main thread, once.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace http {
class Request;
}

namespace cloud {

class Link;

struct Entry {
  QString name;
  // The path as the service shows it, beginning with "/".
  QString path;
  bool isFolder = false;
};

// Why a call failed, for the debug log and the listing alert: never holds a
// token.
struct Failure {
  int status = 0;  // 0: no answer (no connection, time-out, cut)
  QString summary;
};

class Client : public QObject {
  Q_OBJECT
 public:
  explicit Client(Link& link, QObject* parent = nullptr);

  using ListDone = std::function<void(std::optional<std::vector<Entry>>, const Failure&)>;
  using DownloadDone = std::function<void(bool ok, const Failure&)>;
  using UploadDone = std::function<void(std::optional<Entry>, const Failure&)>;

  // "/" or "" is the application folder's root.
  void listFolder(const QString& path, ListDone done);
  // The file lands beside localPath and takes its name only when complete.
  void download(const QString& path, const QString& localPath, DownloadDone done);
  // cloudPath names the file ("/folder/name.pdf").
  void upload(const QString& localPath, const QString& cloudPath, UploadDone done);

  // Answers "slow down" (429, or 503 with Retry-After) are waited out this
  // many times per call before they count as failures.
  void setMaxRetries(int n) { maxRetries_ = n; }
  // Longest wait for one Retry-After (longer asks are cut to this).
  void setMaxRetryWaitMs(int ms) { maxRetryWaitMs_ = ms; }

 private:
  struct Call;
  void send(std::shared_ptr<Call> call);
  void sendWithToken(std::shared_ptr<Call> call, const QString& token);
  void answered(std::shared_ptr<Call> call, http::Request* r);
  void listPage(std::shared_ptr<std::vector<Entry>> got, const QString& cursor, const QString& path,
                ListDone done);

  Link& link_;
  int maxRetries_ = 3;
  int maxRetryWaitMs_ = 30000;
};

}  // namespace cloud
