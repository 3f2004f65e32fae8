/*
 * Links the application to a cloud account through the OAuth code flow with PKCE and hands out
 * access tokens while the link lasts. link opens the authorize page, handleOpenURL checks the
 * answer that comes back, and exchangeCode trades its code for two tokens, of which only the
 * refresh token goes to the secret store. accessToken serves the held token or queues callers
 * behind a single refresh. A change of key, a code exchange and unlink raise generation_, and a
 * stored token, code reply or refresh reply begun under an older number is dropped.
 */
#include "platform/CloudLink.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QtDebug>

#include "platform/Clock.h"
#include "platform/Config.h"
#include "platform/Http.h"
#include "platform/SecretStore.h"

namespace cloud {
namespace {

// No trailing slash is left, since callers append paths that begin with one.
QString base(const char* key) {
  QString v = config::value(QString::fromLatin1(key)).trimmed();
  while (v.endsWith('/')) v.chop(1);
  return v;
}

// The generator fills 32-bit words, so the byte count must be a multiple of 4 or the tail stays
// uninitialised. Base64 turns 3 bytes into 4 characters: 24 bytes give 32.
QString randomText(int bytes) {
  QByteArray raw(bytes, Qt::Uninitialized);
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), bytes / 4);
  return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A token is used until shortly before the service says it runs out.
constexpr int kExpiryMarginSecs = 60;
constexpr int kSecretTimeoutMs = 3000;

}  // namespace

QString apiUrl() { return base("cloud_api_url"); }
QString contentUrl() { return base("cloud_content_url"); }
QString authorizeUrl() { return base("cloud_auth_url"); }

QByteArray apiArg(const QVariantMap& arg) {
  const QString json = QString::fromUtf8(
      QJsonDocument(QJsonObject::fromVariantMap(arg)).toJson(QJsonDocument::Compact));
  QByteArray out;
  out.reserve(json.size());
  for (QChar c : json) {
    if (c.unicode() < 0x80) {
      out += char(c.unicode());
    } else {
      out += "\\u" + QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
    }
  }
  return out;
}

OAuthLink::OAuthLink(const QString& appKey, QObject* parent) : Link(parent), appKey_(appKey) {
  browser_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  loadStoredToken();
}

OAuthLink::~OAuthLink() = default;

// Tokens belong to one key, so a new key drops them. The old link state is read before the
// clearing, so that listeners still hear of the loss, and the generation is raised before loading,
// so that the new read carries the new number.
void OAuthLink::setAppKey(const QString& appKey) {
  if (appKey == appKey_) return;
  const bool wasLinked = isLinked();
  appKey_ = appKey;
  ++generation_;
  refreshToken_.clear();
  access_.clear();
  pendingUrl_.clear();
  if (wasLinked) emit linkChanged();
  loadStoredToken();
}

// The authorize page and the token request must be given the same address, and handleOpenURL
// matches incoming addresses against it.
QString OAuthLink::redirectUri() const { return "db-" + appKey_ + "://2/token"; }

void OAuthLink::loadStoredToken() {
  const int gen = generation_;
  QPointer<OAuthLink> self(this);
  secrets::readWithin(secretService(), appKey_, kSecretTimeoutMs, [self, gen](std::optional<QString> token) {
    // The answer is ignored if the object is gone, if the key or link has changed since the read
    // began, or if a link already exists that it would overwrite.
    if (!self || gen != self->generation_ || !token || token->isEmpty() || self->isLinked()) return;
    self->refreshToken_ = *token;
    emit self->linkChanged();
  });
}

