// The login reply: rights, validity and the symbol catalogue it carries.
#include "ContextFixture.h"
#include "context/QVLoginInfo.h"
#include "context/QVSymbolAllGroups.h"
#include "platform/Files.h"

namespace {

using LoginReply = ContextTest;

QVariantMap symbol(const QString& id, const QString& name, const QString& icon = "http://h/i.png") {
  return {{"SymbolID", id}, {"SymbolName", name}, {"FormIcon", icon}, {"FormURL", "http://h/f?id=" + id}};
}

TEST_F(LoginReply, RightsAndTexts) {
  const QVariantMap extra{
      {"StartStopTitle", "Start/Stop"},
      {"StartStopURL", "http://h/ss"},
      {"HelpFileURL", "http://h/help"},
      {"ShowRemoveAll", true},
      {"ShowExportMeny", true},
      {"ShowSaveButton", false},
      {"ShowStartStop", "YES"},  // wrong type: missing
      {"AvailibleCommands", QVariantMap{{"IsCommandDrawShapeAllowed", true},
                                        {"IsCommandDrawRulerAllowed", true},
                                        {"IsCommandDrawLineAllowed", qint64(1)}}},
  };
  const auto info = QVLoginInfo::initWithDictionary(reply("u1", "Mivon", true, extra));
  EXPECT_TRUE(info->isLoggedIn());
  EXPECT_EQ(info->applicationName(), "Mivon");
  EXPECT_EQ(info->userId(), "u1");
  EXPECT_EQ(info->companyId(), "C7");
  EXPECT_EQ(info->startStopTitle(), "Start/Stop");
  EXPECT_EQ(info->helpFileURL(), "http://h/help");
  EXPECT_TRUE(info->isShowRemoveAll());
  EXPECT_TRUE(info->isShowExportMenu());
  EXPECT_FALSE(info->isShowSaveButton());
  EXPECT_FALSE(info->isShowStartStop());
  EXPECT_TRUE(info->isCommandDrawShapeAllowed());
  EXPECT_TRUE(info->isCommandDrawRulerAllowed());
  EXPECT_FALSE(info->isCommandDrawLineAllowed());
  EXPECT_FALSE(info->isCommandMarkShapeAllowed());
  EXPECT_FALSE(info->isCommandCameraPlacementAllowed());

  // Without "AvailibleCommands" every tool is dimmed; without "LoginInfo"
  // everything is default.
  const auto bare = QVLoginInfo::initWithDictionary(reply("u1"));
  EXPECT_FALSE(bare->isCommandDrawShapeAllowed() || bare->isCommandMarkShapeAllowed() ||
               bare->isCommandDrawAreaAllowed() || bare->isCommandDrawTextAllowed() ||
               bare->isCommandDrawRulerAllowed() || bare->isCommandCameraPlacementAllowed() ||
               bare->isCommandDrawLineAllowed());
  const auto none = QVLoginInfo::initWithDictionary(QVariantMap{{"Other", 1}});
  EXPECT_FALSE(none->isLoggedIn());
  EXPECT_EQ(none->applicationName(), "");
}

TEST_F(LoginReply, UnsafeUserIdentifiersAreRefused) {
  for (const QString& id : QStringList{"", ".", "..", "a/b", "/", QString("x") + QChar(0)}) {
    EXPECT_FALSE(QVLoginInfo::initWithDictionary(reply(id))->isLoggedIn()) << id.toStdString();
  }
  EXPECT_TRUE(QVLoginInfo::initWithDictionary(reply("...x"))->isLoggedIn());
  EXPECT_TRUE(QVLoginInfo::initWithDictionary(reply("user 1"))->isLoggedIn());
}

TEST_F(LoginReply, CatalogueIsSortedCountedAndSizesThePicker) {
  const QVariantMap groups{
      {"Fire", QVariantMap{{"k1", symbol("1", "extinguisher")},
                           {"k2", symbol("2", "Alarm")},
                           {"k3", symbol("3", "Zone")},
                           {"k4", symbol("4", "alarm bell")}}},
      {"Doors", QVariantMap{{"x", symbol("5", "Fire door with a long name")}}},
      {"Odd", "not a dictionary"},
  };
  h()->initWithOtherInfo();
  h()->readLoginInfo(reply("u1", "Pelko Zezare", true, {{"PelkoSymbols", groups}}));
  const QVSymbolAllGroups* all = h()->symbolAllGroups();
  EXPECT_EQ(all->groupsCount(), 3);
  EXPECT_EQ(all->allSymbolsCount(), 5);
  EXPECT_EQ(all->nMaxCharacters(), 26);
  EXPECT_EQ(all->getGroupNameAtGroupIndex(1), "Fire");
  EXPECT_EQ(all->getGroupCountAtGroupIndex(1), 4);
  QStringList names;
  for (int r = 0; r < 4; ++r) names << all->getSymbolInfoWithIndexPath(1, r)->symbolName();
  // Upper case before lower case.
  EXPECT_EQ(names, QStringList({"Alarm", "Zone", "alarm bell", "extinguisher"}));
  EXPECT_EQ(all->getSymbolInfoAtGroupIndex(1, 0)->symbolPathFile(), h()->pathSymbols() + "/Alarm.png");
  EXPECT_EQ(all->getSymbolInfoAtGroupIndex(9, 0), nullptr);
  EXPECT_EQ(all->getGroupCountAtGroupIndex(-1), 0);

  // Short names: at least 15.
  h()->readLoginInfo(reply("u1", "Pelko Zezare", true,
                           {{"PelkoSymbols", QVariantMap{{"G", QVariantMap{{"a", symbol("1", "Nine char")}}}}}}));
  EXPECT_EQ(h()->symbolAllGroups()->nMaxCharacters(), 15);

  // A refusal without a catalogue empties it.
  h()->readLoginInfo(reply("u1", "Pelko Zezare", false));
  EXPECT_EQ(h()->symbolAllGroups()->groupsCount(), 0);
  EXPECT_EQ(h()->symbolAllGroups()->allSymbolsCount(), 0);
  EXPECT_EQ(h()->symbolAllGroups()->nMaxCharacters(), 15);
  EXPECT_TRUE(h()->symbolAllGroups()->groupsDictionary().isEmpty());
}

TEST_F(LoginReply, IconAddressEscapedOnceAndIconFilesStayInSymbols) {
  h()->initWithOtherInfo();
  const QVariantMap groups{
      {"A", QVariantMap{{"1", symbol("1", "a/b", QString::fromUtf8("http://h/ikon för dörr.png?x=1&y=50%"))}}},
      {"B", QVariantMap{{"1", symbol("2", "a/b")}}},
  };
  h()->readLoginInfo(reply("u1", "Sorel", true, {{"PelkoSymbols", groups}}));
  const auto s = h()->symbolAllGroups()->getSymbolInfoAtGroupIndex(0, 0);
  const QString escaped = "http://h/ikon%20f%C3%B6r%20d%C3%B6rr.png?x=1&y=50%25";
  EXPECT_EQ(s->formIcon(), escaped);
  EXPECT_EQ(s->symbolNameWithExt(), "a/b.png");
  EXPECT_EQ(s->symbolPathFile(), h()->pathSymbols() + "/a_b.png");
  // Same name in two groups: one icon file.
  EXPECT_EQ(h()->symbolAllGroups()->getSymbolInfoAtGroupIndex(1, 0)->symbolPathFile(), s->symbolPathFile());

  // A placed symbol keeps exactly the escaped address however often stored.
  QVariantMap record = s->getDictionary();
  for (int i = 0; i < 3; ++i) record = QVSymbolInfo::initWithDictionary(record)->getDictionary();
  EXPECT_EQ(record.value("FormIcon").toString(), escaped);
  EXPECT_EQ(record.keys(), QStringList({"FormIcon", "FormURL", "SymbolID", "SymbolName"}));
  const auto copy = s->clone();
  EXPECT_NE(copy.get(), s.get());
  EXPECT_EQ(copy->symbolPathFile(), s->symbolPathFile());
  EXPECT_EQ(copy->formURL(), s->formURL());
}

}  // namespace
