// A local company server for trying the application and for the tests.
//
//   local-server --data DIR [--port N] [--users FILE] [--tls CERT KEY]
//
// Prints "listening on http://127.0.0.1:PORT/scripts/" as its first line.
// DIR/<CompanyID>/ holds a company's drawings (any folders below it, except
// "uploads" and "symbols"); DIR/<CompanyID>/symbols/<Group>/<Name>.png are
// its catalogue symbols; uploads land in DIR/<CompanyID>/uploads/<path>/.
// The users file (default DIR/users.txt) has one user per line:
//   user <TAB> password <TAB> UserID <TAB> CompanyID <TAB> application
// (fields split on tabs, or on blanks when a line has no tab; "#" starts a
// comment line).
//
// Pages (/pages/help.html, /pages/startstop.html, /forms/symbol.html,
// /api/pelko/index.php) list the query they received; the start/stop page
// links "exporttopelkoserver://" and "SAVE://".
//
// Test controls under /_control/: fault (match, mode, status, ms, times),
// clear, stats, last?script=NAME. Fault modes:
//   refuse      the script refuses the user (as for wrong credentials)
//   status      an HTML error page with the given status
//   html        an HTML error page with status 200
//   notplist    a plain text with status 200: no property list, PDF or image
//   stall       waits ms before answering
//   drop        announces the whole length, sends half the body, closes
//   chunkedcut  sends half the body in chunks, closes before the last chunk
//   cutnolength sends half the body without a length, then closes: as far
//               as HTTP can tell, a complete reply
#include <httplib.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include "LocalPeer.h"
#include "platform/Files.h"
#include "platform/Plist.h"

namespace {

// Columns of one users-file line, in the order readUsers fills them by position, so reordering the
// fields changes what each column means.
struct User {
  QString name, password, userId, companyId, application;
};

// What /_control/last reports about a request. The fields are a vector, not a map, so that
// repeated names and the order sent survive; of an uploaded file the name and size are kept, not
// the bytes.
struct Last {
  std::string method;
  std::vector<std::pair<std::string, std::string>> fields;
  std::string fileName;
  size_t fileSize = 0;
};

QString g_data;
// Filled by main before the server starts and not changed afterwards, so handlers read it without
// a lock and may hold pointers into it.
std::vector<User> g_users;
// Known once the port is bound. main sets it before serving, because login builds the addresses in
// its reply from it.
std::string g_base;  // http://127.0.0.1:PORT
// Guards g_last and g_received, which handlers on different pool threads write.
std::mutex g_mutex;
localpeer::Faults g_peer;
std::map<std::string, Last> g_last;
// Files stored by the upload script, in the order they arrived (path/name).
std::vector<std::string> g_received;
// Requests now inside the script wrapper, stalled ones included; g_maxInFlight is the highest
// value it has reached since the last clear.
std::atomic<int> g_inFlight{0};
std::atomic<int> g_maxInFlight{0};
// Handed both to localpeer::serve and to the sleep of a stalled request.
std::atomic<bool> g_stopping{false};

using localpeer::q;
using localpeer::s;

// Fails only when the file cannot be opened. Lines with too few columns are skipped silently, and
// a file with no usable line still counts as read.
bool readUsers(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& raw : f.readAll().split('\n')) {
    QString line = QString::fromUtf8(raw);
    // Strips the carriage return of a CRLF file, which would otherwise end up in the last column.
    if (line.endsWith('\r')) line.chop(1);
    if (line.trimmed().isEmpty() || line.trimmed().startsWith('#')) continue;
    // With a tab in the line, empty columns are kept, so two tabs in a row after the name give an
    // empty password. Without one, runs of blanks count as one separator and no value can contain
    // a blank.
    QStringList p = line.contains('\t') ? line.split('\t')
                                        : line.split(' ', Qt::SkipEmptyParts);
    if (p.size() < 5) continue;
    g_users.push_back({p[0], p[1], p[2], p[3], p[4]});
  }
  return true;
}

