// The alert makers of the application context: every alert carries the
// application's title and the shared button texts, and is shown at once
// (modeless; the answer comes later through the delegate).
#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "platform/ui/Alert.h"

ui::Alert* QVHelper::showInformationMessage(const QString& message) {
  auto* alert = new ui::Alert(getApplicationTitle(), message);
  alert->setCancelButtonIndex(alert->addButton(tr5("10005")));
  alert->setTag(0);
  alert->open();
  return alert;
}

ui::Alert* QVHelper::showQuestionMessageYesNo(const QString& message, ui::AlertDelegate* target, int tag) {
  auto* alert = new ui::Alert(getApplicationTitle(), message);
  alert->setCancelButtonIndex(alert->addButton(tr5("10000")));
  alert->addButton(tr5("10001"));
  alert->setDelegate(target);
  alert->setTag(tag);
  alert->open();
  return alert;
}

void QVHelper::showQuestionMessageWith2Buttons(const QString& message, const QString& button1Text,
                                               const QString& button2Text, ui::AlertDelegate* target,
                                               int tag) {
  auto* alert = new ui::Alert(getApplicationTitle(), message);
  alert->setCancelButtonIndex(alert->addButton(button1Text));
  alert->addButton(button2Text);
  alert->setDelegate(target);
  alert->setTag(tag);
  alert->open();
}
