#pragma once
// Texts by five-digit key in the active language. The tables lie among the
// resources, one folder per language ("en.lproj", "sv.lproj"), each holding
// "Localizable.strings" with lines of the form  "00300" = "Open";
// English is the default table.

#include <QHash>
#include <QString>

class QVLocalizationSystem {
 public:
  static QVLocalizationSystem* sharedLocalSystem();

  // The active table's text, or the key itself when the table lacks it.
  QString localizedStringForKey(const QString& key) const;
  // Activates "<language>.lproj" when it exists, else the default table.
  void setLanguage(const QString& language);
  void resetLocalization();

  // The language whose table is active ("en" for the default).
  QString activeLanguage() const { return active_; }

  // Reads a table file; empty when missing or unreadable.
  static QHash<QString, QString> readTable(const QString& path);
  // The name of the default table's language.
  static QString defaultLanguage() { return QStringLiteral("en"); }

 private:
  QVLocalizationSystem();
  bool load(const QString& language);

  QHash<QString, QString> table_;
  QString active_;
};

// Shortcut: the text of a key in the active language.
inline QString tr5(const QString& key) {
  return QVLocalizationSystem::sharedLocalSystem()->localizedStringForKey(key);
}