// Compares exactly, including case, and returns the first match. The pointer goes into g_users and
// stays valid because that vector no longer grows once requests are served.
const User* findUser(const QString& name, const QString& password) {
  for (const User& u : g_users)
    if (u.name == name && u.password == password) return &u;
  return nullptr;
}

// For savedData, whose request is matched by its two IDs instead of a name and password.
const User* findUserById(const QString& userId, const QString& companyId) {
  for (const User& u : g_users)
    if (u.userId == userId && u.companyId == companyId) return &u;
  return nullptr;
}

// A form field, from a url-encoded body, the query, or a multipart part.
std::string field(const httplib::Request& req, const char* name) {
  // httplib puts the query and a url-encoded body in params and multipart parts in files, so a
  // query parameter hides a part of the same name. A missing field comes back empty, just like one
  // sent empty.
  if (req.has_param(name)) return req.get_param_value(name);
  if (req.has_file(name)) return req.get_file_value(name).content;
  return {};
}

// An empty result means the ID was not accepted as a folder name; code that appends to the result
// has to test for that first.
QString companyFolder(const QString& companyId) {
  if (!files::isSafeName(companyId)) return {};
  return g_data + "/" + companyId;
}

// When the value cannot be written as a property list, the reply is a bare status 500 without a
// body.
void sendPlist(httplib::Response& res, const QVariant& v) {
  auto xml = plist::toXml(v);
  if (!xml) {
    res.status = 500;
    return;
  }
  res.set_content(xml->toStdString(), "application/x-plist");
}

// The text goes into the page unescaped, which lets the html fault pass its own tags; callers give
// it fixed strings.
void sendText(httplib::Response& res, int status, const std::string& text) {
  res.status = status;
  res.set_content("<html><body>" + text + "</body></html>", "text/html");
}

// The text carries no zone, so it shows whatever zone the argument is in: local time for the
// catalogue, Stockholm time for the photo list.
QString dateText(const QDateTime& t) { return t.toString("yyyy-MM-dd HH:mm:ss"); }

std::optional<localpeer::Fault> takeFault(const std::string& script, const httplib::Request& req) {
  // Builds the text a fault's match is tried on, such as
  // "/scripts/HTTPGET_Photo.php?path=a&username=b&". Values are already decoded, and params is a
  // map sorted by name, so the order sent is not kept. For an uploaded file its name is added
  // instead of its content.
  std::string hay = req.path + "?";
  for (const auto& [k, v] : req.params) hay += k + "=" + v + "&";
  for (const auto& [k, f] : req.files)
    if (f.filename.empty()) hay += k + "=" + f.content + "&";
    else hay += k + "=" + f.filename + "&";
  return g_peer.take(script, hay);
}

std::string percentDecode(const std::string& in) {
  // Plus signs must become blanks before the percent codes are decoded: "a%2Bb+c" gives "a+b c",
  // while the other order would turn the encoded plus into a blank too.
  return QByteArray::fromPercentEncoding(QByteArray::fromStdString(in).replace('+', ' '))
      .toStdString();
}

// Name-value pairs in the order they were sent.
void pairsInOrder(const std::string& text, std::vector<std::pair<std::string, std::string>>& out) {
  size_t at = 0;
  // After the last pair, at becomes size + 1, which ends the loop. For "a=1&b" (size 5) it goes 0,
  // 4, 6. A trailing "&" leaves at equal to size, where substr is still valid and yields an empty
  // pair that is skipped.
  while (at <= text.size()) {
    size_t end = text.find('&', at);
    if (end == std::string::npos) end = text.size();
    const std::string pair = text.substr(at, end - at);
    if (!pair.empty()) {
      // Only the first "=" separates, so "k=a=b" gives "k" and "a=b". Without any "=", the whole
      // text is the name and the value is empty.
      const size_t eq = pair.find('=');
      out.push_back({percentDecode(pair.substr(0, eq)),
                     eq == std::string::npos ? std::string() : percentDecode(pair.substr(eq + 1))});
    }
    at = end + 1;
  }
}

