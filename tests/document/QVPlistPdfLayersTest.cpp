/*
 * Runs QVPlistPdfLayers against real plist files in a test data folder and checks what reaches the
 * canvas, the state and the disk. A typical test installs a fixture as the local or the server
 * copy, opens a page, loads its objects, changes the canvas, saves, and reads the file back. Saves
 * are queued and file contents are cached between loads, so a test has to flush before it looks at
 * the disk and forget the cache before it loads a file written behind the cache's back. The cases
 * cover the paged layout under "3.1" and the older one under the drawing's name, scales of other
 * devices, damaged records, id clashes, failing writes and large pages read in parallel.
 */
#include "document/QVPlistPdfLayers.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "document/QVPdfDataFile.h"
#include "document/QVShapePath.h"
#include "platform/Clock.h"
#include "platform/NumberText.h"
#include "platform/Files.h"
#include "platform/Plist.h"
#include "support/ObjectsTestContext.h"
#include "support/PdfDataFixtures.h"

namespace {

// Members are initialised in the order they are declared: ctx has to come first because folder
// asks it for the data folder, and local and server are built from folder.
struct PdfPlist : ::testing::Test {
  testsupport::ObjectsTestContext ctx;
  QString folder = ctx.dataFolder();
  QString local = folder + "/Plan_Local.plist";
  QString server = folder + "/Plan.plist";

  // The file cache outlives a single test, so it is emptied on both sides: a test neither starts
  // with what an earlier one read nor leaves its own contents behind.
  void SetUp() override { pdfdata::forgetCachedFiles(); }
  void TearDown() override { pdfdata::forgetCachedFiles(); }

  // The target name decides which copy the fixture plays: "Plan_Local.plist" is the device's copy
  // and "Plan.plist" the server's, both for the drawing named "Plan".
  void install(const QString& fixture, const QString& target) {
    testsupport::installPdfDataFixture(fixture, folder, target);
  }
  // Only prepares the state and loads nothing. Both counters go back to 1, so a higher value after
  // a load must come from the records that were read.
  void openPage(int page) {
    ctx.state()->setCurrentPageNo(page);
    ctx.state()->setCameraNumber(1);
    ctx.state()->setSymbolTextNextNumber(1);
  }
  // Returns raw pointers in canvas order. The canvas owns the layers, so a result must not be used
  // after removeAllCurrentDrawingObjects; tests that reload call this again.
  template <class L>
  std::vector<L*> objects() const {
    std::vector<L*> out;
    for (const auto& l : ctx.canvas->sublayers())
      if (auto* o = dynamic_cast<L*>(l.get())) out.push_back(o);
    return out;
  }
  // Adds the bool from isPelkoLayer as 0 or 1. The overlay is a sublayer too but is not counted,
  // which is why this can be one less than sublayers().size().
  size_t objectCount() const {
    size_t n = 0;
    for (const auto& l : ctx.canvas->sublayers()) n += QVPlistPdfLayers::isPelkoLayer(l.get());
    return n;
  }
  // The pages of a file once every queued save is on disk.
  QVariantMap pages(const QString& path) const {
    // The flush comes first because a save only queues its write; without it the file could still
    // hold the previous contents. EXPECT is used since ASSERT macros return without a value and
    // cannot stand in a function that returns a map. An unreadable file gives an empty map, so the
    // caller's own checks fail instead of crashing.
    EXPECT_TRUE(pdfdata::flush());
    auto back = testsupport::readBackThroughPlistutil(path);
    EXPECT_TRUE(back) << path.toStdString();
    return back.value_or(QVariantMap()).value("3.1").toMap().value("Pages").toMap();
  }
};

// Reads a page straight from the fixture, past the code under test, to serve as the expected
// value. A page or file that is not there gives an empty map.
QVariantMap fixturePage(const QString& fixture, const QString& page) {
  auto root = plist::readDictFile(testsupport::pdfDataFixture(fixture));
  return root.value_or(QVariantMap()).value("3.1").toMap().value("Pages").toMap().value(page).toMap();
}

}  // namespace

TEST_F(PdfPlist, DrawingWithoutFile) {
  // Values other than the defaults are set beforehand, so the 1 expected for both scales below
  // shows that the load resets them and does not merely leave them alone.
  ctx.state()->setPdfScaleToScale1FromPlist(3);
  ctx.state()->setUserDrawingScale(7);
  openPage(1);
  QVPlistPdfLayers::initObjectsWithLocalOrServerPdfPlist(ctx.objects);
  EXPECT_EQ(objectCount(), 0u);
  EXPECT_EQ(ctx.state()->pdfScaleToScale1FromPlist(), 1.0f);
  EXPECT_EQ(ctx.state()->userDrawingScale(), 1.0);
  EXPECT_EQ(ctx.state()->cameraNumber(), 1);
  EXPECT_EQ(ctx.state()->symbolTextNextNumber(), 1);
}

TEST_F(PdfPlist, SavingPageTwoAddsItAndKeepsTheRest) {
  // The fixture holds pages 1 and 3 only, so page 2 loads empty and its save has to insert a page
  // between two existing ones.
  install("paged-1-3.plist", "Plan_Local.plist");
  openPage(2);
  QVPlistPdfLayers::initObjectsWithLocalOrServerPdfPlist(ctx.objects);
  EXPECT_EQ(objectCount(), 0u);
  ctx.canvas->addSublayer(QVCameraLayer::initWithPosition(ctx.objects, QPointF(10, 10), "1"));
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(ctx.objects));
  ASSERT_TRUE(pdfdata::flush());
  auto back = testsupport::readBackThroughPlistutil(local);
  ASSERT_TRUE(back);
  const QVariantMap p = back->value("3.1").toMap().value("Pages").toMap();
  EXPECT_EQ(p.keys(), (QStringList{"1", "2", "3"}));
  // The untouched pages are compared as whole maps, so a key that is lost, added or changes its
  // type in the round trip is noticed, not just a missing object.
  EXPECT_EQ(p["1"].toMap(), fixturePage("paged-1-3.plist", "1"));
  EXPECT_EQ(p["3"].toMap(), fixturePage("paged-1-3.plist", "3"));
  EXPECT_EQ(p["2"].toMap()["Cameras"].toMap().size(), 1);
  // Keys the program does not know, at the root and inside "3.1", must survive a save as well; a
  // writer that built the file from known keys alone would drop them.
  EXPECT_TRUE(back->contains("Unknown"));
  EXPECT_EQ(back->value("3.1").toMap().value("Unknown inside"), "kept");
}

TEST_F(PdfPlist, CountersFromTheLoadedRecords) {
  // Only the server's copy is installed and the setting asks for the server, so the records can
  // have no other source.
  install("paged-1-3.plist", "Plan.plist");
  ctx.settings()->setLoadDataFrom(LOAD_DATA_FROM_SERVER);
  openPage(3);
  QVPlistPdfLayers::initObjectsWithLocalOrServerPdfPlist(ctx.objects);
  EXPECT_EQ(objects<QVCameraLayer>().size(), 3u);
  // The next number is one more than the highest that reads as a number: 2 and 7 give 8, and "abc"
  // takes no part but its camera is still loaded.
  EXPECT_EQ(ctx.state()->cameraNumber(), 8);  // "2", "7", "abc"
  EXPECT_EQ(ctx.state()->symbolTextNextNumber(), 1);
  // Page 3's three cameras have to leave the canvas first, so that the counts and the sublayer
  // positions below describe page 1 alone.
  QVPlistPdfLayers::removeAllCurrentDrawingObjects(ctx.objects);
  openPage(1);
  QVPlistPdfLayers::initObjectsWithLocalOrServerPdfPlist(ctx.objects);
  EXPECT_EQ(objects<QVShapeLayer>().size(), 2u);
  EXPECT_EQ(objects<QVTextLayer>().size(), 1u);
  EXPECT_EQ(ctx.state()->cameraNumber(), 2);
  EXPECT_EQ(ctx.state()->symbolTextNextNumber(), 2);
  EXPECT_EQ(ctx.state()->userDrawingScale(), 10.0);
  // Drawing order: shapes, cameras, texts, symbols, after the overlay.
  const auto& subs = ctx.canvas->sublayers();
  // Six is the overlay at index 0 plus two shapes, a camera, a text and a symbol. The size is
  // asserted because the lines below index into the list.
  ASSERT_EQ(subs.size(), 6u);
  EXPECT_NE(dynamic_cast<QVShapeLayer*>(subs[1].get()), nullptr);
  EXPECT_NE(dynamic_cast<QVCameraLayer*>(subs[3].get()), nullptr);
  EXPECT_NE(dynamic_cast<QVTextLayer*>(subs[4].get()), nullptr);
  EXPECT_NE(dynamic_cast<QVSymbolLayer*>(subs[5].get()), nullptr);
}

