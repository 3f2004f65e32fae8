/*
 * Declares a screen around a single text box, which exists only once loadLayout has run.
 */
#pragma once
// The terms text, read-only, opened from the settings screen.
#include <QPointer>

#include "platform/ui/Screen.h"

#include <QTextEdit>

class QVTermsAndConditionsVC : public ui::Screen {
  Q_OBJECT
 public:
  static QVTermsAndConditionsVC* newInstance();

  void loadLayout(bool phone) override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void btnBack_Click();
  QTextEdit* txtViwContent() const { return txtViwContent_; }

 private:
  // Becomes null by itself when the box is deleted with its parent.
  QPointer<QTextEdit> txtViwContent_;
};
