/*
 * Moves login data between memory, a property-list file and the secret store. The init methods
 * build an object and most fill it from a file; belongsTo_ remembers a file other than the own
 * one, and writePlist() without a path writes back there. The password takes a separate way: the
 * own file is written with an empty one, writePlist hands the real one to the secret store, and
 * readStoredPassword fetches it later.
 */
#include "context/QVLoginCredentialsInfo.h"

#include "context/QVHelper.h"
#include "platform/Plist.h"
#include "platform/SecretStore.h"

QVLoginCredentialsInfo::QVLoginCredentialsInfo() = default;

std::shared_ptr<QVLoginCredentialsInfo> QVLoginCredentialsInfo::initWithValues() {
  return std::make_shared<QVLoginCredentialsInfo>();
}

std::shared_ptr<QVLoginCredentialsInfo> QVLoginCredentialsInfo::initWithLoginCredentialsPlistInfo() {
  auto c = std::make_shared<QVLoginCredentialsInfo>();
  c->readFile(QVHelper::instance()->pathFileLoginCredentialsPlist());
  return c;
}

std::shared_ptr<QVLoginCredentialsInfo> QVLoginCredentialsInfo::initWithLoginCredentialsPlistInfo(
    const QString& path) {
  auto c = std::make_shared<QVLoginCredentialsInfo>();
  // The own path leaves belongsTo_ empty, which is what marks an object as own. The paths are
  // compared as strings, so the same file spelled differently counts as a hand-over file.
  if (path != QVHelper::instance()->pathFileLoginCredentialsPlist()) c->belongsTo_ = path;
  c->readFile(path);
  return c;
}

QString QVLoginCredentialsInfo::sourceApplicationPlistPath() {
  const QString folder = QVHelper::instance()->sourceApplicationProjectFilesPath();
  if (folder.isEmpty()) return QString();
  return folder + "/" + QVHelper::getLoginCredentialsPlistName();
}

// With no sibling folder known, belongsTo_ stays empty, so the object counts as an own one and
// writePlist() goes to the own file. Its fields then keep the constructor's defaults, since
// readFile is not called.
std::shared_ptr<QVLoginCredentialsInfo> QVLoginCredentialsInfo::getSourceApplicationLoginCredentials() {
  auto c = std::make_shared<QVLoginCredentialsInfo>();
  const QString path = sourceApplicationPlistPath();
  c->belongsTo_ = path;
  if (!path.isEmpty()) c->readFile(path);
  return c;
}

// The reset comes first so that a failed read leaves no values from an earlier one. It also turns
// the constructor's "ApplicationID" of "0" into an empty string.
void QVLoginCredentialsInfo::readFile(const QString& path) {
  // Empty strings and not logged in, whatever the file holds or lacks.
  readDictionary(QVariantMap());
  if (path.isEmpty()) return;
  if (const auto root = plist::readDictFile(path)) readDictionary(*root);
  // A missing password comes from the secret store (readStoredPassword).
}

void QVLoginCredentialsInfo::readStoredPassword(const std::shared_ptr<QVLoginCredentialsInfo>& credentials,
                                                std::function<void(bool)> done) {
  // Nothing is asked when there are no credentials, a password is already present, or there is no
  // user name to build the key from. Only the second case reports true.
  if (!credentials || !credentials->password_.isEmpty() || credentials->userName_.isEmpty()) {
    if (done) done(credentials && !credentials->password_.isEmpty());
    return;
  }
  // The pending request must not keep the credentials alive. If they are gone when the answer
  // comes, it is dropped and done is not called.
  std::weak_ptr<QVLoginCredentialsInfo> weak = credentials;
  secrets::readWithin(secretService(), secretKey(credentials->userName_), kSecretStoreTimeoutMs,
                      [weak, done](std::optional<QString> secret) {
                        auto c = weak.lock();
                        if (!c) return;
                        // A password set while the request was running wins over the stored one.
                        if (secret && c->password_.isEmpty()) c->password_ = *secret;
                        if (done) done(!c->password_.isEmpty());
                      });
}

void QVLoginCredentialsInfo::readDictionary(const QVariantMap& root) {
  isLoggedIn_ = plist::boolean(root, "LoggedIn", false);
  userName_ = plist::string(root, "Username", "");
  password_ = plist::string(root, "Password", "");
  lastUpdateDate_ = plist::string(root, "LastUpdateDate", "");
  applicationID_ = plist::string(root, "ApplicationID", "");
}

bool QVLoginCredentialsInfo::writePlist() {
  return writePlist(isFromHandOver() ? belongsTo_
                                     : QVHelper::instance()->pathFileLoginCredentialsPlist());
}

bool QVLoginCredentialsInfo::writePlist(const QString& path) {
  if (path.isEmpty()) return false;
  const bool own = path == QVHelper::instance()->pathFileLoginCredentialsPlist();
  // Starting from the file's present content keeps keys this class does not know; an unreadable
  // file starts from an empty dictionary.
  QVariantMap root = plist::readDictFile(path).value_or(QVariantMap());
  const QString filePassword =
      own ? QString("") : (isPasswordTyped_ ? password_ : plist::string(root, "Password", ""));
  root["LoggedIn"] = isLoggedIn_;
  root["Username"] = QVHelper::getStringIfNil(userName_);
  root["Password"] = filePassword;
  root["LastUpdateDate"] = QVHelper::getStringIfNil(lastUpdateDate_);
  root["ApplicationID"] = QVHelper::getStringIfNil(applicationID_);
  const bool ok = plist::writeXmlFile(path, root);
  // Only a password that the file does not hold goes to the store. Example: a hand-over file holds
  // "old" and memory holds "new", not typed: the file keeps "old" and "new" is stored. The
  // method's result tells only about the file.
  if (!userName_.isEmpty() && !password_.isEmpty() && password_ != filePassword)
    secrets::store(secretService(), secretKey(userName_), password_);
  return ok;
}

bool QVLoginCredentialsInfo::rewriteSourceApplicationPlistForLogoutInfo() {
  const QString path = sourceApplicationPlistPath();
  if (path.isEmpty()) return false;
  auto root = plist::readDictFile(path);
  // A missing or unreadable file is reported as false and not created, since a new file would hold
  // nothing but the flag.
  if (!root) return false;
  (*root)["LoggedIn"] = false;
  return plist::writeXmlFile(path, *root);
}