TEST_F(PdfPlist, AnotherDevicesCanvasLengthsFollowItsScale) {
  // The file was written with scale 2, and a canvas unit stored there is worth two here. Lengths
  // and positions double, areas grow by 2 * 2, and the drawing scale halves from 10 to 5 mm per
  // unit, so that real measurements stay the same.
  install("other-device.plist", "Plan_Local.plist");
  openPage(1);
  QVPlistPdfLayers::loadDataFromWhere(ctx.objects, LOAD_DATA_FROM_DEVICE);
  EXPECT_EQ(ctx.state()->pdfScaleToScale1FromPlist(), 2.0f);
  EXPECT_EQ(ctx.state()->userDrawingScale(), 5.0);  // 10 mm per unit there, units twice as long here
  auto shapes = objects<QVShapeLayer>();
  ASSERT_EQ(shapes.size(), 3u);
  const auto& free = shapes[0]->path().elements();
  ASSERT_EQ(free.size(), 2u);
  EXPECT_EQ(free[0].points[0], QPointF(20, 40));  // stored (10, 20)
  EXPECT_EQ(free[1].points[0], QPointF(60, 80));
  EXPECT_EQ(shapes[1]->startPoint(), QPointF(300, 400));  // stored (150, 200) and (250, 200)
  EXPECT_EQ(shapes[1]->endPoint(), QPointF(500, 400));
  // The stored ruler is 100 units long at 10 mm each, which is 1000 mm. Here it is 200 units at 5
  // mm each, again 1000 mm.
  EXPECT_EQ(shapes[1]->rulerTextLayer()->text(), "1000 mm");  // as it measured there
  ASSERT_TRUE(shapes[2]->rulerTextLayer());
  // An area scales with the square of the factor: 5000 * 2 * 2 = 20000. Using the factor once
  // would give 10000 and a wrong label.
  EXPECT_EQ(shapes[2]->rulerTextLayer()->actualValue(), 20000.0);  // stored 5000
  auto texts = objects<QVTextLayer>();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->fontSize(), 28);  // stored 14
}

// Checks that saving is stable: once a page has been written, loading and writing it again must
// give the same bytes, or each open and save would alter the file a little.
TEST_F(PdfPlist, LoadWriteLoadWriteSettles) {
  install("paged-1-3.plist", "Plan.plist");
  ctx.settings()->setLoadDataFrom(LOAD_DATA_FROM_DEVICE);
  openPage(1);
  QVPlistPdfLayers::initObjectsWithLocalOrServerPdfPlist(ctx.objects);  // no local copy: the server's
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(ctx.objects));
  ASSERT_TRUE(pdfdata::flush());
  // Dereferences the result without a check, so the save must have created the local file by now.
  // It does so even though the objects came from the server's copy.
  const QByteArray second = *files::readAll(local);
  QVPlistPdfLayers::removeAllCurrentDrawingObjects(ctx.objects);
  EXPECT_EQ(objectCount(), 0u);
  // Makes the second load read the bytes on disk; otherwise it could be answered from memory and
  // the round trip through the file would not be tested.
  pdfdata::forgetCachedFiles();
  openPage(1);
  QVPlistPdfLayers::initObjectsWithLocalOrServerPdfPlist(ctx.objects);
  // The five objects of page 1: two shapes, a camera, a text and a symbol.
  EXPECT_EQ(objectCount(), 5u);
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(ctx.objects));
  ASSERT_TRUE(pdfdata::flush());
  EXPECT_EQ(*files::readAll(local), second);
  // What was stored of page 1 reads back as the records it was made from.
  const QVariantMap written = pages(local)["1"].toMap(), original = fixturePage("paged-1-3.plist", "1");
  EXPECT_EQ(written["Cameras"], original["Cameras"]);
  EXPECT_EQ(written["Texts"], original["Texts"]);
  EXPECT_EQ(written["Symbols"], original["Symbols"]);
}

TEST_F(PdfPlist, MissingScaleReadsOneAndPathsKeepTheirSize) {
  install("no-scale.plist", "Plan_Local.plist");
  // A leftover 5 from another drawing must not be applied to this file. If it were, the path point
  // checked below would not stay at (30, 40).
  ctx.state()->setPdfScaleToScale1FromPlist(5);
  openPage(1);
  QVPlistPdfLayers::loadDataFromWhere(ctx.objects, LOAD_DATA_FROM_DEVICE);
  EXPECT_EQ(ctx.state()->pdfScaleToScale1FromPlist(), 1.0f);
  // A drawing scale of 0 would turn measured lengths into 0, so it is read as 1.
  EXPECT_EQ(ctx.state()->userDrawingScale(), 1.0);  // stored as 0
  auto shapes = objects<QVShapeLayer>();
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0]->path().elements()[1].points[0], QPointF(30, 40));
}

// A record that cannot be read must not end the load or vanish at the next save. The load sets it
// aside with its page, and the writer puts it back beside the records it builds from the canvas.
TEST_F(PdfPlist, FaultyTextIsSkippedAloneAndKept) {
  install("faulty-text-colour.plist", "Plan_Local.plist");
  openPage(1);
  QVPlistPdfLayers::loadDataFromWhere(ctx.objects, LOAD_DATA_FROM_DEVICE);
  EXPECT_EQ(objects<QVShapeLayer>().size(), 1u);
  EXPECT_EQ(objects<QVCameraLayer>().size(), 1u);
  EXPECT_EQ(objects<QVTextLayer>().size(), 0u);
  EXPECT_EQ(objects<QVSymbolLayer>().size(), 1u);  // the kind after it is read
  EXPECT_EQ(ctx.state()->symbolTextNextNumber(), 5);
  // A new text placed meanwhile is stored beside the unread ones.
  auto t = QVTextLayer::initWithPosition(ctx.objects, QPointF(5, 5), "New");
  // A fixed id, because texts are stored in a map under their id and the check below looks this
  // one up by name.
  t->textId = "new";
  ctx.canvas->addSublayer(t);
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(ctx.objects));
  const QVariantMap page = pages(local)["1"].toMap(), original = fixturePage("faulty-text-colour.plist", "1");
  EXPECT_EQ(page["Symbols"], original["Symbols"]);
  EXPECT_EQ(page["Texts"].toMap()["t1"], original["Texts"].toMap()["t1"]);
  EXPECT_TRUE(page["Texts"].toMap().contains("new"));
  EXPECT_EQ(page["Cameras"], original["Cameras"]);
  // Another page's load forgets them: they belong to page 1 only.
  QVPlistPdfLayers::removeAllCurrentDrawingObjects(ctx.objects);
  // The load of page 2 has to replace the records set aside for page 1. If they stayed, this save
  // would write page 1's faulty text into page 2.
  openPage(2);
  QVPlistPdfLayers::loadDataFromWhere(ctx.objects, LOAD_DATA_FROM_DEVICE);
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(ctx.objects));
  EXPECT_TRUE(pages(local)["2"].toMap()["Texts"].toMap().isEmpty());
}

