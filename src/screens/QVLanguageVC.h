#pragma once
// The list of languages opened from the settings screen: one row per
// language code of the settings, with its flag; choosing a row switches the
// texts of the application and of the settings screen at once.

#include <QIcon>
#include <QListWidget>
#include <QPointer>
#include <QSize>

#include "platform/ui/Screen.h"

class QVSettingsVC;

class QVLanguageVC : public ui::Screen {
  Q_OBJECT
 public:
  // The settings screen that opened it (closes it and takes the switch).
  explicit QVLanguageVC(QVSettingsVC* settingsScreen);

  void updateAllAsPerSelectedLanguage(const QString& code);
  void tableViewDidSelectRow(int row);
  QSize preferredContentSize() const;
  QListWidget* tvwLanguages() const { return tvwLanguages_; }
  // The flag of a language code, drawn.
  static QIcon flagOfLanguage(const QString& code);

  void loadLayout(bool phone) override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

 private:
  QPointer<QVSettingsVC> settingsScreen_;
  QPointer<QListWidget> tvwLanguages_;
};
