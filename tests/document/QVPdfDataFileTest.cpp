#include "document/QVPdfDataFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Plist.h"
#include "support/PdfDataFixtures.h"
#include "support/TempDir.h"

using namespace pdfdata;

namespace {

QVariantMap fixtureRoot(const QString& name) {
  auto root = plist::readDictFile(testsupport::pdfDataFixture(name));
  EXPECT_TRUE(root) << name.toStdString();
  return root.value_or(QVariantMap());
}

QVariantMap pagesOf(const QVariantMap& root) {
  return root.value("3.1").toMap().value("Pages").toMap();
}

}  // namespace

TEST(PdfDataFile, FileNamesOfTheTwoCopies) {
  EXPECT_EQ(localFileName("Plan A"), "Plan A_Local.plist");
  EXPECT_EQ(serverFileName("Plan A"), "Plan A.plist");
}

TEST(PdfDataFile, PageScalesReadSafely) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    QVariant info;
    float scale;
    double drawing;
  } cases[] = {
      {QVariantMap{{"PdfScaleToScale1", 2.0}, {"UserDrawingScale", 10.0}}, 2.0f, 10.0},
      {QVariantMap{}, 1.0f, 1.0},                                     // both missing
      {QVariantMap{{"PdfScaleToScale1", 0.0}, {"UserDrawingScale", 0.0}}, 1.0f, 1.0},
      {QVariantMap{{"PdfScaleToScale1", nan}}, 1.0f, 1.0},            // non-finite
      {QVariantMap{{"PdfScaleToScale1", 1e300}}, 1.0f, 1.0},          // no float
      {QVariantMap{{"PdfScaleToScale1", "2"}}, 1.0f, 1.0},            // wrong type
      {QVariantMap{{"PdfScaleToScale1", qint64(3)}}, 3.0f, 1.0},
      {QString("not a dictionary"), 1.0f, 1.0},
  };
  for (const Case& c : cases) {
    const PageScales s = readScales(c.info);
    EXPECT_EQ(s.scaleToScale1FromPlist, c.scale);
    EXPECT_EQ(s.drawingScale, c.drawing);
  }
  EXPECT_EQ(readScales(fixtureRoot("no-scale.plist").value("3.1").toMap()["Pages"].toMap()["1"]
                           .toMap()["General Info"])
                .scaleToScale1FromPlist,
            1.0f);
}

TEST(PdfDataFile, PageRecordsOfThePagedLayout) {
  const QVariantMap root = fixtureRoot("paged-1-3.plist");
  EXPECT_TRUE(hasVersion(root));
  EXPECT_TRUE(pageRecord(root, 1));
  EXPECT_FALSE(pageRecord(root, 2));
  EXPECT_TRUE(pageRecord(root, 3));
  EXPECT_FALSE(pageRecord(QVariantMap{{"3.1", QVariantMap{}}}, 1));
  EXPECT_FALSE(pageRecord(QVariantMap{{"3.1", "text"}}, 1));
  const QVariantMap older = fixtureRoot("older-layout.plist");
  EXPECT_FALSE(hasVersion(older));
  EXPECT_TRUE(olderLayoutEntry(older, "Plan"));
  EXPECT_FALSE(olderLayoutEntry(older, "Other"));
}

TEST(PdfDataFile, SavingOnePageKeepsTheOthersAndUnknownKeys) {
  testsupport::TempDir dir;
  const QString path = testsupport::installPdfDataFixture("paged-1-3.plist", dir.path(),
                                                          "Plan_Local.plist");
  forgetCachedFiles();
  auto root = readRoot(path);
  ASSERT_TRUE(root);
  const QVariantMap page2{{"General Info", generalInfo(1.5, 2.0, 10.0, "Pelko")},
                          {"Shapes", QVariantList{}}};
  ASSERT_TRUE(writeRoot(path, mergePage(*root, "Plan", 2, page2)));

  auto back = testsupport::readBackThroughPlistutil(path);
  ASSERT_TRUE(back);
  const QVariantMap original = fixtureRoot("paged-1-3.plist");
  const QVariantMap pages = pagesOf(*back);
  EXPECT_EQ(pages.keys(), (QStringList{"1", "2", "3"}));
  EXPECT_EQ(pages["1"], pagesOf(original)["1"]);
  EXPECT_EQ(pages["3"], pagesOf(original)["3"]);
  EXPECT_EQ(pages["2"].toMap()["General Info"].toMap()["PdfScaleToScale1"].toDouble(), 2.0);
  EXPECT_EQ(back->value("Unknown"), original.value("Unknown"));
  EXPECT_EQ(back->value("3.1").toMap().value("Unknown inside"), "kept");
}