// Only the SHA-256 hash of the verifier goes to the browser; the verifier itself follows with the
// code in exchangeCode, which proves that both come from the same place. Calling this again
// replaces verifier and state, so an answer to an earlier page no longer matches.
void OAuthLink::link(QWidget*) {
  verifier_ = randomText(48);  // 64 characters of [A-Za-z0-9_-]
  state_ = randomText(24);
  const QByteArray challenge = QCryptographicHash::hash(verifier_.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  QUrl url(authorizeUrl() + "/oauth2/authorize");
  QUrlQuery q;
  q.addQueryItem("client_id", appKey_);
  q.addQueryItem("response_type", "code");
  q.addQueryItem("code_challenge", QString::fromLatin1(challenge));
  q.addQueryItem("code_challenge_method", "S256");
  // "offline" asks for a refresh token, without which takeTokenReply refuses the linking.
  q.addQueryItem("token_access_type", "offline");
  q.addQueryItem("redirect_uri", redirectUri());
  q.addQueryItem("state", state_);
  url.setQuery(q);
  // Set before the browser is tried, so the address is kept even when none opens.
  pendingUrl_ = url;
  if (!browser_ || !browser_(url)) qWarning("cloud link: no browser could open the authorize page");
}

// True means the address was the answer to this link, also when the user declined. False means it
// was not taken, and nothing has changed.
bool OAuthLink::handleOpenURL(const QString& url) {
  const QUrl u(url);
  const QString expected = redirectUri();
  if (!url.startsWith(expected, Qt::CaseInsensitive)) return false;
  const QString rest = url.mid(expected.size());
  // The redirect address must end here or go on with a query or fragment; a longer path such as
  // "/2/tokens" is not ours.
  if (!rest.isEmpty() && !rest.startsWith('?') && !rest.startsWith('#')) return false;
  // The query, or a fragment for services that answer that way.
  QUrlQuery q(u.hasQuery() ? u.query() : u.fragment());
  // Only the answer to the linking this link started is taken: a callback
  // from anywhere else cannot plant an account.
  if (state_.isEmpty() || q.queryItemValue("state") != state_) return false;
  // The state serves once: the same address delivered again finds it empty and is turned down.
  state_.clear();
  pendingUrl_.clear();
  const QString code = q.queryItemValue("code", QUrl::FullyDecoded);
  if (code.isEmpty()) {
    qInfo() << "cloud link: not authorised:" << q.queryItemValue("error");
    verifier_.clear();
    return true;
  }
  exchangeCode(code);
  return true;
}

// Members change only after the needed tokens are found, so a bad reply leaves an existing link as
// it was. A first linking needs both tokens, a refresh only the access token.
bool OAuthLink::takeTokenReply(http::Request* r, bool expectRefreshToken) {
  if (!r->isSuccessStatus()) {
    // The status only: a token reply's body is not for the log.
    qWarning() << "cloud link: token request answered" << r->statusCode();
    return false;
  }
  const QJsonObject o = QJsonDocument::fromJson(r->responseData()).object();
  const QString token = o.value("access_token").toString();
  if (token.isEmpty()) return false;
  if (expectRefreshToken) {
    const QString rt = o.value("refresh_token").toString();
    if (rt.isEmpty()) return false;
    refreshToken_ = rt;
  }
  access_ = token;
  // Lifetimes are in seconds: the fallback of 14400 gives 14340 of use. A lifetime of 60 or less
  // counts as expired at once, yet the callers waiting for that refresh still receive the token.
  const int expiresIn = o.value("expires_in").toInt(14400);
  accessExpires_ = clk::nowUtc().addSecs(qMax(0, expiresIn - kExpiryMarginSecs));
  return true;
}

void OAuthLink::exchangeCode(const QString& code) {
  auto* r = new http::Request(QUrl(apiUrl() + "/oauth2/token"), 0, this);
  r->addField("code", code);
  r->addField("grant_type", "authorization_code");
  r->addField("client_id", appKey_);
  r->addField("code_verifier", verifier_);
  r->addField("redirect_uri", redirectUri());
  // The verifier belongs to one code and is dropped once it is in the request.
  verifier_.clear();
  // Raising the number makes a running read of the stored token or an earlier code exchange drop
  // its result instead of replacing this one.
  const int gen = ++generation_;
  r->onFinished = [this, gen](http::Request* req) {
    req->deleteLater();
    if (gen != generation_) return;
    if (!takeTokenReply(req, true)) return;
    // The link holds whether or not storing works; a failure only means it is not there at the
    // next start.
    secrets::store(secretService(), appKey_, refreshToken_, [](bool ok) {
      if (!ok) qWarning("cloud link: no secret store; the link lasts for this run only");
    });
    emit linkChanged();
  };
  r->onFailed = [](http::Request* req) {
    qWarning() << "cloud link: token request failed:" << req->errorString();
    req->deleteLater();
  };
  r->start();
}

// The callback can run before this returns, when no link exists or a valid token is held, or later
// after a refresh, so callers must cope with both. Callers that arrive during a refresh share its
// result.
void OAuthLink::accessToken(std::function<void(std::optional<QString>)> done) {
  if (!isLinked()) {
    done(std::nullopt);
    return;
  }
  if (!access_.isEmpty() && clk::nowUtc() < accessExpires_) {
    done(access_);
    return;
  }
  waiting_.push_back(std::move(done));
  if (!refreshing_) refresh();
}

void OAuthLink::refresh() {
  refreshing_ = true;
  // With the old token gone, callers that arrive meanwhile join the queue instead of being given
  // it.
  access_.clear();
  auto* r = new http::Request(QUrl(apiUrl() + "/oauth2/token"), 0, this);
  r->addField("grant_type", "refresh_token");
  r->addField("refresh_token", refreshToken_);
  r->addField("client_id", appKey_);
  const int gen = generation_;
  r->onFinished = [this, gen](http::Request* req) {
    req->deleteLater();
    if (gen != generation_) return;
    const bool ok = takeTokenReply(req, false);
    // A refresh token the service no longer knows means the account was
    // unlinked elsewhere.
    if (!ok && (req->statusCode() == 400 || req->statusCode() == 401)) {
      // Only 400 and 401 end the link. Another status, such as 500, fails those waiting but keeps
      // the refresh token for a later try.
      refreshToken_.clear();
      secrets::remove(secretService(), appKey_);
      finishRefresh(false, {});
      emit linkChanged();
      return;
    }
    finishRefresh(ok, access_);
  };
  r->onFailed = [this, gen](http::Request* req) {
    req->deleteLater();
    if (gen != generation_) return;
    qWarning() << "cloud link: token refresh failed:" << req->errorString();
    finishRefresh(false, {});
  };
  r->start();
}

// The flag is reset and the queue moved out before any callback runs, because a callback may ask
// for a token again, which can add to the queue and start a new refresh.
void OAuthLink::finishRefresh(bool ok, const QString& token) {
  refreshing_ = false;
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& w : waiting) w(ok ? std::optional<QString>(token) : std::nullopt);
}

