/*
 * Shows the login form and passes what was typed to the shared credentials object and the data
 * transfer. loadLayout() creates the fields and buttons without their texts, viewDidLoad() wires
 * the password field and fits the version line, and viewWillAppear() resets the form and sets the
 * texts in the current language. The login button and the password field's return key both end in
 * loginUser(), which starts the request and returns without a result. g_login holds the current
 * screen, which instance() reuses and newInstance() replaces.
 */
#include "screens/QVLoginVC.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "context/QVHelper.h"
#include "context/QVScreenFactory.h"
#include "context/QVLocalizationSystem.h"
#include "context/QVLoginCredentialsInfo.h"
#include "exchange/QVDataTransfer.h"
#include "platform/ui/Window.h"
#include "screens/QVRegisterDetailsVC.h"
#include "screens/QVSplashArt.h"

namespace {
// A QPointer becomes null when the screen is deleted, so instance() then builds a new one instead
// of handing out a dangling pointer.
QPointer<QVLoginVC> g_login;
QString text(const char* key) { return tr5(key); }
}  // namespace

QVLoginVC* QVLoginVC::instance() { return g_login ? g_login.data() : newInstance(); }

QVLoginVC* QVLoginVC::newInstance() {
  // The former screen is handed to the factory while g_login still points to it; the assignment
  // below would lose the reference.
  if (g_login) QVScreenFactory::retireScreen(g_login);
  auto* s = new QVLoginVC();
  s->setRetained(true);
  s->setObjectName("QVLoginVC");
  g_login = s;
  return s;
}

void QVLoginVC::loadLayout(bool phone) {
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("QVLoginVC { background: white; }");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(phone ? 16 : 120, phone ? 40 : 160, phone ? 16 : 120, 24);

  imvLogo_ = new QLabel(this);
  imvLogo_->setObjectName("imvLogo");
  imvLogo_->setAlignment(Qt::AlignCenter);
  imvLogo_->setPixmap(QPixmap::fromImage(splash::logoImage(phone ? QSize(260, 60) : QSize(420, 96))));
  outer->addWidget(imvLogo_);
  outer->addSpacing(phone ? 16 : 40);

  viwLoginDetails_ = new QWidget(this);
  viwLoginDetails_->setObjectName("viwLoginDetails");
  auto* form = new QFormLayout(viwLoginDetails_);
  lblUserName_ = new QLabel(viwLoginDetails_);
  lblPassword_ = new QLabel(viwLoginDetails_);
  txtUserName_ = new QLineEdit(viwLoginDetails_);
  txtUserName_->setObjectName("txtUserName");
  txtPassword_ = new QLineEdit(viwLoginDetails_);
  txtPassword_->setObjectName("txtPassword");
  txtPassword_->setEchoMode(QLineEdit::Password);
  form->addRow(lblUserName_, txtUserName_);
  form->addRow(lblPassword_, txtPassword_);
  lblErrorMessage_ = new QLabel(viwLoginDetails_);
  lblErrorMessage_->setObjectName("lblErrorMessage");
  lblErrorMessage_->setWordWrap(true);
  lblErrorMessage_->setStyleSheet("color: rgb(200, 30, 30);");
  form->addRow(lblErrorMessage_);
  btnLogin_ = new QPushButton(viwLoginDetails_);
  btnLogin_->setObjectName("btnLogin");
  btnRegister_ = new QPushButton(viwLoginDetails_);
  btnRegister_->setObjectName("btnRegister");
  form->addRow(btnRegister_, btnLogin_);
  outer->addWidget(viwLoginDetails_);
  outer->addStretch(1);

  lblVersionValue_ = new QLabel(this);
  lblVersionValue_->setObjectName("lblVersionValue");
  lblVersionValue_->setAlignment(Qt::AlignRight);
  outer->addWidget(lblVersionValue_);

  // The lambdas drop the clicked signal's checked argument, and with this as context the
  // connections end when the screen is destroyed.
  connect(btnLogin_, &QPushButton::clicked, this, [this] { btnLogin_click(); });
  connect(btnRegister_, &QPushButton::clicked, this, [this] { btnRegister_click(); });
}

