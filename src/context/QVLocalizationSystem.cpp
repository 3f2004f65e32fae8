/*
 * Looks up texts by key in one in-memory table that is replaced as a whole when the language
 * changes. load checks the language's name and folder, then readTable parses the strings file with
 * two small scanners that move a shared position forward. A language that cannot be loaded gives
 * way to the default one; if that is missing too, the table is empty and lookups return the keys
 * themselves.
 */
#include "context/QVLocalizationSystem.h"


#include "platform/Files.h"
#include "platform/Resources.h"

namespace {

QString tablePath(const QString& language) {
  return res::path(language + ".lproj/Localizable.strings");
}

// Reads one quoted string starting at text[i] == '"'; advances i past it.
bool readQuoted(const QString& text, qsizetype& i, QString& out) {
  if (i >= text.size() || text[i] != u'"') return false;
  ++i;
  out.clear();
  while (i < text.size()) {
    const QChar c = text[i++];
    if (c == u'"') return true;
    if (c == u'\\' && i < text.size()) {
      // The character after a backslash is taken here, so an escaped quote does not end the
      // string: a\"b is read as a"b.
      const QChar e = text[i++];
      if (e == u'n')
        out += u'\n';
      else if (e == u't')
        out += u'\t';
      else
        out += e;
    } else {
      out += c;
    }
  }
  // The text ended before the closing quote. out holds a partial string, which readTable drops by
  // stopping before its insert.
  return false;
}

void skipSpaceAndComments(const QString& text, qsizetype& i) {
  while (i < text.size()) {
    if (text[i].isSpace()) {
      ++i;
    } else if (text.mid(i, 2) == QLatin1String("/*")) {
      const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
      // An unclosed comment swallows the rest of the text, which ends the parse quietly.
      i = end < 0 ? text.size() : end + 2;
    } else if (text.mid(i, 2) == QLatin1String("//")) {
      const qsizetype end = text.indexOf(u'\n', i);
      i = end < 0 ? text.size() : end + 1;
    } else {
      return;
    }
  }
}

}  // namespace

QVLocalizationSystem* QVLocalizationSystem::sharedLocalSystem() {
  // A function-local static is made once even when first used from two
  // threads at the same time.
  static QVLocalizationSystem* shared = new QVLocalizationSystem();
  return shared;
}

QVLocalizationSystem::QVLocalizationSystem() { resetLocalization(); }

// Stops at the first malformed entry and returns what was read before it, so one bad line hides
// all later keys. A repeated key keeps its last value.
QHash<QString, QString> QVLocalizationSystem::readTable(const QString& path) {
  QHash<QString, QString> table;
  const auto bytes = files::readAll(path);
  if (!bytes) return table;
  const QString text = QString::fromUtf8(*bytes);
  qsizetype i = 0;
  QString key, value;
  while (true) {
    skipSpaceAndComments(text, i);
    if (i >= text.size()) break;
    if (!readQuoted(text, i, key)) break;
    skipSpaceAndComments(text, i);
    if (i >= text.size() || text[i] != u'=') break;
    ++i;
    skipSpaceAndComments(text, i);
    if (!readQuoted(text, i, value)) break;
    skipSpaceAndComments(text, i);
    // The semicolon is optional: "a" = "1" "b" = "2" gives two entries.
    if (i < text.size() && text[i] == u';') ++i;
    table.insert(key, value);
  }
  return table;
}

// Both checks come before the assignments, so a refused language leaves the active table
// untouched. A folder whose strings file is missing still counts as loaded, with an empty table.
bool QVLocalizationSystem::load(const QString& language) {
  if (!files::isSafeName(language + ".lproj")) return false;
  if (!files::isDir(res::path(language + ".lproj"))) return false;
  table_ = readTable(tablePath(language));
  active_ = language;
  return true;
}

QString QVLocalizationSystem::localizedStringForKey(const QString& key) const {
  const auto it = table_.constFind(key);
  return it == table_.constEnd() ? key : *it;
}

void QVLocalizationSystem::setLanguage(const QString& language) {
  if (!load(language)) resetLocalization();
}

// Calls load and not setLanguage, which would call back here without end if the default folder
// were missing.
void QVLocalizationSystem::resetLocalization() {
  if (!load(defaultLanguage())) {
    table_.clear();
    active_ = defaultLanguage();
  }
}