void OAuthLink::unlink() {
  // Both tokens are copied before the members are cleared, since the revocation below still needs
  // one. The local link ends at once, whatever the service answers later.
  const QString refresh = refreshToken_;
  const QString access = access_;
  ++generation_;
  refreshToken_.clear();
  access_.clear();
  state_.clear();
  verifier_.clear();
  pendingUrl_.clear();
  // Callers still waiting for a refresh are answered with no token, as its reply will now be
  // dropped.
  finishRefresh(false, {});
  secrets::remove(secretService(), appKey_);
  if (!refresh.isEmpty()) {
    // Revoking needs an access token: the one held, or a fresh one from the
    // refresh token (revoking either ends the whole grant).
    auto revoke = [this](const QString& token) {
      auto* r = new http::Request(QUrl(apiUrl() + "/2/auth/token/revoke"), 0, this);
      r->setHeader("Authorization", "Bearer " + token.toUtf8());
      // The revoke call takes no arguments, which the service expects as a JSON null.
      r->setBody("null", "application/json");
      r->onFinished = [](http::Request* req) {
        if (!req->isSuccessStatus()) qWarning() << "cloud link: revoke answered" << req->statusCode();
        req->deleteLater();
      };
      r->onFailed = [](http::Request* req) {
        qWarning() << "cloud link: revoke failed:" << req->errorString();
        req->deleteLater();
      };
      r->start();
    };
    if (!access.isEmpty()) {
      revoke(access);
    } else {
      auto* r = new http::Request(QUrl(apiUrl() + "/oauth2/token"), 0, this);
      r->addField("grant_type", "refresh_token");
      r->addField("refresh_token", refresh);
      r->addField("client_id", appKey_);
      r->onFinished = [revoke](http::Request* req) {
        req->deleteLater();
        const QString t =
            QJsonDocument::fromJson(req->responseData()).object().value("access_token").toString();
        // Without a fresh token no revocation is sent; the local link is gone all the same.
        if (req->isSuccessStatus() && !t.isEmpty()) revoke(t);
      };
      r->onFailed = [](http::Request* req) { req->deleteLater(); };
      r->start();
    }
  }
  // Sent even when nothing was linked, so listeners should read the state and not assume a change.
  emit linkChanged();
}

}  // namespace cloud
