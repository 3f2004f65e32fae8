#pragma once
// The login screen: the window's root when no user is logged in. The user
// types user name and password and starts the login, or opens the sign-up
// screen; a refusal comes back into the error line.
#include <QPointer>

#include "platform/ui/Screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>


class QVLoginVC : public ui::Screen {
  Q_OBJECT
 public:
  static QVLoginVC* instance();
  static QVLoginVC* newInstance();

  void loginUser();
  void btnLogin_click();
  bool textFieldShouldReturn(QLineEdit* textField);
  void btnRegister_click();
  void updateAllTextsInXibAsPerLanguage();

  QLineEdit* txtUserName() const { return txtUserName_; }
  QLineEdit* txtPassword() const { return txtPassword_; }
  QLabel* lblErrorMessage() const { return lblErrorMessage_; }
  QLabel* lblUserName() const { return lblUserName_; }
  QLabel* lblPassword() const { return lblPassword_; }
  QPushButton* btnRegister() const { return btnRegister_; }
  QPushButton* btnLogin() const { return btnLogin_; }
  QLabel* lblVersionValue() const { return lblVersionValue_; }

 protected:
  void loadLayout(bool phone) override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void willRotateToInterfaceOrientation(int toOrientation) override;
  void didRotateFromInterfaceOrientation(int fromOrientation) override;

 private:
  QVLoginVC() = default;
  void hideKeyboard();

  QPointer<QLineEdit> txtUserName_, txtPassword_;
  QPointer<QLabel> lblErrorMessage_, lblUserName_, lblPassword_, lblVersionValue_, imvLogo_;
  QPointer<QPushButton> btnRegister_, btnLogin_;
  QPointer<QWidget> viwLoginDetails_;
};
