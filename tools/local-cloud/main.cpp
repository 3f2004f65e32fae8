// A local stand-in of the cloud service for trying the application and for
// the tests: the calls the application makes, over a folder of files.
//
//   local-cloud --data DIR [--port N] [--key APPKEY] [--token-lifetime SECS]
//
// Prints "listening on http://127.0.0.1:PORT" as its first line; that one
// address serves the authorize page, the API and the content calls:
//   GET  /oauth2/authorize      approves at once: 302 to redirect_uri with
//                               code and state (redirect_uri must be the
//                               "db-<client_id>://" scheme)
//   POST /oauth2/token          authorization_code (with the PKCE verifier)
//                               or refresh_token
//   POST /2/auth/token/revoke   ends the grant of the bearer token
//   POST /2/files/list_folder, /2/files/list_folder/continue  (paged)
//   POST /2/files/download, /2/files/upload  (Dropbox-API-Arg, ASCII only;
//                               upload mode "add" with autorename)
// DIR is the application folder.
//
// Test controls under /_control/: fault (match, mode, status, ms, times),
// clear, stats, expire (every access token runs out), pagesize?n=N,
// inject?path=P (an extra file entry in the root listing), received (the
// files uploads stored since the start or the last clear, in the order they
// arrived, as paths below DIR after any rename). Fault modes:
//   refuse     401 invalid_access_token (authorize: redirect with an error)
//   status     an error with the given status
//   stall      waits ms before answering
//   drop       announces the whole length, sends half the body, closes
//   ratelimit  429 too_many_requests with Retry-After: ms/1000 seconds
#include <httplib.h>

#include "LocalPeer.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QUrl>
#include <QUrlQuery>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