// Cameras, texts and symbols are stored in maps keyed by id, so two records with one id, or with
// none, would overwrite each other at the next save. The load therefore hands out new ids where
// needed.
TEST_F(PdfPlist, EmptyAndSharedIdsGetFreshOnes) {
  install("missing-ids.plist", "Plan_Local.plist");
  openPage(1);
  QVPlistPdfLayers::loadDataFromWhere(ctx.objects, LOAD_DATA_FROM_DEVICE);
  // A set drops duplicates, so its size equals the number of objects only if their ids all differ.
  QSet<QString> cameraIds, textIds, symbolIds;
  for (auto* c : objects<QVCameraLayer>()) cameraIds.insert(c->cameraId);
  for (auto* t : objects<QVTextLayer>()) textIds.insert(t->textId);
  for (auto* s : objects<QVSymbolLayer>()) symbolIds.insert(s->symbolId);
  EXPECT_EQ(cameraIds.size(), 4);
  EXPECT_EQ(textIds.size(), 3);
  EXPECT_EQ(symbolIds.size(), 2);
  EXPECT_FALSE(cameraIds.contains(QString()));
  EXPECT_TRUE(cameraIds.contains("same"));  // the first keeps its id
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(ctx.objects));
  const QVariantMap page = pages(local)["1"].toMap();
  // The same counts in the file show that no record overwrote another on the way out.
  EXPECT_EQ(page["Cameras"].toMap().size(), 4);
  EXPECT_EQ(page["Texts"].toMap().size(), 3);
  EXPECT_EQ(page["Symbols"].toMap().size(), 2);
}

// Sets the clash directly on the canvas, past the load that would have given one of them a new id.
// The writer goes through the sublayers in order, so the second text replaces the first under the
// key "same" and one record remains.
TEST_F(PdfPlist, TwoTextsWithOneIdOnTheCanvasStoreTheLater) {
  openPage(1);
  auto a = QVTextLayer::initWithPosition(ctx.objects, QPointF(1, 1), "first");
  auto b = QVTextLayer::initWithPosition(ctx.objects, QPointF(2, 2), "second");
  a->textId = b->textId = "same";
  ctx.canvas->addSublayer(a);
  ctx.canvas->addSublayer(b);
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(ctx.objects));
  const QVariantMap texts = pages(local)["1"].toMap()["Texts"].toMap();
  ASSERT_EQ(texts.size(), 1);
  EXPECT_EQ(texts["same"].toMap()["TextValue"], "second");
}

TEST_F(PdfPlist, UnreadableLocalCopyIsSetAside) {
  install("corrupt-local.plist", "Plan_Local.plist");
  // The bytes are taken before the load, since the file at this path is later moved aside and
  // replaced. They are compared with the moved copy at the end.
  const QByteArray corrupt = *files::readAll(local);
  // The name of the set-aside file carries the time, so the clock is held still over both the load
  // and the save; otherwise the name expected below could not be known.
  clk::setSource([] { return QDateTime(QDate(2026, 12, 18), QTime(22, 0, 0), Qt::UTC); });
  openPage(1);
  QVPlistPdfLayers::initObjectsWithLocalOrServerPdfPlist(ctx.objects);
  EXPECT_EQ(objectCount(), 0u);
  ctx.canvas->addSublayer(QVCameraLayer::initWithPosition(ctx.objects, QPointF(3, 3), "1"));
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(ctx.objects));
  clk::setSource({});
  ASSERT_TRUE(pdfdata::flush());
  // The suffix is the fixed time in UTC, from the year down to the milliseconds, written without
  // separators.
  const QString aside = local + ".unreadable-20261218T220000000Z";
  ASSERT_TRUE(files::exists(aside));
  EXPECT_EQ(*files::readAll(aside), corrupt);
  EXPECT_EQ(pages(local)["1"].toMap()["Cameras"].toMap().size(), 1);
}

// The older layout keeps a drawing's records under its name and the paged layout keeps them under
// "3.1". With a drawing named "3.1" the same root key fits both, so the reader cannot tell the
// layouts apart by the key alone.
TEST_F(PdfPlist, DrawingNamedLikeTheVersionKeepsItsPages) {
  ctx.files.baseName = "3.1";
  // The file name follows the base name set above, so the local copy is "3.1_Local.plist" and the
  // fixture's usual paths do not apply here.
  install("named-3.1.plist", "3.1_Local.plist");
  openPage(2);
  QVPlistPdfLayers::loadDataFromWhere(ctx.objects, LOAD_DATA_FROM_DEVICE);
  EXPECT_EQ(objects<QVCameraLayer>().size(), 1u);
  EXPECT_EQ(ctx.state()->cameraNumber(), 6);
  QVPlistPdfLayers::removeAllCurrentDrawingObjects(ctx.objects);
  openPage(3);
  // Had the entry been taken for the older layout, this save would have converted it and spread or
  // lost the pages. Page 2 must come back exactly as stored.
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(ctx.objects));
  const QVariantMap p = pages(folder + "/3.1_Local.plist");
  EXPECT_EQ(p.keys(), (QStringList{"1", "2", "3"}));
  EXPECT_EQ(p["2"].toMap(), fixturePage("named-3.1.plist", "2"));
}

// The older layout has one set of objects without pages, which is shown on whichever page is open.
// Both copies exist here, and the text "Old" shows that the local one was read although the
// server's has the newer layout.
TEST_F(PdfPlist, OlderLayoutIsReadFromTheChosenCopy) {
  install("older-layout.plist", "Plan_Local.plist");
  install("paged-1-3.plist", "Plan.plist");
  openPage(2);
  QVPlistPdfLayers::initObjectsWithLocalOrServerPdfPlist(ctx.objects);
  ASSERT_EQ(objects<QVTextLayer>().size(), 1u);
  EXPECT_EQ(objects<QVTextLayer>()[0]->text(), "Old");
  EXPECT_EQ(objects<QVShapeLayer>().size(), 1u);
  EXPECT_EQ(ctx.state()->userDrawingScale(), 5.0);
  EXPECT_EQ(ctx.state()->cameraNumber(), 4);
  // The first save turns the local copy into the paged layout; every other
  // page keeps the set it showed before.
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(ctx.objects));
  ASSERT_TRUE(pdfdata::flush());
  auto back = testsupport::readBackThroughPlistutil(local);
  ASSERT_TRUE(back);
  // After the conversion the entry under the drawing's name is gone; leaving it would keep two
  // sets of records in one file.
  EXPECT_FALSE(back->contains("Plan"));
  QStringList expected;
  // The conversion writes an entry for each page of the drawing and at least for the open page 2.
  // keys() is sorted as text, where "10" comes before "2", so this numeric list matches only while
  // the drawing has fewer than ten pages.
  for (long p = 1; p <= std::max(2L, ctx.state()->nTotalPages()); ++p) expected << QString::number(p);
  EXPECT_EQ(pages(local).keys(), expected);
  const QVariantMap older =
      plist::readDictFile(testsupport::pdfDataFixture("older-layout.plist"))->value("Plan").toMap();
  // Page 1 was not open, so it receives the older entry unchanged, while page 2 is written from
  // the canvas.
  EXPECT_EQ(pages(local)["1"].toMap(), older);
  EXPECT_EQ(pages(local)["2"].toMap().value("Texts").toMap().size(), 1);
}

TEST_F(PdfPlist, OlderLayoutFaultySkippedAloneAndKept) {
  QVariantMap entry = plist::readDictFile(testsupport::pdfDataFixture("older-layout.plist"))->value("Plan").toMap();
  QVariantMap cameras = entry["Cameras"].toMap();
  // Being first in key order, the faulty record is met before the good one. A reader that stopped
  // at it would load no camera at all.
  cameras.insert("c0", QString("not a record"));  // sorts before "c1"
  entry["Cameras"] = cameras;
  ASSERT_TRUE(plist::writeXmlFile(local, QVariantMap{{"Plan", entry}}));
  openPage(1);
  QVPlistPdfLayers::loadDataFromWhere(ctx.objects, LOAD_DATA_FROM_DEVICE);
  EXPECT_EQ(objects<QVShapeLayer>().size(), 1u);
  EXPECT_EQ(objects<QVCameraLayer>().size(), 1u);  // all but the faulty one
  EXPECT_EQ(objects<QVTextLayer>().size(), 1u);
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(ctx.objects));
  const QVariantMap page = pages(local)["1"].toMap();
  // Compared with the map that includes "c0": the string comes back in its place beside the good
  // camera, although it never became an object.
  EXPECT_EQ(page["Cameras"].toMap(), cameras);
  EXPECT_EQ(page["Texts"], entry["Texts"]);
  EXPECT_EQ(page["Shapes"].toList().size(), 1);
}