TEST(PdfDataFile, MergeDropsTheOlderLayoutButNeverTheVersionDictionary) {
  const QVariantMap page{{"Shapes", QVariantList{}}};
  const QVariantMap merged = mergePage(fixtureRoot("older-layout.plist"), "Plan", 1, page);
  EXPECT_FALSE(merged.contains("Plan"));
  EXPECT_EQ(pagesOf(merged).keys(), QStringList{"1"});

  // A drawing named "3.1.pdf" has the version key as its base name.
  const QVariantMap named = mergePage(fixtureRoot("named-3.1.plist"), "3.1", 3, page);
  EXPECT_EQ(pagesOf(named).keys(), (QStringList{"1", "2", "3"}));
  EXPECT_EQ(pagesOf(named)["2"], pagesOf(fixtureRoot("named-3.1.plist"))["2"]);
}

TEST(PdfDataFile, NextNumberFromTheHighestRecordNumber) {
  struct Case {
    QStringList numbers;
    qint64 next;
  } cases[] = {{{"2", "7", "abc"}, 8}, {{"-3"}, 1}, {{}, 1}, {{"12"}, 13},
               {{"", " 4", "3x"}, 5}};
  for (const Case& c : cases) EXPECT_EQ(nextNumber(c.numbers), c.next) << c.numbers.join(',').toStdString();
}

TEST(PdfDataFile, UnreadRecordsGoBackWithTheirPage) {
  const QVariantMap own{{"Shapes", QVariantList{QVariantMap{{"ShapeId", "new"}}}},
                        {"Texts", QVariantMap{{"t9", QVariantMap{{"TextId", "t9"}}}}},
                        {"Symbols", QVariantMap{}}};
  const QVariantMap unread{{"Shapes", QVariantList{QVariantMap{{"ShapeId", "old"}}}},
                           {"Texts", QVariantMap{{"t1", QVariantMap{{"TextId", "t1"}}},
                                                 {"t9", QVariantMap{{"TextId", "stale"}}}}},
                           {"Symbols", QString("not a dictionary")}};
  const QVariantMap page = withUnreadRecords(own, unread);
  const QVariantList shapes = page["Shapes"].toList();
  ASSERT_EQ(shapes.size(), 2);
  EXPECT_EQ(shapes[0].toMap()["ShapeId"], "new");
  EXPECT_EQ(shapes[1].toMap()["ShapeId"], "old");
  EXPECT_EQ(page["Texts"].toMap().keys(), (QStringList{"t1", "t9"}));
  EXPECT_EQ(page["Texts"].toMap()["t9"].toMap()["TextId"], "t9");  // the page's own wins
  EXPECT_EQ(page["Symbols"], QVariant(QString("not a dictionary")));
}