void QVLoginVC::viewDidLoad() {
  // Done on the password field logs in; the user-name field's return key
  // does nothing of its own.
  connect(txtPassword_, &QLineEdit::returnPressed, this, [this] { textFieldShouldReturn(txtPassword_); });
  lblVersionValue_->setText("Version " + QVHelper::instance()->applicationVersion());
  // Shrinks to fit the label's width.
  QFont f = lblVersionValue_->font();
  // The floor of 40 pixels keeps a label without a real width yet from forcing the smallest font.
  // The loop takes off half a point at a time and stops at 6, so a 12-point text shrinks in at
  // most 12 steps. A font set in pixels reports a point size of -1 and is left as it is.
  const int width = std::max(40, lblVersionValue_->width());
  while (f.pointSizeF() > 6 && QFontMetrics(f).horizontalAdvance(lblVersionValue_->text()) > width)
    f.setPointSizeF(f.pointSizeF() - 0.5);
  lblVersionValue_->setFont(f);
}

void QVLoginVC::viewWillAppear(bool) {
  QVDataTransfer::instance()->updateProgressPosition();
  // Error line and password are emptied at each appearance, while the user name is filled in again
  // from the credentials, or left empty when there are none.
  lblErrorMessage_->setText("");
  auto* creds = QVHelper::instance()->loginCredentialsInfo();
  txtUserName_->setText(creds ? creds->userName() : QString());
  txtPassword_->setText("");
  updateAllTextsInXibAsPerLanguage();
  QVHelper::instance()->updateSettingsViewRotationVariable(QVHelper::getInterfaceOrientation());
}

void QVLoginVC::updateAllTextsInXibAsPerLanguage() {
  lblUserName_->setText(text("00403"));
  lblPassword_->setText(text("00404"));
  btnRegister_->setText(text("00405"));
  btnLogin_->setText(text("00406"));
}

void QVLoginVC::hideKeyboard() {
  txtUserName_->clearFocus();
  txtPassword_->clearFocus();
}

void QVLoginVC::loginUser() {
  lblErrorMessage_->setText("");
  hideKeyboard();
  const QString user = txtUserName_->text();
  const QString password = txtPassword_->text();
  // Both fields must hold something before the credentials are touched; a missing entry leaves
  // them unchanged and starts no request. Blanks are not trimmed, so a single space counts as
  // input.
  if (user.isEmpty() || password.isEmpty()) {
    lblErrorMessage_->setText(text("00400"));
    return;
  }
  // Written to the credentials file once the server accepts them.
  auto* creds = QVHelper::instance()->loginCredentialsInfo();
  creds->setUserName(user);
  creds->setTypedPassword(password);
  // The user name, the password and the mark that the request comes from this screen are all set
  // before the download starts, so they are in place for whatever it reads.
  QVDataTransfer::instance()->setIsRequestFromLoginView(true);
  QVDataTransfer::instance()->downloadLoginInfo();
}

void QVLoginVC::btnLogin_click() { loginUser(); }

bool QVLoginVC::textFieldShouldReturn(QLineEdit*) {
  loginUser();
  return true;
}

void QVLoginVC::btnRegister_click() {
  // Clears the error and the focus first, then makes a new sign-up screen the window's root in
  // place of this one.
  lblErrorMessage_->setText("");
  hideKeyboard();
  ui::Window::instance()->setRootScreen(QVRegisterDetailsVC::newInstance());
}

void QVLoginVC::willRotateToInterfaceOrientation(int toOrientation) {
  QVDataTransfer::instance()->updateProgressPosition();
  hideKeyboard();
  QVHelper::instance()->updateSettingsViewRotationVariable(toOrientation);
}

void QVLoginVC::didRotateFromInterfaceOrientation(int) {
  QVDataTransfer::instance()->updateProgressPosition();
}