// A save returns true once it is queued, so a failing write can only show later. It does so in two
// places: the next flush returns false, and the state's changed flag is raised again so that the
// objects are not taken for saved.
TEST_F(PdfPlist, WriterReportsFailure) {
  openPage(1);
  ctx.canvas->addSublayer(QVCameraLayer::initWithPosition(ctx.objects, QPointF(3, 3), "1"));
  files::remove(folder);
  // With a plain file at the folder's path, no file can be created beneath it, so the queued write
  // is bound to fail.
  ASSERT_TRUE(files::writeAtomic(folder, "a file where the folder should be"));
  // The save is queued; its failure reaches the flush and the drawing, which
  // counts as changed again so the next save writes it again.
  ctx.state()->setIsPdfDataUpdated(false);
  EXPECT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(ctx.objects));
  EXPECT_FALSE(pdfdata::flush());
  // The flag was cleared just before the save, so finding it set can only be the work of the
  // failed write.
  EXPECT_TRUE(ctx.state()->isPdfDataUpdated());
  EXPECT_TRUE(pdfdata::flush());  // reported once
  // Once the folder is back the next save lands.
  files::remove(folder);
  files::makePath(folder);
  // Cleared again so that the check after the successful save means something: a write that lands
  // must leave the flag down. pages() flushes before that check.
  ctx.state()->setIsPdfDataUpdated(false);
  EXPECT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(ctx.objects));
  EXPECT_EQ(pages(local)["1"].toMap()["Cameras"].toMap().size(), 1);
  EXPECT_FALSE(ctx.state()->isPdfDataUpdated());
  // No canvas: nothing to write from, and nothing is overwritten.
  ctx.objects.setCanvasLayer(nullptr);
  EXPECT_FALSE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(ctx.objects));
}

namespace {
// A closed square from (0, 0) to (50, 50). Its area is 2500 and its centre (25, 25), the values
// the tests pass along with it when they label or place it.
Path squareOf50() {
  Path square;
  square.moveTo(QPointF(0, 0));
  square.lineTo(QPointF(50, 0));
  square.lineTo(QPointF(50, 50));
  square.close();
  return square;
}
}  // namespace

TEST_F(PdfPlist, RemoveAllKeepsRoomAreasWhichAreNeverStored) {
  openPage(1);
  install("paged-1-3.plist", "Plan_Local.plist");
  QVPlistPdfLayers::loadDataFromWhere(ctx.objects, LOAD_DATA_FROM_DEVICE);
  auto room = QVShapeLayer::initWithPath(ctx.objects, squareOf50(), SHAPE_TYPE_AREA, QPointF(25, 25), true);
  // This flag is what sets a room area apart from an area the user drew: it stays on the canvas
  // when the drawing's objects are removed, and the writer leaves it out.
  room->setIsPlacedFromXml(true);
  ctx.canvas->addSublayer(room);
  // Shown first, so that finding it hidden afterwards proves that the removal hides it.
  ctx.overlay->showAtPosition(QPointF(1, 1), false, 2);
  QVPlistPdfLayers::removeAllCurrentDrawingObjects(ctx.objects);
  EXPECT_TRUE(ctx.overlay->isHidden());
  // The room still counts as an object, so 1 is left of the fixture's five and the room.
  EXPECT_EQ(objectCount(), 1u);
  EXPECT_EQ(ctx.canvas->sublayers().size(), 2u);  // the overlay and the room
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(ctx.objects));
  // The fixture's two shapes were removed and the room is not stored, so the list on disk ends up
  // empty.
  EXPECT_TRUE(pages(local)["1"].toMap()["Shapes"].toList().isEmpty());
}

// The load right after a save (its write may still be queued) shows what was
// saved; two saves of different pages in a row both land.
TEST_F(PdfPlist, SavesAreSeenByTheNextLoadAndBothPagesLand) {
  install("paged-1-3.plist", "Plan_Local.plist");
  openPage(1);
  QVPlistPdfLayers::loadDataFromWhere(ctx.objects, LOAD_DATA_FROM_DEVICE);
  ASSERT_EQ(objectCount(), 5u);
  ctx.canvas->addSublayer(QVCameraLayer::initWithPosition(ctx.objects, QPointF(30, 30), "9"));
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(ctx.objects));
  // No flush stands between the save and the load that follows, so that load must see the queued
  // contents. Reading the older file from disk would show 5 objects, not 6.
  QVPlistPdfLayers::removeAllCurrentDrawingObjects(ctx.objects);
  QVPlistPdfLayers::loadDataFromWhere(ctx.objects, LOAD_DATA_FROM_DEVICE);
  EXPECT_EQ(objectCount(), 6u);
  // The added camera has number "9", the highest on the page, so the next one is 10.
  EXPECT_EQ(ctx.state()->cameraNumber(), 10);

  QVPlistPdfLayers::removeAllCurrentDrawingObjects(ctx.objects);
  openPage(2);
  QVPlistPdfLayers::loadDataFromWhere(ctx.objects, LOAD_DATA_FROM_DEVICE);
  auto t = QVTextLayer::initWithPosition(ctx.objects, QPointF(5, 5), "Second page");
  t->textId = "t2";
  ctx.canvas->addSublayer(t);
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(ctx.objects));
  const QVariantMap p = pages(local);
  EXPECT_EQ(p.keys(), (QStringList{"1", "2", "3"}));
  EXPECT_EQ(p["1"].toMap()["Cameras"].toMap().size(), fixturePage("paged-1-3.plist", "1")["Cameras"].toMap().size() + 1);
  EXPECT_EQ(p["2"].toMap()["Texts"].toMap()["t2"].toMap()["TextValue"], "Second page");
  EXPECT_EQ(p["3"].toMap(), fixturePage("paged-1-3.plist", "3"));
}

