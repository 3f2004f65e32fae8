/*
 * Builds the sign-up form, checks what was typed and hands it on for upload. loadLayout() makes
 * the widgets, viewDidLoad() hooks up the input fields and viewWillAppear() fills in texts and
 * position, so they must run in that order. Focus changes caught by the event filter stand in for
 * a keyboard and end in applyPosition(), which turns the stored scroll size or top offset into
 * layout values. Sending runs the checks first; a failed one shows its message and nothing is
 * uploaded.
 */
#include "screens/QVRegisterDetailsVC.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "exchange/QVDataTransfer.h"

namespace {
// Tracks the current screen without owning it: once that screen is deleted this reads as null, and
// instance() then makes a new one.
QPointer<QVRegisterDetailsVC> g_register;
// Values other than 1 and 2 count as landscape, 0 included.
bool isPortrait(int orientation) { return orientation == 1 || orientation == 2; }
}  // namespace

QVRegisterDetailsVC* QVRegisterDetailsVC::instance() {
  return g_register ? g_register.data() : newInstance();
}

QVRegisterDetailsVC* QVRegisterDetailsVC::newInstance() {
  auto* s = new QVRegisterDetailsVC();
  s->setObjectName("QVRegisterDetailsVC");
  g_register = s;
  return s;
}

void QVRegisterDetailsVC::loadLayout(bool phone) {
  // A plain widget subclass paints its style-sheet background only with this attribute set.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("QVRegisterDetailsVC { background: white; }");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  registerDetailsView_ = new QWidget;
  registerDetailsView_->setObjectName("registerDetailsView");
  auto* form = new QFormLayout(registerDetailsView_);
  form->setContentsMargins(phone ? 12 : 120, phone ? 24 : 140, phone ? 12 : 120, 12);
  // A root screen has no bar; the title heads the form.
  lblTitle_ = new QLabel(registerDetailsView_);
  lblTitle_->setObjectName("lblTitle");
  QFont heading = lblTitle_->font();
  heading.setPointSizeF(heading.pointSizeF() * 1.6);
  heading.setBold(true);
  lblTitle_->setFont(heading);
  form->addRow(lblTitle_);
  // Adds one captioned row. Label and edit are references to the members, so the new widgets are
  // stored straight into them.
  auto field = [&](QPointer<QLabel>& label, QPointer<QLineEdit>& edit, const char* name, bool secret) {
    label = new QLabel(registerDetailsView_);
    edit = new QLineEdit(registerDetailsView_);
    edit->setObjectName(name);
    if (secret) edit->setEchoMode(QLineEdit::Password);
    form->addRow(label, edit);
  };
  field(lblCompanyName_, txtCompany_, "txtCompany", false);
  field(lblYourName_, txtName_, "txtName", false);
  field(lblEMail_, txtEmail_, "txtEmail", false);
  field(lblPassword_, txtPassword_, "txtPassword", true);
  field(lblPasswordAgain_, txtPasswordAgain_, "txtPasswordAgain", true);
  lblError_ = new QLabel(registerDetailsView_);
  lblError_->setObjectName("lblError");
  lblError_->setWordWrap(true);
  lblError_->setStyleSheet("color: rgb(200, 30, 30);");
  form->addRow(lblError_);
  btnCancel_ = new QPushButton(registerDetailsView_);
  btnCancel_->setObjectName("btnCancel");
  btnSend_ = new QPushButton(registerDetailsView_);
  btnSend_->setObjectName("btnSend");
  form->addRow(btnCancel_, btnSend_);
  if (phone) {
    svwScrollView_ = new QScrollArea(this);
    // The content follows the viewport's size but never goes below its own minimum, which is how
    // applyPosition() makes the page scroll.
    svwScrollView_->setWidgetResizable(true);
    svwScrollView_->setWidget(registerDetailsView_);
    outer->addWidget(svwScrollView_);
  } else {
    registerDetailsView_->setParent(this);
    outer->addWidget(registerDetailsView_);
  }
  connect(btnSend_, &QPushButton::clicked, this, [this] { submit_click(); });
  connect(btnCancel_, &QPushButton::clicked, this, [this] { cancel_click(); });
}

QList<QLineEdit*> QVRegisterDetailsVC::fields() const {
  return {txtCompany_, txtName_, txtEmail_, txtPassword_, txtPasswordAgain_};
}

void QVRegisterDetailsVC::viewDidLoad() {
  lblError_->setText("");
  // No on-screen keyboard here: a field taking or losing the focus stands
  // for the keyboard showing or hiding.
  for (QLineEdit* f : fields()) {
    f->installEventFilter(this);
    connect(f, &QLineEdit::returnPressed, this, [this, f] { textFieldShouldReturn(f); });
  }
}

bool QVRegisterDetailsVC::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    noticeShowKeyboard();
  } else if (event->type() == QEvent::FocusOut) {
    // When focus moves from one field to another, the new one already holds it while the old one
    // gets FocusOut. The keyboard therefore counts as hidden only if no other field has the focus.
    bool anyFocus = false;
    for (QLineEdit* f : fields())
      if (f != watched && f->hasFocus()) anyFocus = true;
    if (!anyFocus) noticeHideKeyboard();
  }
  return ui::Screen::eventFilter(watched, event);
}

