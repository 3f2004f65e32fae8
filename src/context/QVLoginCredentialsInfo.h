#pragma once
// Who is logged in. Stored as "LoginCredentials.plist": the own file in the
// storage root, or a sibling application's hand-over file. The password is
// kept in the secret store, never in our files; the user and company
// identifiers are held in memory only.

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

class QVLoginCredentialsInfo {
 public:
  // Defaults: empty strings, "ApplicationID" "0", not logged in; own file.
  QVLoginCredentialsInfo();
  static std::shared_ptr<QVLoginCredentialsInfo> initWithValues();
  // Reads the own file (a missing or unreadable file gives empty values).
  static std::shared_ptr<QVLoginCredentialsInfo> initWithLoginCredentialsPlistInfo();
  // Reads the given file; the result belongs to that file.
  static std::shared_ptr<QVLoginCredentialsInfo> initWithLoginCredentialsPlistInfo(const QString& path);
  // Reads the hand-over file of the sibling application.
  static std::shared_ptr<QVLoginCredentialsInfo> getSourceApplicationLoginCredentials();
  // Sets "LoggedIn" NO in the hand-over file, keeping everything else in it.
  static bool rewriteSourceApplicationPlistForLogoutInfo();
  // The hand-over file's full path (empty while no sibling folder is known).
  static QString sourceApplicationPlistPath();

  void readDictionary(const QVariantMap& root);
  // A stored login's password lies in the secret store: asks it without
  // waiting. `done` hears once, on the main thread, whether the credentials
  // now have a password (at once when they need none from the store).
  static void readStoredPassword(const std::shared_ptr<QVLoginCredentialsInfo>& credentials,
                                 std::function<void(bool hasPassword)> done);
  // How long a start waits for the secret store before it asks the user.
  static constexpr int kSecretStoreTimeoutMs = 5000;
  // Writes to the file this object belongs to.
  bool writePlist();
  // Writes the five keys to the path: any other keys already in the file
  // stay. The own file's "Password" stays ""; the password goes to the
  // secret store. A hand-over file keeps the password its application put
  // there, unless one was typed on the login screen: the sibling logs in
  // with the file's user name and password, so they must belong together.
  bool writePlist(const QString& path);

  // Where the object belongs: empty means the own file.
  QString belongsToPath() const { return belongsTo_; }
  bool isFromHandOver() const { return !belongsTo_.isEmpty(); }
  // The secret store's service and key for a user's password.
  static QString secretService() { return QStringLiteral("pelko-zezare"); }
  static QString secretKey(const QString& userName) { return "password/" + userName; }

  QString userName() const { return userName_; }
  void setUserName(const QString& v) { userName_ = v; }
  QString password() const { return password_; }
  void setPassword(const QString& v) { password_ = v; }
  // The password the user typed on the login screen.
  void setTypedPassword(const QString& v) {
    password_ = v;
    isPasswordTyped_ = true;
  }
  bool isPasswordTyped() const { return isPasswordTyped_; }
  QString userId() const { return userId_; }
  void setUserId(const QString& v) { userId_ = v; }
  QString companyId() const { return companyId_; }
  void setCompanyId(const QString& v) { companyId_ = v; }
  QString lastUpdateDate() const { return lastUpdateDate_; }
  void setLastUpdateDate(const QString& v) { lastUpdateDate_ = v; }
  QString applicationID() const { return applicationID_; }
  void setApplicationID(const QString& v) { applicationID_ = v; }
  bool isLoggedIn() const { return isLoggedIn_; }
  void setIsLoggedIn(bool v) { isLoggedIn_ = v; }

 private:
  void readFile(const QString& path);

  QString userName_{""}, password_{""}, userId_{""}, companyId_{""}, lastUpdateDate_{""};
  QString applicationID_{"0"};
  bool isLoggedIn_ = false;
  bool isPasswordTyped_ = false;
  QString belongsTo_;
};