// Objects keep the record they last built while nothing it was built from
// changed; every change that is stored must show in the next page record.
TEST_F(PdfPlist, PageRecordFollowsEveryStoredChange) {
  install("paged-1-3.plist", "Plan_Local.plist");
  openPage(1);
  QVPlistPdfLayers::loadDataFromWhere(ctx.objects, LOAD_DATA_FROM_DEVICE);
  // Page 1 of the fixture has a freehand shape and a ruler but no area, so one is added to cover
  // area labels. It is not marked as placed from XML and is therefore stored.
  auto room = QVShapeLayer::initWithPath(ctx.objects, squareOf50(), SHAPE_TYPE_AREA, QPointF(25, 25), true);
  room->addAreaTextAtPosition(QPointF(25, 25), 2500);
  ctx.canvas->addSublayer(room);
  QVShapeLayer *free = nullptr, *ruler = nullptr, *area = nullptr;
  // The conditional chooses which of the three pointers receives s, sorting the shapes by type.
  // The assert below catches a type that was not found before a lambda uses its pointer.
  for (auto* s : objects<QVShapeLayer>())
    (s->shapeType() == SHAPE_TYPE_RULER ? ruler : s->shapeType() == SHAPE_TYPE_AREA ? area : free) = s;
  ASSERT_TRUE(free && ruler && area && ruler->rulerTextLayer() && area->rulerTextLayer());
  ASSERT_FALSE(objects<QVCameraLayer>().empty());
  ASSERT_EQ(objects<QVTextLayer>().size(), 1u);
  ASSERT_EQ(objects<QVSymbolLayer>().size(), 1u);
  QVCameraLayer* camera = objects<QVCameraLayer>()[0];
  QVTextLayer* text = objects<QVTextLayer>()[0];
  QVSymbolLayer* symbol = objects<QVSymbolLayer>()[0];

  // Each entry changes one stored property. The lambdas capture by reference and run later, in
  // order and on the same objects, so their effects add up and nothing is undone between them.
  struct Change {
    const char* what;
    std::function<void()> apply;
  } changes[] = {
      {"shape moved", [&] { free->setPosition(free->position() + QPointF(0.25, 0)); }},
      {"shape path", [&] {
         Path p = free->path();
         p.lineTo(QPointF(7, 9));
         free->setPath(p);
       }},
      {"shape path point by a float's step", [&] {
         // Rebuilds the path with its line points moved by 0.0001 and its move points untouched.
         // Near a coordinate of 50, neighbouring floats lie about 0.000004 apart, so the shift
         // survives single precision, and a comparison with a coarser tolerance would wrongly keep
         // the old record.
         Path p;
         for (const auto& e : free->path().elements()) {
           if (e.type == Path::ElementType::Line) p.lineTo(e.points[0] + QPointF(0.0001, 0));
           else if (e.type == Path::ElementType::Move) p.moveTo(e.points[0]);
         }
         free->setPath(p);
       }},
      {"shape colour", [&] { free->updateOtherInfoWithLineWidth(free->lineWidthUserDefined(), QColor(1, 2, 3)); }},
      {"shape width", [&] { free->setLineWidthUserDefined(free->lineWidthUserDefined() + 1); }},
      {"shape scale", [&] { free->updateObjectScale(1.5); }},
      {"shape locked", [&] { free->setIsLocked(!free->isLocked()); }},
      {"ruler end", [&] { ruler->setEndPoint(ruler->endPoint() + QPointF(10, 0)); }},
      {"ruler length typed", [&] { ruler->rulerTextLayer()->setUserDefinedLength(1234); }},
      {"ruler length typed flag", [&] { ruler->rulerTextLayer()->setIsUserDefinedLength(true); }},
      {"ruler value", [&] { ruler->rulerTextLayer()->setActualValue(ruler->rulerTextLayer()->actualValue() + 1); }},
      {"area label hidden", [&] { area->rulerTextLayer()->setHidden(!area->rulerTextLayer()->isHidden()); }},
      {"area label moved", [&] { area->rulerTextLayer()->setPosition(QPointF(3, 4)); }},
      {"camera moved", [&] { camera->setPosition(camera->position() + QPointF(1, 1)); }},
      {"camera turned", [&] { camera->updateObjectRotation(0.3); }},
      {"camera number", [&] { camera->number = "99"; }},
      {"camera photo", [&] { camera->photoFile = "new.jpg"; }},
      {"camera photo updated", [&] { camera->isPhotoUpdated = !camera->isPhotoUpdated; }},
      {"camera locked", [&] { camera->setIsLocked(!camera->isLocked()); }},
      {"text value", [&] { text->updateText("Changed"); }},
      {"text size", [&] { text->updateFontSizeTo(text->fontSize() + 2); }},
      {"text colour", [&] { text->setTextColor(QColor(9, 8, 7)); }},
      {"text turned", [&] { text->updateObjectRotation(0.2); }},
      {"symbol moved", [&] { symbol->setPosition(symbol->position() + QPointF(2, 0)); }},
      {"symbol form", [&] { symbol->symbolInfo->setFormURL("http://127.0.0.1/other"); }},
      {"symbol id", [&] { symbol->symbolId = "s-new"; }},
      {"page scale", [&] { ctx.state()->setPdfScaleToScale1(ctx.state()->pdfScaleToScale1() * 2); }},
  };
  for (const Change& c : changes) {
    // Taken anew for each entry, because the earlier changes are still in place. This call also
    // makes the objects build and keep their records, which is what the change must then
    // invalidate.
    const QVariantMap before = QVPlistPdfLayers::getCurrentPageRecord(ctx.objects);
    c.apply();
    // EXPECT lets the loop go on, so one run names each property whose change went unnoticed.
    EXPECT_NE(QVPlistPdfLayers::getCurrentPageRecord(ctx.objects), before) << c.what;
  }
  // Nothing changed: the same record, built from the same objects.
  EXPECT_EQ(QVPlistPdfLayers::getCurrentPageRecord(ctx.objects),
            QVPlistPdfLayers::getCurrentPageRecord(ctx.objects));
  // What is written reads back as the same objects.
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(ctx.objects));
  const QVariantMap saved = pages(local)["1"].toMap();
  EXPECT_EQ(saved["Texts"].toMap().first().toMap()["TextValue"], "Changed");
  EXPECT_EQ(saved["Cameras"].toMap()[camera->cameraId].toMap()["PhotoFile"], "new.jpg");
  // Symbols are keyed by id, so changing the id must also move the record to the new key.
  EXPECT_TRUE(saved["Symbols"].toMap().contains("s-new"));
}

namespace {

// Builds one path element in its stored form. The points are raw bytes, two 4-byte floats each, so
// a whole point takes 8 bytes and an array of 4 is a point cut in half.
QVariantMap pointsElement(qint64 type, const QByteArray& points) {
  return QVariantMap{{"type", type}, {"points", points}};
}

// The messages the document's reading logs while a body runs.
QStringList& capturedLog() {
  static QStringList lines;
  return lines;
}
// Redirects Qt's messages for as long as it lives and puts the previous handler back when
// destroyed, also when an ASSERT leaves the test early. It must exist before the load whose
// messages are to be counted.
struct LogCapture {
  QtMessageHandler previous;
  LogCapture() {
    capturedLog().clear();
    previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
      capturedLog() << m;
    });
  }
  ~LogCapture() { qInstallMessageHandler(previous); }
  qsizetype count(const QString& part) const {
    return std::count_if(capturedLog().cbegin(), capturedLog().cend(),
                         [&](const QString& l) { return l.contains(part); });
  }
};

}  // namespace

// One record that cannot be read hides nothing else: its kind's other
// records and the later kinds are shown, it is written back as it was, and
// an object saved beside it is there at the next read.
TEST_F(PdfPlist, DamagedRecordIsSkippedAloneAndWrittenBackUnchanged) {
  const float nanValue = std::numeric_limits<float>::quiet_NaN();
  QByteArray nanPoint(8, '\0');
  // Copies the float's bytes over the first half of the point, so x is not a number and y stays 0.
  // The array has the full length, which makes the value the only thing wrong with it.
  std::memcpy(nanPoint.data(), &nanValue, 4);
  // Starts from a real ruler record and replaces only its path data, so the rest of the record is
  // sound and the short point alone must cause the rejection.
  QVariantMap badRuler = fixturePage("paged-1-3.plist", "1")["Shapes"].toList()[1].toMap();
  badRuler["ShapeData"] = QVariantList{true, pointsElement(0, QByteArray(4, '\0'))};
  struct Case {
    const char* what;
    QString kind;
    QVariant damaged;
  } cases[] = {
      {"shape with points cut short", "Shapes", badRuler},
      {"shape with a non-finite point", "Shapes",
       QVariantMap{{"ShapeType", qint64(1)}, {"ShapeData", QVariantList{true, pointsElement(0, nanPoint)}}}},
      {"text in place of a shape", "Shapes", QString("not a shape")},
      {"camera that is a number", "Cameras", qint64(7)},
      {"text with a three-part colour", "Texts",
       QVariantMap{{"TextId", "bad"}, {"Color", "1,0,0"}, {"TextValue", "x"}}},
      {"symbol whose general part is text", "Symbols", QVariantMap{{"GeneralInfo", "broken"}}},
  };
  const QVariantMap original = fixturePage("paged-1-3.plist", "1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QVariantMap page = original;
    if (c.kind == "Shapes") {
      QVariantList shapes = page["Shapes"].toList();
      // Placed between the two good shapes, so a reader that stopped at the damaged one would load
      // a single shape and fail the count of 2.
      shapes.insert(1, c.damaged);
      page["Shapes"] = shapes;
    } else {
      QVariantMap records = page[c.kind].toMap();
      records.insert("bad", c.damaged);
      page[c.kind] = records;
    }
    // The file is written directly here, without the cache knowing. In the second and later cases
    // the load would otherwise be served the previous case's contents.
    pdfdata::forgetCachedFiles();
    ASSERT_TRUE(plist::writeXmlFile(local, QVariantMap{{"3.1", QVariantMap{{"Pages", QVariantMap{{"1", page}}}}}}));
    QVPlistPdfLayers::removeAllCurrentDrawingObjects(ctx.objects);
    openPage(1);
    QVPlistPdfLayers::initObjectsWithLocalOrServerPdfPlist(ctx.objects);
    // The same counts as for the intact page, whichever kind holds the damaged record.
    EXPECT_EQ(objects<QVShapeLayer>().size(), 2u);
    EXPECT_EQ(objects<QVCameraLayer>().size(), 1u);
    EXPECT_EQ(objects<QVTextLayer>().size(), 1u);
    EXPECT_EQ(objects<QVSymbolLayer>().size(), 1u);
    EXPECT_EQ(ctx.state()->symbolTextNextNumber(), 2);

    auto added = QVCameraLayer::initWithPosition(ctx.objects, QPointF(40, 40), "2");
    added->cameraId = "added";
    ctx.canvas->addSublayer(added);
    ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(ctx.objects));
    const QVariantMap saved = pages(local)["1"].toMap();
    if (c.kind == "Shapes") {
      EXPECT_EQ(saved["Shapes"].toList().size(), 3);
      // Looks for the record anywhere in the list: it must be kept unchanged, but its position
      // among the shapes is not laid down.
      EXPECT_TRUE(saved["Shapes"].toList().contains(c.damaged));
    } else {
      EXPECT_EQ(saved[c.kind].toMap().value("bad"), c.damaged);
    }
    EXPECT_TRUE(saved["Cameras"].toMap().contains("added"));

    // The next open shows everything that was shown and the new camera; the
    // damaged record is still kept at the save after it.
    QVPlistPdfLayers::removeAllCurrentDrawingObjects(ctx.objects);
    pdfdata::forgetCachedFiles();
    openPage(1);
    QVPlistPdfLayers::initObjectsWithLocalOrServerPdfPlist(ctx.objects);
    EXPECT_EQ(objects<QVShapeLayer>().size(), 2u);
    EXPECT_EQ(objects<QVCameraLayer>().size(), 2u);
    EXPECT_EQ(objects<QVTextLayer>().size(), 1u);
    EXPECT_EQ(objects<QVSymbolLayer>().size(), 1u);
    // The camera added in the first round has number "2" and was stored, so the next number is now
    // 3.
    EXPECT_EQ(ctx.state()->cameraNumber(), 3);
    ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(ctx.objects));
    const QVariantMap again = pages(local)["1"].toMap();
    if (c.kind == "Shapes") EXPECT_TRUE(again["Shapes"].toList().contains(c.damaged));
    else EXPECT_EQ(again[c.kind].toMap().value("bad"), c.damaged);
  }
}