TEST(PdfDataFile, UnreadableLocalCopyIsSetAsideBeforeWriting) {
  testsupport::TempDir dir;
  const QString path = testsupport::installPdfDataFixture("corrupt-local.plist", dir.path(),
                                                          "Plan_Local.plist");
  const QByteArray corrupt = *files::readAll(path);
  clk::setSource([] { return QDateTime(QDate(2026, 12, 18), QTime(21, 5, 6, 7), Qt::UTC); });
  forgetCachedFiles();
  EXPECT_FALSE(readRoot(path));
  ASSERT_TRUE(writeRoot(path, mergePage(QVariantMap(), "Plan", 1, QVariantMap())));
  clk::setSource({});

  const QString aside = path + ".unreadable-20261218T210506007Z";
  ASSERT_TRUE(files::exists(aside)) << files::list(dir.path()).join(' ').toStdString();
  EXPECT_EQ(*files::readAll(aside), corrupt);
  auto back = testsupport::readBackThroughPlistutil(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(pagesOf(*back).keys(), QStringList{"1"});
}

TEST(PdfDataFile, WriteReportsFailure) {
  testsupport::TempDir dir;
  EXPECT_FALSE(writeRoot(dir.file("missing-folder/Plan_Local.plist"), QVariantMap()));
  // A value no property list can hold.
  EXPECT_FALSE(writeRoot(dir.file("Plan_Local.plist"),
                         QVariantMap{{"x", std::numeric_limits<double>::infinity()}}));
  EXPECT_FALSE(files::exists(dir.file("Plan_Local.plist")));
}

TEST(PdfDataFile, ReadSeesChangesMadeByOtherWriters) {
  testsupport::TempDir dir;
  const QString path = dir.file("Plan.plist");
  ASSERT_TRUE(writeRoot(path, QVariantMap{{"a", "1"}}));
  EXPECT_EQ(readRoot(path)->value("a"), "1");
  // Rewritten in place by someone else, with the same size.
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  QByteArray bytes = f.readAll();
  bytes.replace("<string>1</string>", "<string>2</string>");
  f.seek(0);
  f.write(bytes);
  f.close();
  EXPECT_EQ(readRoot(path)->value("a"), "2");
  files::remove(path);
  EXPECT_FALSE(readRoot(path));
}

// Saves reuse the XML of the pages they did not change; the file must still
// be exactly what a fresh serialization gives, and a change made to the file
// by another writer must survive the next save.
TEST(PdfDataFile, SavesReuseUnchangedPagesWithoutMaskingChanges) {
  testsupport::TempDir dir;
  const QString path = dir.file("Plan_Local.plist");
  auto page = [](const QString& text) {
    return QVariantMap{{kTexts, QVariantMap{{"t", QVariantMap{{"TextValue", text}, {"FontSize", 14.0}}}}}};
  };
  QVariantMap pages;
  for (int p = 1; p <= 4; ++p) pages.insert(QString::number(p), page(QString("page %1").arg(p)));
  ASSERT_TRUE(writeRoot(path, QVariantMap{{"3.1", QVariantMap{{kPages, pages}}}, {"Other", "kept"}}));

  auto fileIsFresh = [&] {
    forgetCachedFiles();
    auto root = readRoot(path);
    return root && files::readAll(path) == plist::toXml(*root);
  };
  // Page 2 changes twice; pages 1, 3 and 4 come from the kept XML.
  for (const QString& text : {QString("first"), QString("second & <more>")}) {
    ASSERT_TRUE(writePage(path, "Plan", 2, page(text)));
    ASSERT_TRUE(flush());
    auto read = plist::readDictFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(pagesOf(*read).value("2").toMap(), page(text));
    EXPECT_EQ(pagesOf(*read).value("3").toMap(), page("page 3"));
    EXPECT_EQ(read->value("Other"), QVariant("kept"));
  }
  const QByteArray before = *files::readAll(path);
  ASSERT_TRUE(writePage(path, "Plan", 2, page("second & <more>")));
  ASSERT_TRUE(flush());
  EXPECT_EQ(*files::readAll(path), before);  // unchanged pages: the same bytes

  // Another writer changes page 3 in the file; our next save of page 2 keeps it.
  QVariantMap outside = *plist::readDictFile(path);
  QVariantMap version = outside.value("3.1").toMap(), outsidePages = version.value(kPages).toMap();
  outsidePages.insert("3", page("changed elsewhere"));
  version.insert(kPages, outsidePages);
  outside.insert("3.1", version);
  ASSERT_TRUE(plist::writeXmlFile(path, outside));
  ASSERT_TRUE(writePage(path, "Plan", 2, page("third")));
  ASSERT_TRUE(flush());
  auto read = plist::readDictFile(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(pagesOf(*read).value("3").toMap(), page("changed elsewhere"));
  EXPECT_EQ(pagesOf(*read).value("2").toMap(), page("third"));
  EXPECT_TRUE(fileIsFresh());
}

namespace {
QVariantMap textPage(const QString& text) {
  return QVariantMap{{kTexts, QVariantMap{{"t", QVariantMap{{"TextValue", text}}}}}};
}
}  // namespace

// Saves go to the writer thread: a read in between already sees them, and
// after the flush the file holds every one of them.
TEST(PdfDataFile, QueuedSavesAreSeenAtOnceAndAllLand) {
  testsupport::TempDir dir;
  const QString path = testsupport::installPdfDataFixture("paged-1-3.plist", dir.path(), "Plan_Local.plist");
  forgetCachedFiles();
  ASSERT_TRUE(writePage(path, "Plan", 2, textPage("two")));
  ASSERT_TRUE(writePage(path, "Plan", 4, textPage("four")));
  ASSERT_TRUE(exists(path));
  auto seen = readRoot(path);
  ASSERT_TRUE(seen);
  EXPECT_EQ(pagesOf(*seen).keys(), (QStringList{"1", "2", "3", "4"}));
  EXPECT_EQ(pagesOf(*seen)["2"].toMap(), textPage("two"));

  ASSERT_TRUE(flush());
  auto back = testsupport::readBackThroughPlistutil(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(pagesOf(*back).keys(), (QStringList{"1", "2", "3", "4"}));
  EXPECT_EQ(pagesOf(*back)["2"].toMap(), textPage("two"));
  EXPECT_EQ(pagesOf(*back)["4"].toMap(), textPage("four"));
  EXPECT_EQ(pagesOf(*back)["1"], pagesOf(fixtureRoot("paged-1-3.plist"))["1"]);
  EXPECT_EQ(back->value("Unknown"), fixtureRoot("paged-1-3.plist").value("Unknown"));
  // A file that never existed counts as there while its first write is queued.
  const QString fresh = dir.file("New_Local.plist");
  EXPECT_FALSE(exists(fresh));
  ASSERT_TRUE(writePage(fresh, "New", 1, textPage("one")));
  EXPECT_TRUE(exists(fresh));
  ASSERT_TRUE(flush());
  EXPECT_EQ(pagesOf(*plist::readDictFile(fresh))["1"].toMap(), textPage("one"));
}

// A write that fails is no success: its callback runs, the flush says so
// once, and the next read takes the file as it is rather than what was
// queued.
TEST(PdfDataFile, FailedWriteIsReportedAndForgotten) {
  testsupport::TempDir dir;
  const QString kept = dir.file("Plan_Local.plist"), gone = dir.file("missing/Plan_Local.plist");
  ASSERT_TRUE(writeRoot(kept, mergePage(QVariantMap(), "Plan", 1, textPage("on disk"))));
  struct Case {
    QString path;
    QVariantMap page;
    bool existsAfter;
  } cases[] = {
      {kept, QVariantMap{{"x", std::numeric_limits<double>::infinity()}}, true},  // no XML for it
      {gone, textPage("nowhere"), false},                                         // no folder
  };
  for (const Case& c : cases) {
    int failures = 0;
    ASSERT_TRUE(writePage(c.path, "Plan", 2, c.page, [&failures] { ++failures; }));
    EXPECT_FALSE(flush()) << c.path.toStdString();
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(flush());  // reported once
    EXPECT_EQ(exists(c.path), c.existsAfter);
    auto root = readRoot(c.path);
    EXPECT_EQ(bool(root), c.existsAfter);
    if (root) {
      EXPECT_EQ(pagesOf(*root).keys(), QStringList{"1"});
    }
  }
  // The next good save lands with what the file held.
  ASSERT_TRUE(writePage(kept, "Plan", 2, textPage("two")));
  ASSERT_TRUE(flush());
  EXPECT_EQ(pagesOf(*plist::readDictFile(kept)).keys(), (QStringList{"1", "2"}));
}

// What is queued when the process ends is written before it is gone: this
// test runs itself again in a child process that queues saves and exits at
// once.
TEST(PdfDataFile, ExitWritesWhatWasQueued) {
  const QString childDir = qEnvironmentVariable("PZ_EXIT_WRITE_DIR");
  if (!childDir.isEmpty()) {
    for (int p = 1; p <= 3; ++p) writePage(childDir + "/Plan_Local.plist", "Plan", p, textPage(QString("page %1").arg(p)));
    std::exit(0);
  }
  testsupport::TempDir dir;
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("PZ_EXIT_WRITE_DIR", dir.path());
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=PdfDataFile.ExitWritesWhatWasQueued"});
  ASSERT_TRUE(child.waitForFinished(60000));
  ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
  auto back = testsupport::readBackThroughPlistutil(dir.file("Plan_Local.plist"));
  ASSERT_TRUE(back);
  EXPECT_EQ(pagesOf(*back).keys(), (QStringList{"1", "2", "3"}));
  EXPECT_EQ(pagesOf(*back)["3"].toMap(), textPage("page 3"));
}

// Whatever a data file holds, the next save of one of its pages is written
// and reads back: dates beyond what the writer stores and non-finite reals
// anywhere in the tree read as missing.
TEST(PdfDataFile, NothingReadBlocksTheNextSave) {
  testsupport::TempDir dir;
  const QString path = dir.file("Plan_Local.plist");
  const QByteArray xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
      "<key>3.1</key><dict><key>Pages</key><dict><key>2</key><dict>"
      "<key>Shapes</key><array><real>nan</real><dict><key>Scale</key><real>-inf</real></dict></array>"
      "</dict></dict></dict>\n"
      "<key>Far</key><date>2100-01-01T00:00:00Z</date>\n"
      "<key>Near</key><date>2020-05-06T07:08:09Z</date>\n"
      "</dict>\n</plist>\n";
  ASSERT_TRUE(files::writeAtomic(path, xml));
  forgetCachedFiles();
  auto root = readRoot(path);
  ASSERT_TRUE(root);
  const QVariantMap page1{{"General Info", generalInfo(1.0, 1.0, 1.0, "Pelko")}, {"Shapes", QVariantList{}}};
  ASSERT_TRUE(writePage(path, "Plan", 1, page1));
  ASSERT_TRUE(flush());
  auto back = testsupport::readBackThroughPlistutil(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(pagesOf(*back).keys(), (QStringList{"1", "2"}));
  const QVariantList shapes = pagesOf(*back)["2"].toMap()["Shapes"].toList();
  ASSERT_EQ(shapes.size(), 2);
  EXPECT_EQ(shapes[0].toLongLong(), 0);
  EXPECT_TRUE(shapes[1].toMap().isEmpty());
  EXPECT_EQ(back->value("Near").toDateTime(), QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9), Qt::UTC));
}

// The first write of a drawing's local copy starts from the server copy: its
// other pages and keys stay, and a server copy of the older layout gives each
// page the set it showed.
TEST(PdfDataFile, AFirstWriteStartsFromTheServerCopysWholeTree) {
  testsupport::TempDir dir;
  const QString paged = testsupport::installPdfDataFixture("paged-1-3.plist", dir.path(), "Plan.plist");
  forgetCachedFiles();
  const QString local = dir.file("Plan_Local.plist");
  ASSERT_TRUE(writePage(local, "Plan", 2, textPage("two"), {}, paged, 3));
  ASSERT_TRUE(flush());
  auto back = testsupport::readBackThroughPlistutil(local);
  ASSERT_TRUE(back);
  const QVariantMap server = fixtureRoot("paged-1-3.plist");
  EXPECT_EQ(pagesOf(*back).keys(), (QStringList{"1", "2", "3"}));
  EXPECT_EQ(pagesOf(*back)["1"], pagesOf(server)["1"]);
  EXPECT_EQ(pagesOf(*back)["3"], pagesOf(server)["3"]);
  EXPECT_EQ(pagesOf(*back)["2"].toMap(), textPage("two"));
  EXPECT_EQ(back->value("Unknown"), server.value("Unknown"));
  // Once the local copy exists it is the base, whatever the server holds.
  ASSERT_TRUE(writePage(local, "Plan", 1, textPage("one"), {}, paged, 3));
  ASSERT_TRUE(flush());
  EXPECT_EQ(pagesOf(*plist::readDictFile(local))["2"].toMap(), textPage("two"));
  EXPECT_EQ(pagesOf(*plist::readDictFile(local))["1"].toMap(), textPage("one"));

  // Older layout: the one set on every page but the one written.
  const QString older = testsupport::installPdfDataFixture("older-layout.plist", dir.path(), "Old.plist");
  const QVariantMap oldRoot = fixtureRoot("older-layout.plist");
  const QVariantMap set = oldRoot.value("Plan").toMap();
  ASSERT_FALSE(set.isEmpty());
  const QString oldLocal = dir.file("Old_Local.plist");
  ASSERT_TRUE(writePage(oldLocal, "Plan", 2, textPage("two"), {}, older, 3));
  ASSERT_TRUE(flush());
  back = testsupport::readBackThroughPlistutil(oldLocal);
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->contains("Plan"));
  EXPECT_EQ(pagesOf(*back).keys(), (QStringList{"1", "2", "3"}));
  EXPECT_EQ(pagesOf(*back)["1"].toMap(), set);
  EXPECT_EQ(pagesOf(*back)["3"].toMap(), set);
  EXPECT_EQ(pagesOf(*back)["2"].toMap(), textPage("two"));
  EXPECT_EQ(spreadOlderLayout(server, "Plan", 3), server);  // the paged layout stays as it is
}
