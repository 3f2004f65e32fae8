#pragma once
// The cloud service's account link: OAuth 2 with an authorization code and
// PKCE (no application secret), the authorize page opened in the desktop's
// browser, the redirect coming back through the application's own
// "db-<key>://" scheme. "Linked" means a refresh token is held; it lives in
// the secret store (never in a file or a log). Access tokens are short-lived
// and refreshed when they run out or the service turns one down.
//
// The application object makes one link and hands it to whoever needs it.

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace http {
class Request;
}

namespace cloud {

// Base addresses: settings "cloud_api_url", "cloud_content_url" and
// "cloud_auth_url" (env PELKO_CLOUD_API_URL, ...), without a trailing "/".
QString apiUrl();
QString contentUrl();
QString authorizeUrl();

class Link : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~Link() override = default;
  // Whether the URL was this link's callback and was taken. Linking may
  // finish later; linkChanged tells.
  virtual bool handleOpenURL(const QString& url) = 0;
  virtual bool isLinked() const = 0;
  // Starts linking an account (the browser step); `parent` is the screen
  // that asked.
  virtual void link(QWidget* parent) = 0;
  // Revokes the token and forgets it; takes effect at once.
  virtual void unlink() = 0;
  // A usable access token (refreshed when needed), or none (a link that
  // holds no token has none).
  virtual void accessToken(std::function<void(std::optional<QString>)> done) { done(std::nullopt); }
  // The service turned the last token down: the next one is fetched afresh.
  virtual void accessTokenRejected() {}
  // The deployment's application key, set again at every full launch.
  virtual void setAppKey(const QString&) {}

 signals:
  // Linked or unlinked (also when the stored token was found at start).
  void linkChanged();
};

class OAuthLink : public Link {
  Q_OBJECT
 public:
  explicit OAuthLink(const QString& appKey, QObject* parent = nullptr);
  ~OAuthLink() override;

  // A new application key (the deployment's setting): the token stored for
  // it is looked up again.
  void setAppKey(const QString& appKey) override;
  const QString& appKey() const { return appKey_; }
  // Opens the authorize address; the desktop's browser unless set.
  void setBrowser(std::function<bool(const QUrl&)> open) { browser_ = std::move(open); }
  // "db-<key>://2/token"
  QString redirectUri() const;

  bool handleOpenURL(const QString& url) override;
  bool isLinked() const override { return !refreshToken_.isEmpty(); }
  void link(QWidget* parent) override;
  void unlink() override;
  void accessToken(std::function<void(std::optional<QString>)> done) override;
  void accessTokenRejected() override { access_.clear(); }

  // The authorize address of the linking under way (empty when none).
  QUrl pendingAuthorizeUrl() const { return pendingUrl_; }

  // Where the refresh token is kept in the secret store.
  static QString secretService() { return QStringLiteral("pelko-zezare cloud"); }

 private:
  void loadStoredToken();
  void exchangeCode(const QString& code);
  void refresh();
  void finishRefresh(bool ok, const QString& token);
  // Takes a token reply; false when it holds no access token.
  bool takeTokenReply(http::Request* r, bool expectRefreshToken);

  QString appKey_;
  QString refreshToken_;
  QString access_;
  QDateTime accessExpires_;
  QString verifier_;
  QString state_;
  QUrl pendingUrl_;
  std::function<bool(const QUrl&)> browser_;
  std::vector<std::function<void(std::optional<QString>)>> waiting_;
  bool refreshing_ = false;
  // Bumped whenever the token changes hands, so late replies are dropped.
  int generation_ = 0;
};

// JSON for the "Dropbox-API-Arg" header: compact, in ASCII, every other
// character as a \u escape (surrogate pairs beyond the basic plane).
QByteArray apiArg(const QVariantMap& arg);

}  // namespace cloud