// A page saved on a phone opens on a tablet at the same place on the page
// with the same measured lengths; without the writer's "PdfScaleToScale1"
// the stored canvas values are taken as they are.
TEST_F(PdfPlist, PageOfAnotherDeviceReadsAtTheSamePlaceAndLengths) {
  // Page units per canvas unit for a page 595 wide shown 320 or 768 units wide: about 1.859 and
  // 0.775. A length in phone units is worth 768 / 320 = 2.4 times as many tablet units.
  const double phone = 595.0 / 320.0, tablet = 595.0 / 768.0;
  // The two state values are reciprocals and have to be set together; a load or save with only one
  // of them changed would mix two scales.
  auto useScale = [&](double s) {
    ctx.state()->setPdfScaleToScale1(float(s));
    ctx.state()->setPdfScale(float(1 / s));
  };
  useScale(phone);
  ctx.state()->setUserDrawingScale(12.5);
  openPage(1);
  // The ruler runs 120 across and 160 down, so it is 200 long, and at 12.5 mm per unit it measures
  // 2500 mm.
  const QPointF rs(30, 40), re(150, 200);  // 200 canvas units
  auto r = QVShapeLayer::initWithPath(ctx.objects, QVShapePath::rulerPathForPerpLines(ctx.objects, rs, re),
                                      SHAPE_TYPE_RULER, (rs + re) / 2, true);
  // Ids are set by hand so that the ruler and the area can be told apart after the reload, when
  // they are new objects.
  r->setShapeId("ruler");
  r->addRulerTextAtStartPoint(rs, re, false, 0);
  auto a = QVShapeLayer::initWithPath(ctx.objects, squareOf50(), SHAPE_TYPE_AREA, QPointF(25, 25), true);
  a->setShapeId("area");
  a->addAreaTextAtPosition(QPointF(25, 25), 2500);
  auto t = QVTextLayer::initWithPosition(ctx.objects, QPointF(60, 90), "Door");
  t->textId = "text";
  t->updateFontSizeTo(18);
  // The three pointers have different types, so the list names their common base. The local shared
  // pointers keep the phone's layers alive after they leave the canvas, and later checks still
  // read positions from them.
  for (const auto& l : std::initializer_list<std::shared_ptr<Layer>>{r, a, t}) ctx.canvas->addSublayer(l);
  const QString rulerText = r->rulerTextLayer()->text(), areaText = a->rulerTextLayer()->text();
  ASSERT_EQ(rulerText, "2500 mm");
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(ctx.objects));
  ASSERT_TRUE(pdfdata::flush());
  // Both cases start from this one phone record. Each works on its own copy, so the save a case
  // makes at its end does not feed into the next.
  const QVariantMap written = pages(local)["1"].toMap();

  struct Case {
    const char* what;
    bool isScaleStored;
  } cases[] = {{"phone's scale stored", true}, {"no scale stored", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QVariantMap page = written;
    if (!c.isScaleStored) {
      QVariantMap info = page["General Info"].toMap();
      info.remove("PdfScaleToScale1");
      page["General Info"] = info;
    }
    pdfdata::forgetCachedFiles();
    ASSERT_TRUE(plist::writeXmlFile(local, QVariantMap{{"3.1", QVariantMap{{"Pages", QVariantMap{{"1", page}}}}}}));
    // The old objects are removed before the scale changes, so the tablet's canvas holds nothing
    // but what the load makes of the stored page.
    QVPlistPdfLayers::removeAllCurrentDrawingObjects(ctx.objects);
    useScale(tablet);
    openPage(1);
    QVPlistPdfLayers::initObjectsWithLocalOrServerPdfPlist(ctx.objects);
    QVShapeLayer *r2 = nullptr, *a2 = nullptr;
    for (auto* s : objects<QVShapeLayer>()) (s->shapeId() == "ruler" ? r2 : a2) = s;
    ASSERT_TRUE(r2 && a2 && r2->rulerTextLayer() && a2->rulerTextLayer());
    ASSERT_EQ(objects<QVTextLayer>().size(), 1u);
    QVTextLayer* t2 = objects<QVTextLayer>()[0];
    // What a length in stored canvas units is here.
    const double k = c.isScaleStored ? double(float(phone)) / double(float(tablet)) : 1.0;
    // Compares by distance with a tolerance of 0.001, because the scales and stored points pass
    // through single precision and exact equality would fail on rounding.
    auto near = [](QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()) < 1e-3; };
    // With the phone's scale stored, k is 2.4 and the start (30, 40) becomes (72, 96). Without it,
    // k is 1 and the stored numbers are used as they are.
    EXPECT_TRUE(near(r2->startPoint(), rs * k));
    EXPECT_TRUE(near(r2->endPoint(), re * k));
    EXPECT_TRUE(near(a2->rulerTextLayer()->position(), a->rulerTextLayer()->position() * k));
    EXPECT_NEAR(t2->fontSize(), 18 * k, 1e-4);
    // The drawing scale moves against the lengths: 12.5 / 2.4 is about 5.208 mm per unit, so the
    // product of the two does not change.
    EXPECT_NEAR(ctx.state()->userDrawingScale(), 12.5 / k, 1e-6);
    // Positions are page units either way.
    EXPECT_TRUE(near(t2->position() * tablet, QPointF(60, 90) * phone));
    if (c.isScaleStored) {
      // The same place on the page and the same lengths.
      EXPECT_TRUE(near(r2->startPoint() * tablet, rs * phone));
      EXPECT_TRUE(near(r2->endPoint() * tablet, re * phone));
      EXPECT_TRUE(near(a2->rulerTextLayer()->position() * tablet, a->rulerTextLayer()->position() * phone));
      EXPECT_NEAR(t2->fontSize() * tablet, 18 * phone, 1e-4);
      // The ruler is now 480 units long at about 5.208 mm each, which is 2500 mm again, so the
      // label must read the same.
      EXPECT_EQ(r2->rulerTextLayer()->text(), rulerText);
      EXPECT_EQ(a2->rulerTextLayer()->text(), areaText);
    }
    // The file keeps its format: canvas units of the device that writes it,
    // with that device's scale.
    ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(ctx.objects));
    const QVariantMap rewritten = pages(local)["1"].toMap();
    // The save records the scale of the device that writes, not the one that was read, because the
    // lengths beside it are now in tablet units.
    EXPECT_FLOAT_EQ(float(rewritten["General Info"].toMap()["PdfScaleToScale1"].toDouble()), float(tablet));
    QVariantMap rulerRecord;
    for (const QVariant& s : rewritten["Shapes"].toList())
      if (s.toMap()["ShapeId"] == "ruler") rulerRecord = s.toMap();
    EXPECT_TRUE(near(*num::parsePoint(rulerRecord["RulerEndPoint"].toString()), re * k));
  }
}

