/*
 * Fills the whole screen with one text box and puts a back button in the bar. The box is made in
 * loadLayout, which therefore has to run before viewDidLoad puts the text in.
 */
#include "screens/QVTermsAndConditionsVC.h"

#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "platform/ui/NavigationStack.h"

// Each call gives a new screen with no parent set here.
QVTermsAndConditionsVC* QVTermsAndConditionsVC::newInstance() { return new QVTermsAndConditionsVC; }

void QVTermsAndConditionsVC::loadLayout(bool) {
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  txtViwContent_ = new QTextEdit(this);
  txtViwContent_->setObjectName("txtViwContent");
  box->addWidget(txtViwContent_);
}

void QVTermsAndConditionsVC::viewDidLoad() {
  QToolButton* back = makeBarButton(tr5("10013"), [this] { btnBack_Click(); });
  back->setObjectName("btnBack");
  setLeftBarItems({back});
  txtViwContent_->setPlainText(QVHelper::getTermsAndConditionsInfo());
  txtViwContent_->setReadOnly(true);
}

void QVTermsAndConditionsVC::viewWillAppear(bool) {
  setTitle(tr5("00918"));
  const auto left = leftBarItems();
  // Title and button text are looked up again at each appearance, so a language changed meanwhile
  // shows.
  if (!left.isEmpty()) left.first()->setText(tr5("10013"));
}

void QVTermsAndConditionsVC::btnBack_Click() { QVHelper::navigateToPreviousView(navigationStack()); }