namespace {

// A grant is made when a code is exchanged and is found by its refresh token. Revoking only clears
// the live mark; the entry stays.
struct Grant {
  std::string refresh;
  bool live = true;
};

// An access token knows its grant only by the refresh token, so ending the grant ends every access
// token issued under it.
struct Token {
  std::string refresh;  // the grant it belongs to
  // In seconds of the system clock; 0 lies in the past, which is how the expire control runs
  // tokens out.
  long long expires = 0;
};

// Absolute path, set from the arguments before the server starts and only read afterwards, so it
// needs no lock.
QString g_data;
// Empty accepts any client id.
std::string g_key;
// Seconds, four hours by default. With 0 a token has run out as soon as it is issued.
int g_lifetime = 14400;
// Guards the maps, the injected and received lists and the page size, which the server's threads
// share. It is not recursive, so a function that takes it must not be called with it held. The
// fault store has its own lock, which may be taken inside this one but never the other way round.
std::mutex g_mutex;
localpeer::Faults g_peer;
std::map<std::string, std::pair<std::string, std::string>> g_codes;  // code -> challenge, redirect
std::map<std::string, Grant> g_grants;                               // refresh token -> grant
std::map<std::string, Token> g_tokens;                               // access token -> token
std::vector<std::string> g_injected;
std::vector<QString> g_received;
int g_pageSize = 100;
// Lets a stalled answer end early; the wait looks at it every 20 ms.
std::atomic<bool> g_stopping{false};

using localpeer::q;
using localpeer::s;

long long nowSecs() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// URL-safe base64 without padding, so the result can stand in a query as it is: 24 bytes give 32
// characters, 32 bytes give 43.
std::string randomToken(int bytes) {
  QByteArray raw;
  for (int i = 0; i < bytes; ++i) raw += char(QRandomGenerator::global()->bounded(256));
  return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

void sendJson(httplib::Response& res, int status, const QJsonObject& o) {
  res.status = status;
  res.set_content(QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

// For "path/not_found" the summary is "path/not_found/" and the error object carries the same text
// as its .tag.
void sendError(httplib::Response& res, int status, const QString& tag) {
  QJsonObject err{{".tag", tag}};
  sendJson(res, status, {{"error_summary", tag + "/"}, {"error", err}});
}

// The bearer token's state: empty when fine, else the error tag to answer.
QString checkBearer(const httplib::Request& req) {
  const std::string auth = req.get_header_value("Authorization");
  const std::string prefix = "Bearer ";
  // The prefix must stand at the very start, with this spelling and one blank.
  if (auth.rfind(prefix, 0) != 0) return "missing_auth";
  std::lock_guard lock(g_mutex);
  auto it = g_tokens.find(auth.substr(prefix.size()));
  if (it == g_tokens.end()) return "invalid_access_token";
  auto g = g_grants.find(it->second.refresh);
  // Tested before the expiry, so a token of a revoked grant reads as invalid even when it has also
  // run out. The client can then tell a lost login from one that a refresh would mend.
  if (g == g_grants.end() || !g->second.live) return "invalid_access_token";
  // The last second is excluded: a token issued at 100 for 5 seconds is refused from 105 on.
  if (nowSecs() >= it->second.expires) return "expired_access_token";
  return {};
}

// A path from a call, checked to stay inside the data folder; empty when not.
QString localOf(const QString& path) {
  // The root is the empty text; any other path must begin with a slash.
  if (!path.isEmpty() && !path.startsWith('/')) return {};
  const QString rel = path.mid(1);
  for (const QString& part : rel.split('/', Qt::KeepEmptyParts)) {
    // The root splits into one empty part, which the next test would refuse.
    if (rel.isEmpty()) break;
    // An empty part comes from a doubled or trailing slash. Dots are refused only as a whole part,
    // so "a..b" is a valid name.
    if (part.isEmpty() || part == "." || part == ".." || part.contains(QChar(0))) return {};
  }
  return rel.isEmpty() ? g_data : g_data + "/" + rel;
}

// The id is a hash of the path, so it stays the same from one listing to the next but changes when
// the file is renamed. Folders carry no size.
QJsonObject metadata(const QFileInfo& fi) {
  QString rel = QDir(g_data).relativeFilePath(fi.absoluteFilePath());
  const QString display = "/" + rel;
  QJsonObject o{
      {".tag", fi.isDir() ? "folder" : "file"},
      {"name", fi.fileName()},
      {"path_display", display},
      {"path_lower", display.toLower()},
      {"id", "id:" + QString::fromLatin1(
                         QCryptographicHash::hash(display.toUtf8(), QCryptographicHash::Md5).toHex())}};
  if (!fi.isDir()) o.insert("size", double(fi.size()));
  return o;
}

// Entries of a folder listing (with injected ones in the root).
std::vector<QJsonObject> entriesOf(const QString& path) {
  std::vector<QJsonObject> out;
  const QString local = localOf(path);
  QDir dir(local);
  // Sorted by name, because a cursor holds only an offset and the folder is read anew for each
  // page.
  for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    // Such files are only left out of listings; a download that names one still gets it.
    if (fi.fileName().startsWith('.')) continue;
    out.push_back(metadata(fi));
  }
  // Injected entries follow the real ones and have no id or size. Nothing is created on disk, so
  // downloading one fails unless a real file has that path.
  if (path.isEmpty()) {
    std::lock_guard lock(g_mutex);
    for (const std::string& p : g_injected) {
      const QString display = q(p);
      out.push_back({{".tag", "file"},
                     {"name", display.mid(display.lastIndexOf('/') + 1)},
                     {"path_display", display},
                     {"path_lower", display.toLower()}});
    }
  }
  return out;
}

// With five entries and a page size of 2 the offsets are 0, 2 and 4, and has_more is true, true
// and false. No paging state is kept here: the cursor carries the path and the next offset.
void listPage(httplib::Response& res, const QString& path, int offset) {
  const auto all = entriesOf(path);
  int size;
  {
    // Taken only after the entries are collected, since listing the root takes the same lock.
    std::lock_guard lock(g_mutex);
    size = g_pageSize;
  }
  QJsonArray page;
  for (int i = offset; i < int(all.size()) && i < offset + size; ++i) page.append(all[size_t(i)]);
  const int next = offset + int(page.size());
  const bool more = next < int(all.size());
  // The last page gets a cursor too; continuing from it gives an empty page while the folder is
  // unchanged.
  const QString cursor = QString::fromLatin1(QJsonDocument(QJsonObject{{"p", path}, {"o", next}})
                                                 .toJson(QJsonDocument::Compact)
                                                 .toBase64(QByteArray::Base64UrlEncoding));
  sendJson(res, 200, {{"entries", page}, {"cursor", cursor}, {"has_more", more}});
}

// The Dropbox-API-Arg header: JSON in ASCII (the real service refuses
// other bytes in a header).
std::optional<QJsonObject> apiArg(const httplib::Request& req) {
  const std::string raw = req.get_header_value("Dropbox-API-Arg");
  // Unsigned, because where char is signed the comparison with 0x80 would never hold.
  for (unsigned char c : raw)
    if (c >= 0x80) return std::nullopt;
  // A missing header arrives here as an empty text, which is no valid JSON and so is refused as
  // well.
  QJsonParseError e;
  const QJsonDocument d = QJsonDocument::fromJson(QByteArray::fromStdString(raw), &e);
  if (e.error != QJsonParseError::NoError || !d.isObject()) return std::nullopt;
  return d.object();
}

using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

// Wraps a handler with the faults and the token check. The call is counted before either, so
// refused calls show up in the stats too.
httplib::Server::Handler call(const std::string& name, Handler h, bool needsToken = true) {
  return [name, h, needsToken](const httplib::Request& req, httplib::Response& res) {
    // A fault's match is searched in the path, the argument header, the body and the state, so it
    // can aim at one file or one login. Bodies of 4096 bytes or more are left out, which keeps
    // large uploads out of the search. An empty match fits every call.
    const std::string hay = req.path + "?" + req.get_header_value("Dropbox-API-Arg") + "?" +
                            (req.body.size() < 4096 ? req.body : std::string()) + "?" +
                            req.get_param_value("state");
    const auto fault = g_peer.take(name, hay);
    // After the wait the call goes on as usual, and the token is checked only then, so it can run
    // out during the stall.
    if (fault && fault->mode == "stall") localpeer::sleepMs(fault->ms, g_stopping);
    if (fault && fault->mode == "status") return sendError(res, fault->status, "internal_error");
    if (fault && fault->mode == "ratelimit") {
      // Whole seconds, rounded down: 2500 ms gives 2. A fault set without ms gives 600.
      res.set_header("Retry-After", std::to_string(std::max(0, fault->ms / 1000)));
      return sendError(res, 429, "too_many_requests");
    }
    if (fault && fault->mode == "refuse" && needsToken) return sendError(res, 401, "invalid_access_token");
    if (needsToken) {
      const QString bad = checkBearer(req);
      if (!bad.isEmpty()) return sendError(res, 401, bad);
    }
    // A handler without a token check has to refuse by itself; the mark on the response tells it
    // to.
    if (fault && fault->mode == "refuse") res.set_header("X-Refuse", "1");
    h(req, res);
    // Comes after the handler, so the work is done and only the answer breaks: a dropped upload is
    // stored although the client sees a failure.
    if (fault && fault->mode == "drop") localpeer::cutMidBody(res);
  };
}

void authorize(const httplib::Request& req, httplib::Response& res) {
  const QString client = q(req.get_param_value("client_id"));
  const QString redirect = q(req.get_param_value("redirect_uri"));
  const std::string challenge = req.get_param_value("code_challenge");
  const std::string state = req.get_param_value("state");
  // The redirect must use the scheme made from the client's own id, and only the code flow with an
  // S256 challenge is accepted.
  if ((!g_key.empty() && s(client) != g_key) || !redirect.startsWith("db-" + client + "://") ||
      req.get_param_value("response_type") != "code" ||
      req.get_param_value("code_challenge_method") != "S256" || challenge.empty()) {
    res.status = 400;
    res.set_content("bad authorize request", "text/plain");
    return;
  }
  // Joined as text: a URL parser would rewrite the scheme's "host".
  QUrlQuery query;
  if (res.get_header_value("X-Refuse") == "1") {
    // The mark is meant for this function only and must not reach the client.
    res.headers.erase("X-Refuse");
    query.addQueryItem("error", "access_denied");
  } else {
    const std::string code = randomToken(24);
    {
      std::lock_guard lock(g_mutex);
      // Kept for the exchange, which must show the matching verifier and repeat the same redirect.
      g_codes[code] = {challenge, s(redirect)};
    }
    query.addQueryItem("code", q(code));
  }
  // Sent back on approval and refusal alike, so the client can match the answer to its request.
  query.addQueryItem("state", q(state));
  res.status = 302;
  res.set_header("Location", s(redirect + "?" + query.toString(QUrl::FullyEncoded)));
}

// Takes the lock itself, so callers must have released it. The grant must already be stored, or
// the new token would be refused as invalid.
QJsonObject issue(const std::string& refresh, bool withRefresh) {
  const std::string access = randomToken(32);
  std::lock_guard lock(g_mutex);
  g_tokens[access] = {refresh, nowSecs() + g_lifetime};
  // Logins and refreshes are counted apart, so a test can tell which way a token was obtained.
  g_peer.count(withRefresh ? "issued_code" : "issued_refresh");
  QJsonObject o{{"access_token", q(access)},
                {"token_type", "bearer"},
                {"expires_in", g_lifetime},
                {"account_id", "dbid:local"},
                {"uid", "1"}};
  // Only a login hands out the refresh token; after a refresh the client goes on using the one it
  // has.
  if (withRefresh) o.insert("refresh_token", q(refresh));
  return o;
}

void token(const httplib::Request& req, httplib::Response& res) {
  const std::string grant = req.get_param_value("grant_type");
  if (!g_key.empty() && req.get_param_value("client_id") != g_key)
    return sendJson(res, 400, {{"error", "invalid_client"}});
  if (grant == "authorization_code") {
    const std::string code = req.get_param_value("code");
    std::pair<std::string, std::string> want;
    {
      std::lock_guard lock(g_mutex);
      auto it = g_codes.find(code);
      if (it == g_codes.end()) return sendJson(res, 400, {{"error", "invalid_grant"}});
      // Copied out before the erase. The code is used up even if the verifier or redirect then
      // proves wrong, so the client must authorize again.
      want = it->second;
      g_codes.erase(it);  // a code is good once
    }
    const QByteArray verifier = QByteArray::fromStdString(req.get_param_value("code_verifier"));
    // The S256 rule: the challenge is the unpadded URL-safe base64 of the verifier's SHA-256,
    // compared as text.
    const std::string challenge = QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                      .toBase64(QByteArray::Base64UrlEncoding |
                                                QByteArray::OmitTrailingEquals)
                                      .toStdString();
    // PKCE asks for a verifier of at least 43 characters. The redirect must equal the one from the
    // authorize call exactly.
    if (verifier.size() < 43 || challenge != want.first || req.get_param_value("redirect_uri") != want.second)
      return sendJson(res, 400, {{"error", "invalid_grant"}});
    const std::string refresh = randomToken(32);
    {
      std::lock_guard lock(g_mutex);
      g_grants[refresh] = {refresh, true};
    }
    return sendJson(res, 200, issue(refresh, true));
  }
  if (grant == "refresh_token") {
    const std::string refresh = req.get_param_value("refresh_token");
    {
      std::lock_guard lock(g_mutex);
      auto it = g_grants.find(refresh);
      // An unknown and a revoked refresh token get the same answer, which means a new login.
      if (it == g_grants.end() || !it->second.live) return sendJson(res, 400, {{"error", "invalid_grant"}});
    }
    // Access tokens issued earlier stay valid until their own time is up.
    return sendJson(res, 200, issue(refresh, false));
  }
  sendJson(res, 400, {{"error", "unsupported_grant_type"}});
}

void revokeToken(const httplib::Request& req, httplib::Response& res) {
  // Cuts off "Bearer ". The token check has already run for this route, so the header is long
  // enough.
  const std::string access = req.get_header_value("Authorization").substr(7);
  std::lock_guard lock(g_mutex);
  auto it = g_tokens.find(access);
  if (it != g_tokens.end()) {
    // Ends the whole grant: its refresh token and all its access tokens stop working, not just the
    // one sent.
    g_grants[it->second.refresh].live = false;
    g_peer.count("revoked");
  }
  res.set_content("null", "application/json");
}

void listFolder(const httplib::Request& req, httplib::Response& res) {
  const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
  // A body without a path, or one that is no JSON, gives the empty text and so lists the root.
  const QString path = body.value("path").toString();
  if (path == "/") return sendError(res, 400, "path/malformed_path");  // the root is ""
  const QString local = localOf(path);
  if (local.isEmpty() || !QFileInfo(local).isDir()) return sendError(res, 409, "path/not_found");
  listPage(res, path, 0);
}

void listContinue(const httplib::Request& req, httplib::Response& res) {
  const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
  const QByteArray raw = QByteArray::fromBase64(body.value("cursor").toString().toLatin1(),
                                                QByteArray::Base64UrlEncoding);
  const QJsonObject c = QJsonDocument::fromJson(raw).object();
  // A cursor that cannot be decoded ends as an object without a path; "reset" tells the client to
  // list from the start.
  if (!c.contains("p")) return sendError(res, 409, "reset");
  listPage(res, c.value("p").toString(), c.value("o").toInt());
}

void download(const httplib::Request& req, httplib::Response& res) {
  const auto arg = apiArg(req);
  if (!arg) return sendError(res, 400, "bad_argument");
  const QString local = localOf(arg->value("path").toString());
  QFile f(local);
  // The tests run in this order so that a refused path or a folder is never opened.
  if (local.isEmpty() || QFileInfo(local).isDir() || !f.open(QIODevice::ReadOnly))
    return sendError(res, 409, "path/not_found");
  const QByteArray bytes = f.readAll();
  // The metadata travels in this header because the body is the file's bytes alone.
  res.set_header(
      "Dropbox-API-Result",
      s(QString::fromUtf8(QJsonDocument(metadata(QFileInfo(local))).toJson(QJsonDocument::Compact))).c_str());
  res.set_content(bytes.toStdString(), "application/octet-stream");
}

void upload(const httplib::Request& req, httplib::Response& res) {
  const auto arg = apiArg(req);
  if (!arg) return sendError(res, 400, "bad_argument");
  const QString path = arg->value("path").toString();
  const QString local = localOf(path);
  // The empty path is valid as the root folder, so it needs its own test here: an upload must name
  // a file.
  if (local.isEmpty() || path.isEmpty() || path.endsWith('/'))
    return sendError(res, 400, "path/malformed_path");
  // The mode may come as an object with a .tag or as plain text; without one it is "add".
  const QString mode = arg->value("mode").isObject() ? arg->value("mode").toObject().value(".tag").toString()
                                                     : arg->value("mode").toString("add");
  const bool autorename = arg->value("autorename").toBool(false);
  QFileInfo target(local);
  std::lock_guard lock(g_mutex);  // one upload picks a free name at a time
  // Every mode but "overwrite" keeps the existing file: it is a conflict, or a new name when
  // autorename is set.
  if (target.exists() && mode != "overwrite") {
    if (!autorename) return sendError(res, 409, "path/conflict/file");
    // Only the last suffix is split off, so "plan.v2.pdf" becomes "plan.v2 (1).pdf", then "plan.v2
    // (2).pdf" if that is taken.
    const QString base = target.completeBaseName();
    const QString ext = target.suffix().isEmpty() ? QString() : "." + target.suffix();
    for (int n = 1;; ++n) {
      QFileInfo next(target.path() + "/" + base + " (" + QString::number(n) + ")" + ext);
      if (!next.exists()) {
        target = next;
        break;
      }
    }
  }
  // Uploading into a folder that does not exist yet creates it with its parents.
  QDir().mkpath(target.path());
  // Writes to a temporary file and renames it on commit, so a failed upload leaves an existing
  // target as it was.
  QSaveFile out(target.absoluteFilePath());
  if (!out.open(QIODevice::WriteOnly) ||
      out.write(req.body.data(), qint64(req.body.size())) != qint64(req.body.size()) || !out.commit())
    return sendError(res, 500, "io_error");
  // Counted and recorded only after the commit, so the received list holds stored files alone,
  // under their final names.
  g_peer.count("uploaded");
  g_received.push_back(QDir(g_data).relativeFilePath(target.absoluteFilePath()));
  // A fresh QFileInfo, because the earlier one may still hold what it cached before the write.
  sendJson(res, 200, metadata(QFileInfo(target.absoluteFilePath())));
}

void control(httplib::Server& srv) {
  g_peer.serveControl(srv);
  // Leaves the counts, the grants and the tokens alone, so a logged-in client stays logged in.
  srv.Get("/_control/clear", [](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(g_mutex);
    g_peer.clearFaults();
    g_injected.clear();
    g_received.clear();
    g_pageSize = 100;
    res.set_content("ok", "text/plain");
  });
  srv.Get("/_control/expire", [](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(g_mutex);
    // The grants stay live, so the next call answers "expired_access_token" and a refresh still
    // works.
    for (auto& [k, t] : g_tokens) t.expires = 0;
    res.set_content("ok", "text/plain");
  });
  srv.Get("/_control/pagesize", [](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(g_mutex);
    // At least 1: with 0 a page would never move the offset and has_more would stay true for good.
    g_pageSize = std::max(1, std::stoi(req.get_param_value("n")));
    res.set_content("ok", "text/plain");
  });
  srv.Get("/_control/inject", [](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(g_mutex);
    g_injected.push_back(req.get_param_value("path"));
    res.set_content("ok", "text/plain");
  });
  srv.Get("/_control/received", [](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(g_mutex);
    QJsonArray names;
    for (const QString& n : g_received) names.append(n);
    sendJson(res, 200, {{"Received", names}});
  });
  srv.Get("/_control/stats", [](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(g_mutex);
    QJsonObject counts;
    for (const auto& [k, v] : g_peer.counts()) counts.insert(q(k), v);
    // Revoked grants remain in the map, so its size would not do.
    int live = 0;
    for (const auto& [k, g] : g_grants) live += g.live ? 1 : 0;
    sendJson(res, 200, {{"Counts", counts}, {"LiveGrants", live}});
  });
}

int usage() {
  std::fprintf(stderr, "usage: local-cloud --data DIR [--port N] [--key APPKEY] [--token-lifetime SECS]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int port = 0;
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    // Every option takes a value, so a last argument standing alone is an error.
    if (i + 1 >= args.size()) return usage();
    if (a == "--data")
      g_data = QDir(args[++i]).absolutePath();
    else if (a == "--port")
      port = args[++i].toInt();
    else if (a == "--key")
      g_key = s(args[++i]);
    else if (a == "--token-lifetime")
      g_lifetime = args[++i].toInt();
    else
      return usage();
  }
  // The folder must exist already; it is not created.
  if (g_data.isEmpty() || !QFileInfo(g_data).isDir()) return usage();

  httplib::Server srv;
  // A stalled answer holds its thread for the whole wait, so there must be enough threads for
  // other calls to go on. The server takes ownership of the pool.
  srv.new_task_queue = [] { return new httplib::ThreadPool(32); };
  srv.set_payload_max_length(512ull * 1024 * 1024);
  // These two routes are how a client gets its first token, so they cannot ask for one.
  srv.Get("/oauth2/authorize", call("authorize", authorize, false));
  srv.Post("/oauth2/token", call("token", token, false));
  srv.Post("/2/auth/token/revoke", call("revoke", revokeToken));
  srv.Post("/2/files/list_folder", call("list_folder", listFolder));
  srv.Post("/2/files/list_folder/continue", call("list_folder_continue", listContinue));
  srv.Post("/2/files/download", call("download", download));
  srv.Post("/2/files/upload", call("upload", upload));
  // The control routes are not wrapped, so no fault can block them and they do not appear in the
  // counts.
  control(srv);

  // Bound before the address is printed, so a test can connect as soon as it has read the line;
  // port 0 takes any free one.
  const int bound = localpeer::bindLoopback(srv, port, "local-cloud");
  if (bound <= 0) return 1;
  return localpeer::serve(srv, "http://127.0.0.1:" + std::to_string(bound), g_stopping);
}
