// User settings: per-user entries in "Settings.plist", defaults, the page-size
// rule and the current tool's shape type.
#include "support/FreshContext.h"
#include "ContextFixture.h"
#include "context/QVFolderInfo.h"
#include "context/QVLoginCredentialsInfo.h"
#include "context/QVSettings.h"
#include "platform/Files.h"
#include "platform/Plist.h"

namespace {

using Settings = ContextTest;

// Colours compare as "red,green,blue,alpha" text with six decimals, so the mark colour is the
// normal red at half opacity.
TEST_F(Settings, DefaultsAndShapeTypes) {
  QVSettings s;
  EXPECT_EQ(QVHelper::getStringFromColor(s.normalShapeColor()), "1.000000,0.000000,0.000000,1.000000");
  EXPECT_EQ(QVHelper::getStringFromColor(s.markShapeColor()), "1.000000,0.000000,0.000000,0.500000");
  EXPECT_EQ(QVHelper::getStringFromColor(s.areaShapeColor()), "0.000000,0.000000,1.000000,1.000000");
  EXPECT_EQ(s.loadDataFrom(), LOAD_DATA_FROM_DEVICE);
  EXPECT_EQ(s.fingerToPointGap(), 30);
  EXPECT_EQ(s.language(), "01001");
  EXPECT_TRUE(s.isMetric());
  EXPECT_EQ(s.allLanguageCodesArray(), QStringList({"01001", "01002"}));
  EXPECT_EQ(s.allLanguagesDictionary().value("01002"), "sv");

  // The index is the command and the value its shape type. Several commands share a type: 5 and 7
  // both give 3, 8 and 9 both give 4, and 0, 4, 6, 10 and 11 give 0.
  const int expected[] = {0, 1, 2, 5, 0, 3, 0, 3, 4, 4, 0, 0};
  for (int c = 0; c < 12; ++c) {
    s.setCurrentCommand(c);
    EXPECT_EQ(s.getCurrentShapeType(), expected[c]) << c;
  }
  // A command beyond the table reads as shape type 0, like the commands that have no shape of
  // their own.
  s.setCurrentCommand(42);
  EXPECT_EQ(s.getCurrentShapeType(), 0);
}

// Logs a user in and returns the settings object in use.
QVSettings* login(QVHelper* h, const QString& userId) {
  // The pointer is fetched after the reply has been read, and callers assign it anew at each login
  // instead of keeping the one from the user before.
  h->readLoginInfo(ContextTest::reply(userId));
  return h->settings();
}

TEST_F(Settings, TwoUsersInOneFileStayApart) {
  h()->initWithOtherInfo();
  QVSettings* s = login(h(), "alice");
  s->setIsMetric(false);
  s->setFingerToPointGap(12);
  s->setLoadDataFrom(LOAD_DATA_FROM_SERVER);
  // The language takes effect at once: the text looked up under "10000" is already Swedish below,
  // and goes back to English when Bob logs in.
  s->setCurrentLanguage("01002");
  // The path is absolute here, but the entry stores it relative to the PDF folder, as the checks
  // on the XML and on lastOpenedPdfFile() show.
  h()->currentfolderInfo()->updateCurrentPdfPathFile(h()->pathPdfs() + "/Pelko Zezare Files/P1/A.pdf");
  ASSERT_TRUE(s->writePlist());
  EXPECT_EQ(tr5("10000"), "Ja");

  // Bob logs in next in the same run: he gets the defaults, not Alice's.
  s = login(h(), "bob");
  EXPECT_TRUE(s->isMetric());
  EXPECT_EQ(s->fingerToPointGap(), 30);
  EXPECT_EQ(s->loadDataFrom(), LOAD_DATA_FROM_DEVICE);
  EXPECT_EQ(s->language(), "01001");
  EXPECT_EQ(s->lastOpenedPdfFile(), "");
  EXPECT_EQ(tr5("10000"), "Yes");
  // Bob changes a value Alice never touched, so a mix-up between the two entries would show in
  // either direction.
  s->setIsShowLockSymbol(false);
  h()->currentfolderInfo()->updateCurrentPdfPathFile(h()->getStartupPdfPathFile());
  ASSERT_TRUE(s->writePlist());

  // Bob's write came last, so finding Alice's key and path here proves that writePlist() merges
  // one entry into the file and does not replace the others.
  const QString xml = plistutilXml(h()->pathFileSettingsPlist());
  EXPECT_TRUE(xml.contains("<key>alice</key>"));
  EXPECT_TRUE(xml.contains("<key>bob</key>"));
  EXPECT_TRUE(xml.contains("<string>Pelko Zezare Files/P1/A.pdf</string>"));
  EXPECT_TRUE(xml.contains("<string>startup.pdf</string>"));

  // A new run: Alice again reads her own values back.
  testsupport::freshContext();
  // The new context has to be initialised again before a login, in the same order as at the start
  // of the test.
  h()->initWithOtherInfo();
  s = login(h(), "alice");
  EXPECT_FALSE(s->isMetric());
  EXPECT_EQ(s->fingerToPointGap(), 12);
  EXPECT_EQ(s->loadDataFrom(), LOAD_DATA_FROM_SERVER);
  EXPECT_EQ(s->language(), "01002");
  EXPECT_EQ(s->lastOpenedPdfFile(), "Pelko Zezare Files/P1/A.pdf");
  // Still the default, although Bob's entry in the same file holds false.
  EXPECT_TRUE(s->isShowLockSymbol());
  EXPECT_EQ(tr5("10000"), "Ja");
  s = login(h(), "bob");
  EXPECT_FALSE(s->isShowLockSymbol());
  EXPECT_EQ(s->lastOpenedPdfFile(), "startup.pdf");
}

TEST_F(Settings, MissingKeysAndWrongTypesReadAsTheFileTableSays) {
  h()->getProjectFilesPath();
  // The tree is user id, then "Settings", then the values. The entry for "u" mixes an empty text,
  // texts where a flag and a number belong, a number where a text belongs, and keys left out
  // altogether.
  const QVariantMap root{
      {"u", QVariantMap{{"Settings", QVariantMap{{"Language", ""},
                                                 {"IsMetric", "YES"},
                                                 {"FingerToPointGap", "twelve"},
                                                 {"LastOpenedPdfFile", qint64(5)}}}}},
      {"broken", "not a dictionary"},
  };
  ASSERT_TRUE(plist::writeXmlFile(h()->pathFileSettingsPlist(), root));
  QVSettings* s = login(h(), "u");
  // An empty language code falls back to the default language. The flags below do not fall back:
  // once an entry exists, a text such as "YES" or a missing key reads as false, even where the
  // default is true.
  EXPECT_EQ(s->language(), "01001");
  EXPECT_FALSE(s->isMetric());
  EXPECT_FALSE(s->isShowDeleteSymbol());
  EXPECT_FALSE(s->isDoubleTapZoom());
  // "LoadDataFrom" is absent from the entry and reads as 1.
  EXPECT_EQ(s->loadDataFrom(), 1);
  // Text that is no number gives 0, not the default gap of 30. The default applies only when the
  // user has no usable entry.
  EXPECT_EQ(s->fingerToPointGap(), 0);
  EXPECT_EQ(s->lastOpenedPdfFile(), "");
  // An entry that is no dictionary is like no entry: defaults.
  s = login(h(), "broken");
  EXPECT_TRUE(s->isMetric());
  EXPECT_EQ(s->fingerToPointGap(), 30);

  // A settings file that is no property list at all changes nothing either.
  ASSERT_TRUE(files::writeAtomic(h()->pathFileSettingsPlist(), "garbage"));
  // The same user read false for isMetric() from the earlier file. True here shows that the login
  // reads the file again and drops the old values.
  s = login(h(), "u");
  EXPECT_TRUE(s->isMetric());
  // Writing replaces the garbage with a readable file holding the entry.
  ASSERT_TRUE(s->writePlist());
  EXPECT_TRUE(plist::readDictFile(h()->pathFileSettingsPlist())->contains("u"));
}

TEST_F(Settings, PaperSizeTable) {
  // w and h are the page size, f the expected width factor, scale the drawing scale, and symbol
  // and text the export divisors. The factor is 1436 / (w + h) rounded to two places: 1191 + 842 =
  // 2033 gives 0.706, so 0.71, and 6000 + 5000 = 11000 gives 0.13.
  const struct {
    double w, h;
    float f;
    double scale;
    float symbol, text;
  } table[] = {
      {595, 842, 1.0f, 27.2727, 4, 0.75f},     // A4 portrait: 1436 / 1437 to two places
      {1191, 842, 0.71f, 27.2727, 4, 0.75f},   // A3 landscape: first row, not the second
      {842, 595, 1.0f, 27.2727, 4, 0.75f},     // A4 landscape
      {1684, 1191, 0.5f, 45.8559, 6, 0.5f},    // A2 landscape
      {2384, 1684, 0.35f, 60.0, 8, 0.375f},    // A1 landscape
      {3370, 2384, 0.25f, 92.0454, 10, 0.3f},  // A0 landscape
      {4768, 3370, 0.18f, 129.8083, 12, 0.25f},
      {6000, 5000, 0.13f, 0.13, 12, 0.25f},    // no row: the scale is f
      {500, 842.9, 1.07f, 1.07, 12, 0.25f},    // narrow page: no row either
  };
  for (const auto& c : table) {
    // Each row needs new scales, because a drawing scale that is already set is kept and would
    // hide what the next row gives.
    QVDrawingScales scales;
    QVDrawingScales* st = &scales;
    QVSettings s;
    s.updateSettingsAccordingToDrawingSize(QSizeF(c.w, c.h), scales);
    EXPECT_FLOAT_EQ(s.normalShapeWidthDefault(), c.f) << c.w;
    // The mark, area and text sizes are 10, 2 and 15 times the factor, so the A3 row expects 7.1,
    // 1.42 and 10.65. The product is formed in double and narrowed once.
    EXPECT_FLOAT_EQ(s.markShapeWidthDefault(), float(10 * double(c.f))) << c.w;
    EXPECT_FLOAT_EQ(s.areaShapeWidthDefault(), float(2 * double(c.f))) << c.w;
    EXPECT_FLOAT_EQ(s.textFontSize(), float(15 * double(c.f))) << c.w;
    EXPECT_NEAR(st->userDrawingScale, c.scale, 1e-6) << c.w;
    EXPECT_FLOAT_EQ(st->symbolScaleDownValueWhileExport, c.symbol) << c.w;
    EXPECT_FLOAT_EQ(st->textScaleDownValueWhileExport, c.text) << c.w;
  }
}

TEST_F(Settings, PaperSizeRuleKeepsASetScaleAndIgnoresEmptyPages) {
  QVDrawingScales scales;
  QVDrawingScales* st = &scales;
  // Any scale set beforehand wins over the table. The widths still follow the page, but this size
  // would otherwise give 27.2727 and a symbol divisor of 4; both scales stay as they were.
  st->userDrawingScale = 50;
  QVSettings s;
  s.updateSettingsAccordingToDrawingSize(QSizeF(1191, 842), scales);
  EXPECT_FLOAT_EQ(s.normalShapeWidthDefault(), 0.71f);
  EXPECT_EQ(st->userDrawingScale, 50);
  EXPECT_EQ(st->symbolScaleDownValueWhileExport, 1.0f);

  // Zero, a sum below one, negative and not-a-number sizes. Without a guard, 0.5 + 0.4 = 0.9 would
  // give a factor of about 1596, and a zero sum would divide by zero.
  for (const QSizeF size : {QSizeF(0, 0), QSizeF(0.5, 0.4), QSizeF(-10, -10), QSizeF(NAN, 5)}) {
    QVSettings fresh;
    QVDrawingScales unused;
    fresh.updateSettingsAccordingToDrawingSize(size, unused);
    EXPECT_EQ(fresh.normalShapeWidthDefault(), 1.0f);
    // This is the telling check: a factor of 1 would have made the font size 15, while the normal
    // and mark widths would look the same as untouched ones.
    EXPECT_EQ(fresh.textFontSize(), 1.0f);
    EXPECT_EQ(fresh.markShapeWidthDefault(), 10.0f);
  }
}

}  // namespace