// Parses the raw target and body again instead of using req.params, which has lost the order sent.
// Query fields come first, then the body's. A later request to the same script replaces the
// record.
void remember(const std::string& script, const httplib::Request& req) {
  Last l;
  l.method = req.method;
  const size_t qm = req.target.find('?');
  if (qm != std::string::npos) pairsInOrder(req.target.substr(qm + 1), l.fields);
  // A prefix test, so a content type followed by "; charset=UTF-8" also matches.
  if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0)
    pairsInOrder(req.body, l.fields);
  for (const auto& [k, f] : req.files) {
    if (f.filename.empty()) {
      l.fields.push_back({k, f.content});
    } else {
      // With several file parts, the one visited last is the one reported.
      l.fileName = f.filename;
      l.fileSize = f.content.size();
    }
  }
  // Locked only now, so that parsing a large request does not hold up other threads.
  std::lock_guard lock(g_mutex);
  g_last[script] = std::move(l);
}

using Handler = std::function<void(const httplib::Request&, httplib::Response&, bool refuse)>;

// Wraps a script with the fault knobs, the statistics and the record of the
// last request.
httplib::Server::Handler script(const std::string& name, Handler h) {
  return [name, h](const httplib::Request& req, httplib::Response& res) {
    // Recorded before any fault is applied, so /_control/last also shows requests that were then
    // refused, stalled or answered with an error.
    remember(name, req);
    const int now = ++g_inFlight;
    int seen = g_maxInFlight.load();
    // Raises the maximum without a lock. A failed exchange reloads seen, so the loop ends when
    // this thread has stored its value or another has stored one at least as high: with now 3 and
    // seen reloaded as 4, nothing is written.
    while (now > seen && !g_maxInFlight.compare_exchange_weak(seen, now)) {
    }
    // A destructor does the decrement so that the count also drops on the early returns below and
    // if the handler throws.
    struct Leave {
      ~Leave() { --g_inFlight; }
    } leave;
    const auto fault = takeFault(name, req);
    // A stall only delays: none of the later modes match, so the handler then answers normally.
    if (fault && fault->mode == "stall") localpeer::sleepMs(fault->ms, g_stopping);
    if (fault && fault->mode == "notplist") {
      res.set_content("Not a property list, nor a drawing or a picture.\n", "text/plain");
      return;
    }
    if (fault && fault->mode == "html") return sendText(res, 200, "<h1>Internal error</h1>Please try again later.");
    if (fault && fault->mode == "status") return sendText(res, fault->status, "Server error");
    // The handler also runs for the modes that cut the reply, so an upload is stored even though
    // the client never sees a whole answer. The cut comes afterwards because it works on the
    // finished body.
    h(req, res, fault && fault->mode == "refuse");
    if (fault && (fault->mode == "drop" || fault->mode == "chunkedcut" || fault->mode == "cutnolength"))
      localpeer::cutMidBody(res, fault->mode);
  };
}

// Builds group name -> "0", "1", ... -> symbol. Numbers restart in each group, and a group folder
// without PNG files still appears, with an empty map.
QVariantMap symbolCatalogue(const User& u) {
  QVariantMap groups;
  const QString root = companyFolder(u.companyId) + "/symbols";
  for (const QString& group : files::list(root)) {
    if (!files::isDir(root + "/" + group)) continue;
    QVariantMap symbols;
    int n = 0;
    for (const QString& file : files::list(root + "/" + group)) {
      if (!file.endsWith(".png", Qt::CaseInsensitive)) continue;
      const QString name = file.chopped(4);
      // "Fire.png" in the group "Doors" becomes "Doors-Fire". The ID is percent-encoded in the
      // form address because names may hold blanks or "&".
      const QString id = group + "-" + name;
      QVariantMap sym;
      sym["SymbolID"] = id;
      sym["SymbolName"] = name;
      // The address leaves out the "symbols" folder; icon puts it back when it looks for the file.
      sym["FormIcon"] = q(g_base) + "/icons/" + u.companyId + "/" + group + "/" + file;
      sym["FormURL"] = q(g_base) +
                       "/forms/symbol.html?form=" + QString::fromLatin1(QUrl::toPercentEncoding(id));
      symbols[QString::number(n++)] = sym;
    }
    groups[group] = symbols;
  }
  return groups;
}

