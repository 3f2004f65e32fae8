/*
 * Declares a form that the protected screen hooks build and fill, while its public methods work on
 * the widgets those hooks created. Methods that read or write the fields therefore need
 * loadLayout() to have run. Keyboard and rotation handling share the plain values at the end of
 * the class, from which the layout is set.
 */
#pragma once
// The sign-up screen: company, name, e-mail and the password twice, checked
// in order, then handed to the transfer's sign-up request.
#include <QPointer>
#include <QSize>

#include "platform/ui/Screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>


class QVRegisterDetailsVC : public ui::Screen {
  Q_OBJECT
 public:
  static QVRegisterDetailsVC* instance();
  static QVRegisterDetailsVC* newInstance();

  void submit_click();
  void cancel_click();
  bool isValidUserInputs();
  void updateAllTextsInXibAsPerLanguage();
  bool textFieldShouldReturn(QLineEdit* textField);
  void noticeShowKeyboard();
  void noticeHideKeyboard();
  void updateViewMainPosition(int orientation);
  void updateViewMainPositionIsShowKeyboard(bool shown, int interfaceOrientation);

  // The widget getters give null until loadLayout() has run.
  QLineEdit* txtCompany() const { return txtCompany_; }
  QLineEdit* txtName() const { return txtName_; }
  QLineEdit* txtEmail() const { return txtEmail_; }
  QLineEdit* txtPassword() const { return txtPassword_; }
  QLineEdit* txtPasswordAgain() const { return txtPasswordAgain_; }
  QLabel* lblError() const { return lblError_; }
  QPushButton* btnCancel() const { return btnCancel_; }
  QPushButton* btnSend() const { return btnSend_; }
  // The phone's scroll content size (0 by 0: no scrolling) and the view's
  // top edge.
  QSize scrollContentSize() const { return scrollContentSize_; }
  int viewTop() const { return viewTop_; }

 protected:
  void loadLayout(bool phone) override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void willRotateToInterfaceOrientation(int toOrientation) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Private, so that outside callers go through newInstance(), which also registers the screen as
  // the shared one.
  QVRegisterDetailsVC() = default;
  void hideKeyboard();
  QList<QLineEdit*> fields() const;
  void applyPosition();

  // Guarded pointers that do not own: the widgets belong to their Qt parents, and a pointer turns
  // null when its widget is deleted.
  QPointer<QLineEdit> txtCompany_, txtName_, txtEmail_, txtPassword_, txtPasswordAgain_;
  QPointer<QLabel> lblCompanyName_, lblYourName_, lblEMail_, lblPassword_, lblPasswordAgain_, lblError_, lblTitle_;
  QPointer<QPushButton> btnCancel_, btnSend_;
  QPointer<QWidget> registerDetailsView_;
  QPointer<QScrollArea> svwScrollView_;
  QSize scrollContentSize_{0, 0};
  int viewTop_ = 0;
  // Changes only on a real switch between shown and hidden, which filters out repeated focus
  // events.
  bool keyboardShown_ = false;
};
