/*
 * Starts a session with fresh login records, sorts the device into a class and copies an accepted
 * login into the stored credentials. The name check and the copy both read loginInfoDB_, so the
 * server's reply has to be set there before either is called.
 */
#include "context/QVSession.h"

#include <QSizeF>

#include "context/QVLoginCredentialsInfo.h"
#include "context/QVLoginInfo.h"
#include "platform/Config.h"
#include "platform/Device.h"

QVSession::QVSession()
    : loginInfoDB_(QVLoginInfo::initWithValues()),
      loginCredentialsInfo_(QVLoginCredentialsInfo::initWithValues()),
      sourceApplicationProjectFilesPath_(""),
      drawingPathFileToOpen_(""),
      isDebugMode_(config::debugMode()) {}

bool QVSession::setDeviceTypeAndIsValid() {
  // Cleared first because a profile that fits no case below assigns nothing: a phone at scale 2.0
  // with height 667 stays unknown.
  deviceType_ = DEVICE_TYPE_UNKNOWN;
  const device::Profile& p = device::current();
  const double scale = p.scale;
  const QSizeF b = p.bounds;
  isIPhone_ = p.phone;
  if (isIPhone_) {
    if (scale == 1.0)
      deviceType_ = DEVICE_TYPE_IPHONE;
    else if (b.height() == 480.0)
      deviceType_ = DEVICE_TYPE_IPHONE_35_INCH;
    else if (b.height() == 568.0)
      deviceType_ = DEVICE_TYPE_IPHONE_4_INCH;
  } else {
    // The sides are not swapped for orientation, so 1024 by 768 at scale 2.0 stays unknown.
    if (scale == 1.0)
      deviceType_ = DEVICE_TYPE_IPAD;
    else if (b.width() == 768.0 && b.height() == 1024.0)
      deviceType_ = DEVICE_TYPE_IPAD_RETINA;
  }
  return true;
}

bool QVSession::isValidApplicationName() const {
  // A missing reply gives an empty name, which matches none of the three.
  const QString name = loginInfoDB_ ? loginInfoDB_->applicationName() : QString();
  return name == applicationTitleFull() || name == applicationNameSorel() || name == applicationNameMivon();
}

void QVSession::takeLoginIntoCredentials() {
  if (!loginCredentialsInfo_) loginCredentialsInfo_ = QVLoginCredentialsInfo::initWithValues();
  loginCredentialsInfo_->setUserId(loginInfoDB_->userId());
  loginCredentialsInfo_->setCompanyId(loginInfoDB_->companyId());
  loginCredentialsInfo_->setIsLoggedIn(true);
  loginCredentialsInfo_->writePlist();
}
