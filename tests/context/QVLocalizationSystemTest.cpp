// Texts by key: look-up, missing keys, language switches and the tables'
// completeness.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

#include "context/QVLocalizationSystem.h"
#include "platform/Files.h"
#include "platform/Resources.h"
#include "support/TempDir.h"

namespace {

QHash<QString, QString> table(const QString& lang) {
  return QVLocalizationSystem::readTable(res::path(lang + ".lproj/Localizable.strings"));
}

TEST(QVLocalizationSystem, MissingKeyShowsTheKey) {
  auto* l = QVLocalizationSystem::sharedLocalSystem();
  l->resetLocalization();
  EXPECT_EQ(l->localizedStringForKey("99999"), "99999");
  EXPECT_EQ(l->localizedStringForKey("10000"), "Yes");
  EXPECT_EQ(tr5("10001"), "No");
}

TEST(QVLocalizationSystem, MissingLanguageFallsBackToDefaultNotPrevious) {
  auto* l = QVLocalizationSystem::sharedLocalSystem();
  l->setLanguage("sv");
  EXPECT_EQ(l->localizedStringForKey("10000"), "Ja");
  EXPECT_EQ(l->activeLanguage(), "sv");
  l->setLanguage("de");
  EXPECT_EQ(l->localizedStringForKey("10000"), "Yes");
  l->setLanguage("sv");
  l->setLanguage("");
  EXPECT_EQ(l->localizedStringForKey("10000"), "Yes");
  // A name that is not one folder name never reaches outside the resources.
  l->setLanguage("sv");
  l->setLanguage("../sv");
  EXPECT_EQ(l->localizedStringForKey("10000"), "Yes");
  l->resetLocalization();
}

TEST(QVLocalizationSystem, TableFormat) {
  testsupport::TempDir dir;
  const QString path = dir.file("t.strings");
  ASSERT_TRUE(files::writeAtomic(path,
                                 "/* comment */\n\"00001\" = \"Say \\\"hi\\\"\";\n"
                                 "// line comment\n\"00002\"=\"two\\nlines\";\n\"00003\" = \"åäö\";\n"));
  const auto t = QVLocalizationSystem::readTable(path);
  EXPECT_EQ(t.value("00001"), "Say \"hi\"");
  EXPECT_EQ(t.value("00002"), "two\nlines");
  EXPECT_EQ(t.value("00003"), QString::fromUtf8("åäö"));
  EXPECT_TRUE(QVLocalizationSystem::readTable(dir.file("missing")).isEmpty());
}

TEST(QVLocalizationSystem, BothTablesHoldTheSameKeysWithTexts) {
  const auto en = table("en"), sv = table("sv");
  ASSERT_GT(en.size(), 140);
  EXPECT_EQ(en.size(), sv.size());
  static const QRegularExpression fiveDigits("^[0-9]{5}$");
  for (auto it = en.constBegin(); it != en.constEnd(); ++it) {
    EXPECT_TRUE(fiveDigits.match(it.key()).hasMatch()) << it.key().toStdString();
    EXPECT_FALSE(it.value().isEmpty()) << it.key().toStdString();
    ASSERT_TRUE(sv.contains(it.key())) << it.key().toStdString();
    EXPECT_FALSE(sv.value(it.key()).isEmpty()) << it.key().toStdString();
  }
  // The count placeholder of the upload question is in both languages.
  EXPECT_TRUE(en.value("00315").contains("%ld"));
  EXPECT_TRUE(sv.value("00315").contains("%ld"));
  // The language names.
  EXPECT_EQ(en.value("01001"), "English");
  EXPECT_EQ(sv.value("01002"), "Svenska");
}

}  // namespace
