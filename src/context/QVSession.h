#pragma once
// The session: who is logged in (the server's login reply and the stored
// credentials) and how the application was started (launch and hand-over
// state, device class, debug switch). Main thread only.

#include <QString>
#include <memory>

class QVLoginInfo;
class QVLoginCredentialsInfo;

// How the application was started or handed a drawing; any other value is the
// application identifier of a sibling's hand-over.
enum QVAppFlowFrom : int {
  APP_FLOW_FROM_NONE = 0,
  APP_FLOW_FROM_BRUNVIK = 1,
  APP_FLOW_FROM_MAIL = 2,
};

enum QVDeviceType : int {
  DEVICE_TYPE_UNKNOWN = 0,
  DEVICE_TYPE_IPHONE = 1,
  DEVICE_TYPE_IPHONE_35_INCH = 2,
  DEVICE_TYPE_IPHONE_4_INCH = 3,
  DEVICE_TYPE_IPAD = 4,
  DEVICE_TYPE_IPAD_RETINA = 5,
};

class QVSession {
 public:
  // Empty login records and the initial launch state.
  QVSession();

  static QString applicationTitleFull() { return QStringLiteral("Pelko Zezare"); }
  static QString applicationTitleShort() { return QStringLiteral("Pelko"); }
  static QString applicationNameSorel() { return QStringLiteral("Sorel"); }
  static QString applicationNameMivon() { return QStringLiteral("Mivon"); }

  // Classifies the device from its profile; always true.
  bool setDeviceTypeAndIsValid();
  // Whether the login reply names one of the accepted applications.
  bool isValidApplicationName() const;
  // The reply's user and company identifiers and the logged-in flag go into
  // the credentials, which are written.
  void takeLoginIntoCredentials();

  QVLoginInfo* loginInfoDB() const { return loginInfoDB_.get(); }
  QVLoginCredentialsInfo* loginCredentialsInfo() const { return loginCredentialsInfo_.get(); }
  std::shared_ptr<QVLoginCredentialsInfo> loginCredentialsShared() const { return loginCredentialsInfo_; }
  void setLoginInfoDB(std::shared_ptr<QVLoginInfo> i) { loginInfoDB_ = std::move(i); }
  void setLoginCredentialsInfo(std::shared_ptr<QVLoginCredentialsInfo> c) {
    loginCredentialsInfo_ = std::move(c);
  }

  int appFlowFrom() const { return appFlowFrom_; }
  void setAppFlowFrom(int v) { appFlowFrom_ = v; }
  QString sourceApplicationProjectFilesPath() const { return sourceApplicationProjectFilesPath_; }
  void setSourceApplicationProjectFilesPath(const QString& p) { sourceApplicationProjectFilesPath_ = p; }
  QString drawingPathFileToOpen() const { return drawingPathFileToOpen_; }
  void setDrawingPathFileToOpen(const QString& p) { drawingPathFileToOpen_ = p; }
  QString barcodePdfNamePrefix() const { return barcodePdfNamePrefix_; }
  void setBarcodePdfNamePrefix(const QString& p) { barcodePdfNamePrefix_ = p; }
  bool isApplicationLaunched() const { return isApplicationLaunched_; }
  void setIsApplicationLaunched(bool v) { isApplicationLaunched_ = v; }
  bool isIPhone() const { return isIPhone_; }
  void setIsIPhone(bool v) { isIPhone_ = v; }
  int deviceType() const { return deviceType_; }
  void setDeviceType(int v) { deviceType_ = v; }
  bool isDebugMode() const { return isDebugMode_; }
  void setIsDebugMode(bool v) { isDebugMode_ = v; }

 private:
  std::shared_ptr<QVLoginInfo> loginInfoDB_;
  std::shared_ptr<QVLoginCredentialsInfo> loginCredentialsInfo_;
  int appFlowFrom_ = APP_FLOW_FROM_NONE;
  QString sourceApplicationProjectFilesPath_;
  QString drawingPathFileToOpen_;
  QString barcodePdfNamePrefix_;
  bool isApplicationLaunched_ = false;
  bool isIPhone_ = false;
  int deviceType_ = DEVICE_TYPE_UNKNOWN;
  bool isDebugMode_ = false;
};