// Nothing a file holds blocks the save: non-finite reals anywhere and values
// beyond the single-precision fields they are read into read as missing,
// each kind logged once, and what is written reads back with plistutil.
TEST_F(PdfPlist, UnwritableValuesReadAsMissingAndTheSaveWorks) {
  install("unwritable-values.plist", "Plan_Local.plist");
  // Installed before the first load and kept for the whole test, so the counts at the end cover
  // both loads.
  LogCapture log;
  openPage(1);
  QVPlistPdfLayers::initObjectsWithLocalOrServerPdfPlist(ctx.objects);
  EXPECT_EQ(ctx.state()->userDrawingScale(), 1.0);
  QVShapeLayer *free = nullptr, *ruler = nullptr;
  for (auto* s : objects<QVShapeLayer>()) (s->shapeType() == SHAPE_TYPE_RULER ? ruler : free) = s;
  ASSERT_TRUE(free && ruler);
  EXPECT_EQ(free->getRotation(), 0);
  EXPECT_EQ(free->lineWidthUserDefined(), 0);
  EXPECT_EQ(free->getScale(), 1);
  EXPECT_EQ(ruler->startPoint(), QPointF());
  ASSERT_EQ(objects<QVCameraLayer>().size(), 1u);
  EXPECT_EQ(objects<QVCameraLayer>()[0]->getRotation(), 0);
  // One unreadable value in "t2" drops that text alone; the other text loads with its bad numbers
  // read as 0.
  ASSERT_EQ(objects<QVTextLayer>().size(), 1u);  // "t2" cannot be read
  EXPECT_EQ(objects<QVTextLayer>()[0]->getRotation(), 0);
  EXPECT_EQ(objects<QVTextLayer>()[0]->fontSize(), 0);
  EXPECT_EQ(objects<QVSymbolLayer>().size(), 1u);

  auto added = QVCameraLayer::initWithPosition(ctx.objects, QPointF(40, 40), "2");
  added->cameraId = "added";
  ctx.canvas->addSublayer(added);
  ctx.state()->setIsPdfDataUpdated(false);
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(ctx.objects));
  ASSERT_TRUE(pdfdata::flush());
  // The flag was cleared before the save and a failed write would raise it, so it shows that the
  // odd values did not stop the write.
  EXPECT_FALSE(ctx.state()->isPdfDataUpdated());
  auto back = testsupport::readBackThroughPlistutil(local);
  ASSERT_TRUE(back);
  const QVariantMap p = back->value("3.1").toMap().value("Pages").toMap();
  EXPECT_TRUE(p["1"].toMap()["Cameras"].toMap().contains("added"));
  const QVariantMap kept = p["1"].toMap()["Texts"].toMap()["t2"].toMap();
  EXPECT_EQ(kept["TextValue"], "Bad");  // kept, without its non-finite size
  EXPECT_FALSE(kept.contains("FontSize"));
  // Page 3 was never opened, yet its bad value is gone as well. The whole root is written at each
  // save, so one value left in another page would block it.
  const QVariantMap otherPage = p["3"].toMap()["Cameras"].toMap()["c2"].toMap();
  EXPECT_EQ(otherPage["Number"], "2");
  EXPECT_FALSE(otherPage.contains("Angle"));
  const QVariantMap unknown = back->value("Unknown").toMap();
  EXPECT_EQ(unknown.value("kept"), "yes");
  // In a dictionary the bad entry is removed together with its key, also in parts of the file the
  // program does not know, while the entries beside it stay.
  EXPECT_FALSE(unknown.contains("n"));
  EXPECT_EQ(unknown.value("list").toList(), (QVariantList{1.0, qint64(0)}));

  // Read again from the original: each kind of replacement was logged once.
  install("unwritable-values.plist", "Plan_Local.plist");
  // The file has just been replaced by the fixture, so the cache must go, or this load would see
  // the cleaned contents from the save and have nothing to log.
  pdfdata::forgetCachedFiles();
  QVPlistPdfLayers::removeAllCurrentDrawingObjects(ctx.objects);
  QVPlistPdfLayers::initObjectsWithLocalOrServerPdfPlist(ctx.objects);
  EXPECT_EQ(objects<QVTextLayer>().size(), 1u);
  // One message after two loads of the same bad file: it is logged once for the kind, not once for
  // each load.
  EXPECT_EQ(log.count("\"Rotation\" beyond single precision"), 1);
  EXPECT_LE(log.count("non-finite real"), 1);
}

// The older layout has no symbols; a file that holds them shows them, and
// the first save keeps them in the page it writes.
TEST_F(PdfPlist, OlderLayoutSymbolsAreShownAndKept) {
  install("older-layout-symbols.plist", "Plan.plist");
  // Asks for the device's copy while only the server's exists, so the load falls back to that one.
  // The save below then creates the local copy.
  ctx.settings()->setLoadDataFrom(LOAD_DATA_FROM_DEVICE);
  openPage(1);
  QVPlistPdfLayers::initObjectsWithLocalOrServerPdfPlist(ctx.objects);
  ASSERT_EQ(objects<QVSymbolLayer>().size(), 1u);
  EXPECT_EQ(objects<QVSymbolLayer>()[0]->captionText(), "7");
  // The one symbol has the caption "7", so the next number is 8, counted in the same way as in the
  // paged layout.
  EXPECT_EQ(ctx.state()->symbolTextNextNumber(), 8);
  EXPECT_EQ(objects<QVTextLayer>().size(), 1u);
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(ctx.objects));
  const QVariantMap stored =
      plist::readDictFile(testsupport::pdfDataFixture("older-layout-symbols.plist"))->value("Plan").toMap();
  EXPECT_EQ(pages(local)["1"].toMap()["Symbols"], stored["Symbols"]);
}

// Symbols of one kind on a page share their icon file: it is read once a
// load, and an icon that arrives later (a download) shows at the next load.
TEST_F(PdfPlist, SymbolIconsAreReadAgainAtTheNextLoad) {
  QVHelper::instance()->readLoginInfo(QVariantMap{
      {"LoginInfo", QVariantMap{{"LoggedIn", true}, {"Application", "Sorel"}, {"UserID", "u1"}}}});
  // Builds a symbol record from its own id and the name of its kind. Symbols "a" and "b" share the
  // kind "hose" and so one icon file, while "c" has its own.
  auto symbol = [](const QString& id, const QString& icon) {
    return QVariantMap{
        {"GeneralInfo", QVariantMap{{"SymbolId", id}, {"Position", "{10, 10}"}, {"SymbolText", "1"}}},
        {"SymbolInfo", QVariantMap{{"SymbolID", icon},
                                   {"SymbolName", icon},
                                   {"FormIcon", "http://example.invalid/icons/" + icon + ".png"},
                                   {"FormURL", "http://example.invalid/form"}}}};
  };
  const QVariantMap page{
      {"Symbols",
       QVariantMap{{"a", symbol("a", "hose")}, {"b", symbol("b", "hose")}, {"c", symbol("c", "exit")}}}};
  ASSERT_TRUE(
      pdfdata::writeRoot(local, QVariantMap{{"3.1", QVariantMap{{"Pages", QVariantMap{{"1", page}}}}}}));
  openPage(1);
  QVPlistPdfLayers::loadDataFromWhere(ctx.objects, LOAD_DATA_FROM_DEVICE);
  auto symbols = objects<QVSymbolLayer>();
  ASSERT_EQ(symbols.size(), 3u);
  // No icon file exists yet. The symbols still load, only without a picture.
  for (auto* s : symbols) EXPECT_TRUE(s->contents().isNull()) << s->symbolId.toStdString();

  QImage icon(8, 8, QImage::Format_ARGB32);
  icon.fill(Qt::blue);
  // The path to save to is taken from a loaded symbol, so the test does not have to know how the
  // name is formed. This must happen before the removal below, as the pointers in symbols do not
  // outlive it.
  auto hose = std::find_if(symbols.begin(), symbols.end(),
                           [](auto* s) { return s->symbolInfo->symbolId() == "hose"; });
  ASSERT_TRUE(icon.save((*hose)->symbolInfo->symbolPathFile()));
  QVPlistPdfLayers::removeAllCurrentDrawingObjects(ctx.objects);
  QVPlistPdfLayers::loadDataFromWhere(ctx.objects, LOAD_DATA_FROM_DEVICE);
  symbols = objects<QVSymbolLayer>();
  ASSERT_EQ(symbols.size(), 3u);
  // Both "hose" symbols now have the picture and "exit" still has none. If the earlier miss were
  // remembered beyond its load, all three would stay empty.
  for (auto* s : symbols)
    EXPECT_EQ(s->contents().isNull(), s->symbolInfo->symbolId() != "hose") << s->symbolId.toStdString();
}