void login(const httplib::Request& req, httplib::Response& res, bool refuse) {
  // A refuse fault takes the same path as wrong credentials: a normal property list with LoggedIn
  // false and empty strings, not the 403 that the other scripts send.
  const User* u = refuse ? nullptr : findUser(q(field(req, "username")), q(field(req, "password")));
  QVariantMap info;
  info["LoggedIn"] = u != nullptr;
  info["Application"] = u ? u->application : QString();
  info["UserID"] = u ? u->userId : QString();
  info["CompanyID"] = u ? u->companyId : QString();
  if (u) {
    info["StartStopTitle"] = QString("Start/Stop");
    info["StartStopURL"] = q(g_base) + "/pages/startstop.html";
    info["HelpFileURL"] = q(g_base) + "/pages/help.html";
    for (const char* k : {"ShowRemoveAll", "ShowExportMeny", "ShowSaveButton", "ShowStartStop"})
      info[k] = true;
    QVariantMap commands;
    for (const char* k : {"IsCommandDrawShapeAllowed", "IsCommandMarkShapeAllowed",
                          "IsCommandDrawAreaAllowed", "IsCommandDrawTextAllowed",
                          "IsCommandDrawRulerAllowed", "IsCommandCameraPlacementAllowed",
                          "IsCommandDrawLineAllowed"})
      commands[k] = true;
    info["AvailibleCommands"] = commands;
    info["PelkoSymbols"] = symbolCatalogue(*u);
  }
  sendPlist(res, QVariantMap{{"LoginInfo", info}});
}

// Looks at the first folder only: "uploads/a.pdf" is reserved, "site/uploads/a.pdf" is not.
bool reservedTop(const QString& rel) {
  const QString top = rel.section('/', 0, 0);
  return top == "uploads" || top == "symbols" || top == "barcodes";
}

void catalogue(const httplib::Request& req, httplib::Response& res, bool refuse) {
  const User* u = refuse ? nullptr : findUser(q(field(req, "username")), q(field(req, "password")));
  if (!u) return sendText(res, 403, "Unknown user");
  const QString root = companyFolder(u->companyId);
  QVariantMap items;
  int n = 0;
  QDirIterator it(root, {"*.pdf", "*.PDF"}, QDir::Files, QDirIterator::Subdirectories);
  QStringList found;
  while (it.hasNext()) found << it.next();
  // The iterator promises no order; sorting keeps the item numbers the same from call to call
  // while the files do not change.
  found.sort();
  for (const QString& path : found) {
    const QString rel = QDir(root).relativeFilePath(path);
    if (reservedTop(rel)) continue;
    QVariantMap item;
    item["FilePath"] = rel;
    item["Date"] = dateText(QFileInfo(path).lastModified());
    items[QString::number(n++)] = item;
  }
  sendPlist(res, QVariantMap{{"Items", items}});
  // Has to follow sendPlist, because the file name contains the size of the finished body: 812
  // bytes give ProjectPdfs_812.plist.
  res.set_header("Content-Disposition",
                 "attachment; filename=\"ProjectPdfs_" + std::to_string(res.body.size()) +
                     ".plist\"");
}

void singleFile(const httplib::Request& req, httplib::Response& res, bool refuse) {
  const User* u = refuse ? nullptr : findUser(q(field(req, "username")), q(field(req, "password")));
  if (!u) return sendText(res, 403, "Unknown user");
  const QString rel = q(field(req, "path"));
  const QString path = files::joinInside(companyFolder(u->companyId), rel);
  // A path that joinInside turns down, a reserved folder and a missing file all give the same 404.
  if (path.isEmpty() || reservedTop(rel) || !QFileInfo(path).isFile())
    return sendText(res, 404, "No such file");
  auto bytes = files::readAll(path);
  // The file can still disappear or prove unreadable after the test above.
  if (!bytes) return sendText(res, 404, "No such file");
  res.set_content(bytes->toStdString(), "application/pdf");
}

