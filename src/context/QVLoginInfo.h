/*
 * Holds the result of one login as plain values, each with a getter and a setter. A new object is
 * not logged in and grants nothing; initWithDictionary fills it from a reply and is where the
 * fields are checked. The setters store what they are given and touch no other field, so code that
 * changes a value later must keep the rest in step itself.
 */
#pragma once
// The company server's login reply: whether the login is accepted and for
// which application, the user's identifiers, rights, titles and addresses.

#include <QString>
#include <QVariantMap>
#include <memory>

// Copying an object gives an independent set of values, while holders of the same shared_ptr see
// each other's changes.
class QVLoginInfo {
 public:
  // Gives the same state as initWithValues, which only wraps it in a shared_ptr.
  QVLoginInfo() = default;
  static std::shared_ptr<QVLoginInfo> initWithValues() { return std::make_shared<QVLoginInfo>(); }
  // Parses a reply (its root dictionary, holding "LoginInfo"). Also replaces
  // the context's symbol catalogue with the reply's, refusal or not. A reply
  // whose "UserID" cannot name one folder (empty, ".", "..", a slash, NUL)
  // counts as not logged in.
  static std::shared_ptr<QVLoginInfo> initWithDictionary(const QVariantMap& reply);

  // After parsing, true means that the reply accepted the login and that its user identifier
  // passed the folder-name check. Test this before building a path from userId().
  bool isLoggedIn() const { return isLoggedIn_; }
  void setIsLoggedIn(bool v) { isLoggedIn_ = v; }
  QString applicationName() const { return applicationName_; }
  void setApplicationName(const QString& v) { applicationName_ = v; }
  // Kept as received even when the check failed, so a refused reply can still return an unusable
  // name here, such as "..".
  QString userId() const { return userId_; }
  // Does not repeat the folder-name check and leaves isLoggedIn() as it was.
  void setUserId(const QString& v) { userId_ = v; }
  QString companyId() const { return companyId_; }
  void setCompanyId(const QString& v) { companyId_ = v; }
  QString startStopTitle() const { return startStopTitle_; }
  void setStartStopTitle(const QString& v) { startStopTitle_ = v; }
  // The address and isShowStartStop() are read from separate keys and not compared: the flag can
  // be true while the address is empty, so a caller has to look at both.
  QString startStopURL() const { return startStopURL_; }
  void setStartStopURL(const QString& v) { startStopURL_ = v; }
  QString helpFileURL() const { return helpFileURL_; }
  void setHelpFileURL(const QString& v) { helpFileURL_ = v; }
  QString splashScreenURL() const { return splashScreenURL_; }
  void setSplashScreenURL(const QString& v) { splashScreenURL_ = v; }
  bool isShowRemoveAll() const { return isShowRemoveAll_; }
  void setIsShowRemoveAll(bool v) { isShowRemoveAll_ = v; }
  bool isShowExportMenu() const { return isShowExportMenu_; }
  void setIsShowExportMenu(bool v) { isShowExportMenu_ = v; }
  bool isShowSaveButton() const { return isShowSaveButton_; }
  void setIsShowSaveButton(bool v) { isShowSaveButton_ = v; }
  bool isShowStartStop() const { return isShowStartStop_; }
  void setIsShowStartStop(bool v) { isShowStartStop_ = v; }
  bool isReloadSplashScreen() const { return isReloadSplashScreen_; }
  void setIsReloadSplashScreen(bool v) { isReloadSplashScreen_ = v; }
  bool isOnlyExportToTarno() const { return isOnlyExportToTarno_; }
  void setIsOnlyExportToTarno(bool v) { isOnlyExportToTarno_ = v; }

  // The command flags are independent of each other and of isLoggedIn(): a refused reply keeps
  // whatever rights it listed.
  bool isCommandDrawShapeAllowed() const { return isCommandDrawShapeAllowed_; }
  void setIsCommandDrawShapeAllowed(bool v) { isCommandDrawShapeAllowed_ = v; }
  bool isCommandMarkShapeAllowed() const { return isCommandMarkShapeAllowed_; }
  void setIsCommandMarkShapeAllowed(bool v) { isCommandMarkShapeAllowed_ = v; }
  bool isCommandDrawAreaAllowed() const { return isCommandDrawAreaAllowed_; }
  void setIsCommandDrawAreaAllowed(bool v) { isCommandDrawAreaAllowed_ = v; }
  bool isCommandDrawTextAllowed() const { return isCommandDrawTextAllowed_; }
  void setIsCommandDrawTextAllowed(bool v) { isCommandDrawTextAllowed_ = v; }
  bool isCommandDrawRulerAllowed() const { return isCommandDrawRulerAllowed_; }
  void setIsCommandDrawRulerAllowed(bool v) { isCommandDrawRulerAllowed_ = v; }
  bool isCommandCameraPlacementAllowed() const { return isCommandCameraPlacementAllowed_; }
  void setIsCommandCameraPlacementAllowed(bool v) { isCommandCameraPlacementAllowed_ = v; }
  bool isCommandDrawLineAllowed() const { return isCommandDrawLineAllowed_; }
  void setIsCommandDrawLineAllowed(bool v) { isCommandDrawLineAllowed_ = v; }

 private:
  bool isLoggedIn_ = false;
  // Initialised with "" so that the strings start empty but not null; isNull() is false for them,
  // and isEmpty() is the test to use.
  QString applicationName_{""}, userId_{""}, companyId_{""}, startStopTitle_{""}, startStopURL_{""},
      helpFileURL_{""}, splashScreenURL_{""};
  bool isShowRemoveAll_ = false, isShowExportMenu_ = false, isShowSaveButton_ = false,
       isShowStartStop_ = false, isReloadSplashScreen_ = false, isOnlyExportToTarno_ = false;
  // These start false so that a command counts as forbidden until a reply allows it.
  bool isCommandDrawShapeAllowed_ = false, isCommandMarkShapeAllowed_ = false,
       isCommandDrawAreaAllowed_ = false, isCommandDrawTextAllowed_ = false,
       isCommandDrawRulerAllowed_ = false, isCommandCameraPlacementAllowed_ = false,
       isCommandDrawLineAllowed_ = false;
};