// A large page's records are read side by side on the thread pool: every
// object is the one its record makes alone, shapes keep the file's order,
// and only the damaged records are left out (and kept).
TEST_F(PdfPlist, LargePageReadsAsEachRecordAlone) {
  const QVariantMap original = fixturePage("paged-1-3.plist", "1");
  const QVariantList templates = original["Shapes"].toList();
  const QVariantMap camera = original["Cameras"].toMap().first().toMap();
  const QVariantMap text = original["Texts"].toMap().first().toMap();
  const QVariantMap symbol = original["Symbols"].toMap().first().toMap();
  QVariantList shapes;
  QVariantMap cameras, texts, symbols;
  for (int i = 0; i < 600; ++i) {
    QVariantMap s = templates[i % templates.size()].toMap();
    s["ShapeId"] = QString("s%1").arg(i);
    // Spreads the shapes out so that a mix-up in order shows in the records: shape 200, for
    // example, lies at {6, 28}.
    s["Position"] = QString("{%1, %2}").arg(i % 97).arg(i / 7);
    // Hits i = 7, 157, 307 and 457, so 4 of the 600 shapes are damaged and 596 remain.
    if (i % 150 == 7) s["ShapeData"] = QVariantList{true, pointsElement(0, QByteArray(4, '\0'))};  // damaged
    shapes.append(s);
    QVariantMap c = camera;
    c["CameraId"] = QString("c%1").arg(i);
    c["Number"] = QString::number(i + 1);
    cameras.insert(QString("c%1").arg(i), c);
    QVariantMap t = text;
    t["TextId"] = QString("t%1").arg(i);
    t["TextValue"] = QString("Door %1").arg(i);
    texts.insert(QString("t%1").arg(i), t);
    QVariantMap general = symbol["GeneralInfo"].toMap();
    general["SymbolId"] = QString("y%1").arg(i);
    general["SymbolText"] = QString::number(i + 1);
    QVariantMap y = symbol;
    y["GeneralInfo"] = general;
    symbols.insert(QString("y%1").arg(i), y);
  }
  QVariantMap page = original;
  page["Shapes"] = shapes;
  page["Cameras"] = cameras;
  page["Texts"] = texts;
  page["Symbols"] = symbols;
  ASSERT_TRUE(
      plist::writeXmlFile(local, QVariantMap{{"3.1", QVariantMap{{"Pages", QVariantMap{{"1", page}}}}}}));
  openPage(1);
  QVPlistPdfLayers::initObjectsWithLocalOrServerPdfPlist(ctx.objects);

  const auto loaded = objects<QVShapeLayer>();
  ASSERT_EQ(loaded.size(), 596u);
  // Counts the loaded shapes only. After the first damaged record the two indexes drift apart:
  // shape 8 of the file is entry 7 of loaded.
  size_t at = 0;
  for (int i = 0; i < 600; ++i) {
    if (i % 150 == 7) continue;
    SCOPED_TRACE(i);
    // Makes the same record again on its own, without the parallel load. Any difference between
    // the two objects must then come from reading the records side by side.
    auto alone = QVShapeLayer::initWithDictionary(ctx.objects, shapes[i].toMap());
    ASSERT_TRUE(alone);
    const QVShapeLayer* read = loaded[at++];
    EXPECT_EQ(read->getDictionary(), alone->getDictionary());
    // Labels are made and measured on several threads at once.
    ASSERT_EQ(bool(read->rulerTextLayer()), bool(alone->rulerTextLayer()));
    if (alone->rulerTextLayer()) {
      EXPECT_EQ(read->rulerTextLayer()->text(), alone->rulerTextLayer()->text());
      EXPECT_EQ(read->rulerTextLayer()->frame(), alone->rulerTextLayer()->frame());
    }
  }
  // Collected by id, since a map of records is ordered by text and "c10" comes before "c2"; the
  // position on the canvas says nothing about i.
  std::map<QString, QVariantMap> camerasRead, textsRead, symbolsRead;
  for (auto* c : objects<QVCameraLayer>()) camerasRead[c->cameraId] = c->getDictionary();
  for (auto* t : objects<QVTextLayer>()) textsRead[t->textId] = t->getDictionary();
  for (auto* y : objects<QVSymbolLayer>()) symbolsRead[y->symbolId] = y->getDictionary();
  ASSERT_EQ(camerasRead.size(), 600u);
  ASSERT_EQ(textsRead.size(), 600u);
  ASSERT_EQ(symbolsRead.size(), 600u);
  // Takes a sample of 17 records, from 0 to 592 in steps of 37, instead of making all 600 of each
  // kind again.
  for (int i = 0; i < 600; i += 37) {
    const QString c = QString("c%1").arg(i), t = QString("t%1").arg(i), y = QString("y%1").arg(i);
    EXPECT_EQ(symbolsRead[y], QVSymbolLayer::initWithDictionary(ctx.objects, symbols[y])->getDictionary());
    EXPECT_EQ(camerasRead[c], QVCameraLayer::initWithDictionary(ctx.objects, cameras[c])->getDictionary());
    EXPECT_EQ(textsRead[t],
              QVTextLayer::initWithTextInfo(ctx.objects, *QVTextInfo::initWithTextDictionary(texts[t]))
                  ->getDictionary());
  }
  // The numbers run from 1 to 600, so both counters must end at 601 although the records were read
  // on several threads.
  EXPECT_EQ(ctx.state()->cameraNumber(), 601);
  EXPECT_EQ(ctx.state()->symbolTextNextNumber(), 601);
  // The four damaged shapes are not on the canvas but are held here, from where the next save can
  // write them back.
  EXPECT_EQ(ctx.objects.unreadRecords().records.value("Shapes").toList().size(), 4);
}

// Shapes stored without an id get one each while they are made side by
// side: two with one id would be one object to every later step.
TEST_F(PdfPlist, ShapesWithoutIdsGetDistinctIdsOnALargePage) {
  // With the clock held still, the time cannot make ids differ. Shapes made at the same moment on
  // different threads must get distinct ids by other means.
  clk::setSource([] { return QDateTime(QDate(2026, 12, 19), QTime(9, 0, 0), Qt::UTC); });
  const QVariantMap original = fixturePage("paged-1-3.plist", "1");
  const QVariantList templates = original["Shapes"].toList();
  QVariantList shapes;
  for (int i = 0; i < 3000; ++i) {
    QVariantMap s = templates[i % templates.size()].toMap();
    // The templates carry ids that would repeat through the list; without the key, each shape has
    // to be given a new one.
    s.remove("ShapeId");
    shapes.append(s);
  }
  QVariantMap page = original;
  page["Shapes"] = shapes;
  ASSERT_TRUE(
      plist::writeXmlFile(local, QVariantMap{{"3.1", QVariantMap{{"Pages", QVariantMap{{"1", page}}}}}}));
  openPage(1);
  QVPlistPdfLayers::initObjectsWithLocalOrServerPdfPlist(ctx.objects);
  clk::setSource({});
  QSet<QString> ids;
  // Reads the id from the record the shape would be saved with. As the set drops duplicates, its
  // size reaches 3000 only if no two shapes share an id.
  for (auto* s : objects<QVShapeLayer>()) ids.insert(s->getDictionary().value("ShapeId").toString());
  EXPECT_EQ(ids.size(), 3000);
}