void signUp(const httplib::Request& req, httplib::Response& res, bool refuse) {
  if (refuse) return sendText(res, 403, "Refused");
  // Kept for the operator; the password is not written down.
  QFile f(g_data + "/registrations.txt");
  // Append mode creates the file at the first sign-up. Signing up does not add to g_users, so
  // login still needs a line in the users file and a restart.
  if (f.open(QIODevice::Append)) {
    const QString line = q(field(req, "company")) + "\t" + q(field(req, "name")) + "\t" +
                         q(field(req, "emailid")) + "\t" + q(field(req, "app")) + "\n";
    f.write(line.toUtf8());
  }
  sendText(res, 200, "Thank you");
}

// Passes an empty company folder on as empty; appending regardless would give "/uploads" at the
// root of the file system.
QString uploadsFolder(const QString& companyId) {
  const QString c = companyFolder(companyId);
  return c.isEmpty() ? QString() : c + "/uploads";
}

void savedData(const httplib::Request& req, httplib::Response& res, bool refuse) {
  const QString userId = q(field(req, "userid")), companyId = q(field(req, "companyid"));
  if (refuse || !findUserById(userId, companyId)) return sendText(res, 403, "Unknown user");
  // The path includes the file name: what receiveFile stored with path "site/a" and name
  // "data.plist" is fetched as "site/a/data.plist".
  const QString path = files::joinInside(uploadsFolder(companyId), q(field(req, "path")));
  auto bytes = path.isEmpty() ? std::nullopt : files::readAll(path);
  if (!bytes) return sendText(res, 404, "No saved data");
  res.set_content(bytes->toStdString(), "application/x-plist");
}

void receiveFile(const httplib::Request& req, httplib::Response& res, bool refuse) {
  const QString userId = q(field(req, "userid")), companyId = q(field(req, "companyid"));
  // The single-file upload sends no company; take the user's own.
  const User* u = nullptr;
  // There is no break, so the last matching line wins. That matters when no company is sent and
  // the same user ID occurs under two companies.
  for (const User& x : g_users)
    if (x.userId == userId && (companyId.isEmpty() || x.companyId == companyId)) u = &x;
  if (refuse || !u) return sendText(res, 403, "Unknown user");
  if (!req.has_file("file")) return sendText(res, 400, "No file");
  const auto& file = req.get_file_value("file");
  const QString name = q(file.filename);
  const QString rel = q(field(req, "path"));
  const QString folder = rel.isEmpty() ? uploadsFolder(u->companyId)
                                       : files::joinInside(uploadsFolder(u->companyId), rel);
  // joinInside has dealt with the folder only; the file name comes from the client separately and
  // needs its own check before it is appended.
  if (folder.isEmpty() || !files::isSafeName(name)) return sendText(res, 400, "Bad path");
  files::makePath(folder);
  if (!files::writeAtomic(folder + "/" + name, QByteArray::fromStdString(file.content)))
    return sendText(res, 500, "Cannot store");
  {
    // Reached only after the file is written, so /_control/received lists no failed upload.
    // Storing the same file again adds a second entry.
    std::lock_guard lock(g_mutex);
    g_received.push_back((rel.isEmpty() ? name : rel + "/" + name).toStdString());
  }
  sendText(res, 200, "Stored");
}

void availablePhotos(const httplib::Request& req, httplib::Response& res, bool refuse) {
  const User* u = refuse ? nullptr : findUser(q(field(req, "username")), q(field(req, "password")));
  if (!u) return sendText(res, 403, "Unknown user");
  const QString folder = files::joinInside(uploadsFolder(u->companyId), q(field(req, "path")));
  QVariantMap photos;
  int n = 0;
  const QTimeZone zone("Europe/Stockholm");
  // A path that is not accepted gives an empty Photos map instead of an error.
  for (const QString& name : folder.isEmpty() ? QStringList() : files::list(folder)) {
    if (!name.endsWith(".jpg", Qt::CaseInsensitive) && !name.endsWith(".jpeg", Qt::CaseInsensitive))
      continue;
    // The conversion decides which hour is written: a photo stored at 12:00 UTC is listed as 13:00
    // in January and 14:00 in July.
    const QDateTime t = QFileInfo(folder + "/" + name).lastModified().toTimeZone(zone);
    photos[QString::number(n++)] = QVariantMap{{"Name", name}, {"Date", dateText(t)}};
  }
  sendPlist(res, QVariantMap{{"Photos", photos}});
}

