#pragma once
// The login screen filled in and its button tapped, as the user does it.
#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include "screens/QVLoginVC.h"

namespace testsupport {

inline void logInOn(QVLoginVC* login, const QString& user = "demo", const QString& password = "demo1234") {
  login->txtUserName()->setText(user);
  login->txtPassword()->setText(password);
  login->btnLogin()->click();
}

}  // namespace testsupport
