#pragma once
// One way for the tests to make a logged-in user: the company server's
// login reply with the rights a test names, read by the context as an
// accepted login is. Tests that log in through tools/local-server get their
// rights from its reply instead (it grants every right).
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

#include "context/QVHelper.h"
#include "context/QVLoginInfo.h"

namespace testsupport {

// The rights as the reply names them (keys of "AvailibleCommands").
namespace rights {
inline const QString drawShape = QStringLiteral("IsCommandDrawShapeAllowed");
inline const QString markShape = QStringLiteral("IsCommandMarkShapeAllowed");
inline const QString drawArea = QStringLiteral("IsCommandDrawAreaAllowed");
inline const QString drawText = QStringLiteral("IsCommandDrawTextAllowed");
inline const QString drawRuler = QStringLiteral("IsCommandDrawRulerAllowed");
inline const QString cameraPlacement = QStringLiteral("IsCommandCameraPlacementAllowed");
inline const QString drawLine = QStringLiteral("IsCommandDrawLineAllowed");
inline const QStringList all = {drawShape, markShape,       drawArea, drawText,
                                drawRuler, cameraPlacement, drawLine};
}  // namespace rights

// What a login reply says: by default an accepted login of user "u1" for
// this application, with no rights.
class Login {
 public:
  Login& userId(const QString& v) { return set(userId_, v); }
  Login& application(const QString& v) { return set(application_, v); }
  Login& companyId(const QString& v) { return set(companyId_, v); }
  // Those granted; every other one is not.
  Login& rights(const QStringList& v) { return set(rights_, v); }
  // Further fields of "LoginInfo" (titles, flags); they win over the above.
  Login& more(const QVariantMap& v) { return set(more_, v); }

  QVariantMap reply() const {
    QVariantMap info{{"LoggedIn", true}, {"Application", application_}, {"UserID", userId_}};
    if (!companyId_.isEmpty()) info.insert("CompanyID", companyId_);
    if (!rights_.isEmpty()) {
      QVariantMap commands;
      for (const QString& r : rights_) commands.insert(r, true);
      info.insert("AvailibleCommands", commands);
    }
    info.insert(more_);
    return {{"LoginInfo", info}};
  }

 private:
  template <typename T>
  Login& set(T& field, const T& v) {
    field = v;
    return *this;
  }
  QString userId_ = QStringLiteral("u1");
  QString application_ = QStringLiteral("Pelko Zezare");
  QString companyId_;
  QStringList rights_;
  QVariantMap more_;
};

// The user logged in on the context (its folders made); returns its record.
inline QVLoginInfo* logIn(const Login& login = Login()) {
  QVHelper::instance()->readLoginInfo(login.reply());
  return QVHelper::instance()->loginInfoDB();
}

// The record alone, for a test that hands it to the context itself.
inline std::shared_ptr<QVLoginInfo> loginRecord(const Login& login = Login()) {
  return QVLoginInfo::initWithDictionary(login.reply());
}

}  // namespace testsupport