// The application writes these letters as tokens in photo addresses.
QString untoken(QString t) {
  // The underscores belong to the tokens, so "_AAA_" is not found inside "_AAAA_" and the order of
  // these lines does not matter. The matching is case-sensitive, which keeps capitals and small
  // letters apart: "H_ooo_g" becomes "Hög".
  t.replace("_AAAA_", QString(QChar(0xC4)));
  t.replace("_AAA_", QString(QChar(0xC5)));
  t.replace("_OOO_", QString(QChar(0xD6)));
  t.replace("_aaaa_", QString(QChar(0xE4)));
  t.replace("_aaa_", QString(QChar(0xE5)));
  t.replace("_ooo_", QString(QChar(0xF6)));
  return t;
}

void photo(const httplib::Request& req, httplib::Response& res, bool refuse) {
  // Name and password travel in the photo address as well, so their tokens are undone before the
  // comparison. Text without tokens passes unchanged.
  const User* u = refuse ? nullptr
                         : findUser(untoken(q(field(req, "username"))),
                                    untoken(q(field(req, "password"))));
  if (!u) return sendText(res, 403, "Unknown user");
  const QString path = files::joinInside(uploadsFolder(u->companyId), untoken(q(field(req, "path"))));
  auto bytes = path.isEmpty() ? std::nullopt : files::readAll(path);
  if (!bytes) return sendText(res, 404, "No such photo");
  res.set_content(bytes->toStdString(), "image/jpeg");
}

void barcode(const httplib::Request& req, httplib::Response& res, bool refuse) {
  const QString root = companyFolder(q(field(req, "companyId")));
  const QString code = q(field(req, "code"));
  if (refuse || root.isEmpty() || !files::isSafeName(code)) return sendText(res, 404, "Unknown code");
  // Searches the company's whole tree and sends the first readable match; if two drawings share a
  // code, which one is found depends on the iterator's order.
  QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QFileInfo fi(path);
    // Drawings that only a code names lie in "barcodes", outside the catalogue.
    const QString rel = QDir(root).relativeFilePath(path);
    // completeBaseName drops only the last suffix, so the code "A.12" finds "A.12.pdf". The suffix
    // may be in any case, but the code must match exactly.
    if (fi.suffix().compare("pdf", Qt::CaseInsensitive) == 0 && fi.completeBaseName() == code &&
        (rel.section('/', 0, 0) == "barcodes" || !reservedTop(rel))) {
      auto bytes = files::readAll(path);
      if (bytes) return res.set_content(bytes->toStdString(), "application/pdf");
    }
  }
  sendText(res, 404, "Unknown code");
}

void icon(const httplib::Request& req, httplib::Response& res, bool) {
  // The part after "/icons/", as built by symbolCatalogue: "Acme/Doors/Fire.png" is read from
  // Acme/symbols/Doors/Fire.png below the data folder. At least a company and one more part are
  // needed. A refuse fault has no effect here.
  const QString rel = q(req.matches[1].str());
  const QString path = files::joinInside(g_data, rel);
  const QStringList parts = rel.split('/');
  auto bytes = (path.isEmpty() || parts.size() < 2)
                   ? std::nullopt
                   : files::readAll(g_data + "/" + parts[0] + "/symbols/" + parts.mid(1).join('/'));
  if (!files::isSafeRelativePath(rel) || !bytes) return sendText(res, 404, "No such icon");
  res.set_content(bytes->toStdString(), "image/png");
}

// Needed wherever received text is put into a page, since names and values may contain markup
// characters.
std::string html(const QString& text) { return s(text.toHtmlEscaped()); }