void QVRegisterDetailsVC::viewWillAppear(bool) {
  updateAllTextsInXibAsPerLanguage();
  updateViewMainPosition(QVHelper::getInterfaceOrientation());
}

void QVRegisterDetailsVC::updateAllTextsInXibAsPerLanguage() {
  setTitle(tr5("00700"));
  lblTitle_->setText(title());
  lblCompanyName_->setText(tr5("00707"));
  lblYourName_->setText(tr5("00708"));
  lblEMail_->setText(tr5("00709"));
  lblPassword_->setText(tr5("00710"));
  lblPasswordAgain_->setText(tr5("00711"));
  btnCancel_->setText(tr5("10006"));
  btnSend_->setText(tr5("00712"));
}

void QVRegisterDetailsVC::hideKeyboard() {
  for (QLineEdit* f : fields()) f->clearFocus();
}

// Stops at the first failed check, so the table's order decides which message appears: "a@b" has
// the sign but only 3 characters and gives 00704, while "ab" already fails with 00703. Text is
// counted as typed, blanks included.
bool QVRegisterDetailsVC::isValidUserInputs() {
  lblError_->setText("");
  struct Check {
    bool ok;
    const char* key;
  };
  const QString email = txtEmail_->text();
  const Check checks[] = {
      {txtCompany_->text().size() >= 4, "00701"},
      {txtName_->text().size() >= 4, "00702"},
      {email.contains('@'), "00703"},
      {email.size() >= 4, "00704"},
      {txtPassword_->text().size() >= 4, "00705"},
      {txtPasswordAgain_->text() == txtPassword_->text(), "00706"},
  };
  for (const Check& c : checks) {
    if (!c.ok) {
      lblError_->setText(tr5(c.key));
      return false;
    }
  }
  return true;
}

void QVRegisterDetailsVC::submit_click() {
  // Clearing the focus runs the event filter, so the form is back in its resting place before any
  // error is shown.
  hideKeyboard();
  if (!isValidUserInputs()) return;
  QVRegisterDetails d = QVRegisterDetails::initWithValues();
  d.company = txtCompany_->text();
  d.name = txtName_->text();
  d.email = txtEmail_->text();
  d.password = txtPassword_->text();
  QVDataTransfer::instance()->uploadRegisterDetails(d);
}

void QVRegisterDetailsVC::cancel_click() { QVHelper::instance()->navigateToLoginView(); }

bool QVRegisterDetailsVC::textFieldShouldReturn(QLineEdit* textField) {
  if (textField) textField->clearFocus();
  return true;
}

void QVRegisterDetailsVC::noticeShowKeyboard() {
  // Each field that takes the focus reports here; only the first report may move the form.
  if (keyboardShown_) return;
  keyboardShown_ = true;
  updateViewMainPositionIsShowKeyboard(true, QVHelper::getInterfaceOrientation());
}

void QVRegisterDetailsVC::noticeHideKeyboard() {
  if (!keyboardShown_) return;
  keyboardShown_ = false;
  updateViewMainPositionIsShowKeyboard(false, QVHelper::getInterfaceOrientation());
}

// On the phone only the scroll size changes, elsewhere only the top offset. A phone held upright
// goes from 0 by 0 to 300 by 580 while the keyboard shows; a tablet on its side moves up by 120
// and later back to 0.
void QVRegisterDetailsVC::updateViewMainPositionIsShowKeyboard(bool shown, int orientation) {
  const bool portrait = isPortrait(orientation);
  if (QVHelper::instance()->isIPhone()) {
    if (portrait)
      scrollContentSize_ = shown ? QSize(300, 580) : QSize(0, 0);
    else
      scrollContentSize_ = shown ? QSize(300, 460) : QSize(300, 400);
  } else {
    viewTop_ = (!portrait && shown) ? -120 : 0;
  }
  applyPosition();
}

void QVRegisterDetailsVC::updateViewMainPosition(int orientation) {
  if (QVHelper::instance()->isIPhone())
    scrollContentSize_ = isPortrait(orientation) ? QSize(0, 0) : QSize(300, 400);
  applyPosition();
}

void QVRegisterDetailsVC::applyPosition() {
  if (svwScrollView_ && registerDetailsView_) {
    // 0 by 0: the content fits the view and nothing scrolls.
    registerDetailsView_->setMinimumSize(scrollContentSize_);
  } else if (registerDetailsView_ && layout()) {
    // A negative top margin pulls the form up past the screen's edge, so the lower fields move
    // into view.
    layout()->setContentsMargins(0, viewTop_, 0, 0);
  }
}

void QVRegisterDetailsVC::willRotateToInterfaceOrientation(int toOrientation) {
  // Goes first: losing the focus repositions the form for the orientation the helper reports, and
  // the next call must have the last word with the coming one.
  hideKeyboard();
  updateViewMainPosition(toOrientation);
}