// The query a page received, one line per parameter in the order sent.
std::string queryList(const httplib::Request& req) {
  std::vector<std::pair<std::string, std::string>> fields;
  const size_t qm = req.target.find('?');
  if (qm != std::string::npos) pairsInOrder(req.target.substr(qm + 1), fields);
  std::string out = "<ul id=\"query\">";
  for (const auto& [k, v] : fields)
    out += "<li id=\"q-" + html(q(k)) + "\">" + html(q(k)) + "=" + html(q(v)) + "</li>";
  return out + "</ul>";
}

// Inserts title and body as they are, so callers must have escaped any received text, as queryList
// does.
void sendPage(httplib::Response& res, const std::string& title, const std::string& body) {
  res.set_content(
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
      "content=\"width=device-width\"><title>" +
          title +
          "</title></head><body>"
          "<h1>" +
          title + "</h1>" + body + "</body></html>",
      "text/html; charset=utf-8");
}

// The company's pages: help, start/stop (its two links ask the application
// to export or to save), the CAD project page and the symbol forms. Each
// shows the query it received.
void page(const httplib::Request& req, httplib::Response& res, bool) {
  // One handler serves several routes and picks the page by path, which does not include the
  // query. The route patterns are wider than this list, so other names end in the 404 below.
  const std::string& path = req.path;
  if (path == "/pages/help.html")
    return sendPage(
        res, "Help",
        "<p>Place objects with the toolbox, save with Save, export with Export.</p>" + queryList(req));
  if (path == "/pages/startstop.html")
    return sendPage(res, "Start/Stop",
                    "<p><a id=\"export\" href=\"exporttopelkoserver://start\">Export the drawing</a></p>"
                    "<p><a id=\"save\" href=\"SAVE://drawing\">Save the drawing</a></p>"
                    "<p><a id=\"next\" href=\"/pages/startstop-done.html\">Work log</a></p>" +
                        queryList(req));
  if (path == "/pages/startstop-done.html") return sendPage(res, "Work log", "<p>No entries yet.</p>");
  if (path == "/forms/symbol.html") return sendPage(res, "Symbol form", queryList(req));
  if (path == "/api/pelko/index.php") return sendPage(res, "CAD project", queryList(req));
  sendText(res, 404, "No such page");
}

// These routes are not wrapped by script, so a test's own control requests neither use up a fault
// nor show in the concurrency figure or the last-request records.
void control(httplib::Server& srv) {
  g_peer.serveControl(srv);
  srv.Get("/_control/clear", [](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(g_mutex);
    g_peer.clearFaults();
    g_peer.clearCounts();
    g_last.clear();
    g_received.clear();
    // g_inFlight is left alone on purpose: requests still running will decrement it, and a reset
    // would take it below zero.
    g_maxInFlight = 0;
    res.set_content("ok", "text/plain");
  });
  srv.Get("/_control/stats", [](const httplib::Request&, httplib::Response& res) {
    QVariantMap counts;
    {
      std::lock_guard lock(g_mutex);
      for (const auto& [k, v] : g_peer.counts()) counts[q(k)] = qint64(v);
    }
    sendPlist(res, QVariantMap{{"MaxConcurrent", qint64(g_maxInFlight.load())}, {"Counts", counts}});
  });
  srv.Get("/_control/received", [](const httplib::Request&, httplib::Response& res) {
    QVariantList names;
    {
      std::lock_guard lock(g_mutex);
      for (const std::string& n : g_received) names << q(n);
    }
    sendPlist(res, QVariantMap{{"Received", names}});
  });
  srv.Get("/_control/last", [](const httplib::Request& req, httplib::Response& res) {
    // Held until the reply is built, because the iterator refers into g_last, which another
    // request could overwrite.
    std::lock_guard lock(g_mutex);
    auto it = g_last.find(req.get_param_value("script"));
    if (it == g_last.end()) return sendText(res, 404, "none");
    QVariantList fields;
    // Each field becomes a [name, value] pair, keeping order and repeats. The outer QVariant is
    // essential: streaming a bare list into a QVariantList would append its elements one by one
    // and flatten the pairs.
    for (const auto& [k, v] : it->second.fields) fields << QVariant(QVariantList{q(k), q(v)});
    sendPlist(res, QVariantMap{{"Method", q(it->second.method)},
                               {"Fields", fields},
                               {"FileName", q(it->second.fileName)},
                               {"FileSize", qint64(it->second.fileSize)}});
  });
}

int usage() {
  std::fprintf(stderr, "usage: local-server --data DIR [--port N] [--users FILE] [--tls CERT KEY]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString users, cert, key;
  // Also the result of toInt for text that is not a number. The port actually used is the one
  // bindLoopback returns.
  int port = 0;
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    // Every option takes at least one value, so an argument in last place with nothing after it is
    // an error.
    if (i + 1 >= args.size()) return usage();
    if (a == "--data") g_data = QDir(args[++i]).absolutePath();
    else if (a == "--port") port = args[++i].toInt();
    else if (a == "--users") users = args[++i];
    else if (a == "--tls" && i + 2 < args.size()) {
      // The condition above has made sure that two more arguments exist, so both steps stay inside
      // the list.
      cert = args[++i];
      key = args[++i];
    }
    else return usage();
  }
  if (g_data.isEmpty() || !QFileInfo(g_data).isDir()) return usage();
  if (users.isEmpty()) users = g_data + "/users.txt";
  if (!readUsers(users)) {
    std::fprintf(stderr, "local-server: cannot read the users file %s\n", s(users).c_str());
    return 2;
  }

  // Held through the base class so that the setup below is the same for HTTP and HTTPS.
  std::unique_ptr<httplib::Server> server;
  if (cert.isEmpty()) {
    server = std::make_unique<httplib::Server>();
  } else {
    auto tls = std::make_unique<httplib::SSLServer>(s(cert).c_str(), s(key).c_str());
    // The constructor loads the certificate and key but reports failure only through is_valid.
    if (!tls->is_valid()) {
      std::fprintf(stderr, "local-server: cannot use the certificate %s\n", s(cert).c_str());
      return 2;
    }
    server = std::move(tls);
  }
  httplib::Server& srv = *server;
  // Stalled requests hold a thread each; keep enough for the rest.
  srv.new_task_queue = [] { return new httplib::ThreadPool(48); };
  // 512 MiB, or 536,870,912 bytes; httplib rejects a larger request body itself, before a handler
  // sees it.
  srv.set_payload_max_length(512ull * 1024 * 1024);
  const std::string scripts = "/scripts/";
  // Registers a script for GET and POST alike; field reads the values from wherever the chosen
  // method put them.
  auto both = [&](const std::string& name, Handler h) {
    auto wrapped = script(name, h);
    srv.Get(scripts + name, wrapped);
    srv.Post(scripts + name, wrapped);
  };
  both("HTTPPOST_getLoginInfo.php", login);
  both("HTTPGET_CatalogStructure.php", catalogue);
  both("HTTPGET_SingleFile.php", singleFile);
  both("addclient_fromipad.php", signUp);
  both("HTTPPOST_DownloadSavedData.php", savedData);
  both("HTTPPOST_ReceiveFile.php", receiveFile);
  both("HTTPGET_AvailablePhotos.php", availablePhotos);
  both("HTTPGET_Photo.php", photo);
  both("barcode/lookup.php", barcode);
  // The names given here and below are the keys for /_control/last, so an icon request is found
  // with script=icons and a CAD page with script=cad.
  srv.Get("/icons/(.+)", script("icons", icon));
  srv.Get("/pages/.*", script("pages", page));
  srv.Get("/forms/.*", script("forms", page));
  srv.Get("/api/pelko/index.php", script("cad", page));
  control(srv);

  // Binding comes before serving so that g_base can hold the real port by the time the first
  // request is handled.
  const int bound = localpeer::bindLoopback(srv, port, "local-server");
  if (bound <= 0) return 1;
  g_base = std::string(cert.isEmpty() ? "http" : "https") + "://127.0.0.1:" + std::to_string(bound);
  return localpeer::serve(srv, g_base + "/scripts/", g_stopping);
}
