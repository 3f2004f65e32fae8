#include "document/QVPlistPdfLayers.h"

#include <gtest/gtest.h>

#include "document/QVPdfDataFile.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Plist.h"
#include "support/ObjectsTestContext.h"
#include "support/PdfDataFixtures.h"

namespace {

struct PdfPlist : ::testing::Test {
  testsupport::ObjectsTestContext ctx;
  QString folder = ctx.helper()->pathPdfDataPlists();
  QString local = folder + "/Plan_Local.plist";
  QString server = folder + "/Plan.plist";

  void SetUp() override { pdfdata::forgetCachedFiles(); }
  void TearDown() override { pdfdata::forgetCachedFiles(); }

  void install(const QString& fixture, const QString& target) {
    testsupport::installPdfDataFixture(fixture, folder, target);
  }
  void openPage(int page) {
    ctx.state()->setCurrentPageNo(page);
    ctx.state()->setCameraNumber(1);
    ctx.state()->setSymbolTextNextNumber(1);
  }
  template <class L>
  std::vector<L*> objects() const {
    std::vector<L*> out;
    for (const auto& l : ctx.canvas->sublayers())
      if (auto* o = dynamic_cast<L*>(l.get())) out.push_back(o);
    return out;
  }
  size_t objectCount() const {
    size_t n = 0;
    for (const auto& l : ctx.canvas->sublayers()) n += QVPlistPdfLayers::isPelkoLayer(l.get());
    return n;
  }
  // The pages of a file once every queued save is on disk.
  QVariantMap pages(const QString& path) const {
    EXPECT_TRUE(pdfdata::flush());
    auto back = testsupport::readBackThroughPlistutil(path);
    EXPECT_TRUE(back) << path.toStdString();
    return back.value_or(QVariantMap()).value("3.1").toMap().value("Pages").toMap();
  }
};

QVariantMap fixturePage(const QString& fixture, const QString& page) {
  auto root = plist::readDictFile(testsupport::pdfDataFixture(fixture));
  return root.value_or(QVariantMap()).value("3.1").toMap().value("Pages").toMap().value(page).toMap();
}

}  // namespace

TEST_F(PdfPlist, DrawingWithoutFile) {
  ctx.state()->setPdfScaleToScale1FromPlist(3);
  ctx.state()->setUserDrawingScale(7);
  openPage(1);
  QVPlistPdfLayers::initObjectsWithLocalOrServerPdfPlist();
  EXPECT_EQ(objectCount(), 0u);
  EXPECT_EQ(ctx.state()->pdfScaleToScale1FromPlist(), 1.0f);
  EXPECT_EQ(ctx.state()->userDrawingScale(), 1.0);
  EXPECT_EQ(ctx.state()->cameraNumber(), 1);
  EXPECT_EQ(ctx.state()->symbolTextNextNumber(), 1);
}

TEST_F(PdfPlist, SavingPageTwoAddsItAndKeepsTheRest) {
  install("paged-1-3.plist", "Plan_Local.plist");
  openPage(2);
  QVPlistPdfLayers::initObjectsWithLocalOrServerPdfPlist();
  EXPECT_EQ(objectCount(), 0u);
  ctx.canvas->addSublayer(QVCameraLayer::initWithPosition(QPointF(10, 10), "1"));
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist());
  ASSERT_TRUE(pdfdata::flush());
  auto back = testsupport::readBackThroughPlistutil(local);
  ASSERT_TRUE(back);
  const QVariantMap p = back->value("3.1").toMap().value("Pages").toMap();
  EXPECT_EQ(p.keys(), (QStringList{"1", "2", "3"}));
  EXPECT_EQ(p["1"].toMap(), fixturePage("paged-1-3.plist", "1"));
  EXPECT_EQ(p["3"].toMap(), fixturePage("paged-1-3.plist", "3"));
  EXPECT_EQ(p["2"].toMap()["Cameras"].toMap().size(), 1);
  EXPECT_TRUE(back->contains("Unknown"));
  EXPECT_EQ(back->value("3.1").toMap().value("Unknown inside"), "kept");
}

TEST_F(PdfPlist, CountersFromTheLoadedRecords) {
  install("paged-1-3.plist", "Plan.plist");
  ctx.settings()->setLoadDataFrom(LOAD_DATA_FROM_SERVER);
  openPage(3);
  QVPlistPdfLayers::initObjectsWithLocalOrServerPdfPlist();
  EXPECT_EQ(objects<QVCameraLayer>().size(), 3u);
  EXPECT_EQ(ctx.state()->cameraNumber(), 8);  // "2", "7", "abc"
  EXPECT_EQ(ctx.state()->symbolTextNextNumber(), 1);
  QVPlistPdfLayers::removeAllCurrentDrawingObjects();
  openPage(1);
  QVPlistPdfLayers::initObjectsWithLocalOrServerPdfPlist();
  EXPECT_EQ(objects<QVShapeLayer>().size(), 2u);
  EXPECT_EQ(objects<QVTextLayer>().size(), 1u);
  EXPECT_EQ(ctx.state()->cameraNumber(), 2);
  EXPECT_EQ(ctx.state()->symbolTextNextNumber(), 2);
  EXPECT_EQ(ctx.state()->userDrawingScale(), 10.0);
  // Drawing order: shapes, cameras, texts, symbols, after the overlay.
  const auto& subs = ctx.canvas->sublayers();
  ASSERT_EQ(subs.size(), 6u);
  EXPECT_NE(dynamic_cast<QVShapeLayer*>(subs[1].get()), nullptr);
  EXPECT_NE(dynamic_cast<QVCameraLayer*>(subs[3].get()), nullptr);
  EXPECT_NE(dynamic_cast<QVTextLayer*>(subs[4].get()), nullptr);
  EXPECT_NE(dynamic_cast<QVSymbolLayer*>(subs[5].get()), nullptr);
}

TEST_F(PdfPlist, AnotherDevicesPathsDoubleWhileCanvasLengthsStay) {
  install("other-device.plist", "Plan_Local.plist");
  openPage(1);
  QVPlistPdfLayers::loadDataFromWhere(LOAD_DATA_FROM_DEVICE);
  EXPECT_EQ(ctx.state()->pdfScaleToScale1FromPlist(), 2.0f);
  auto shapes = objects<QVShapeLayer>();
  ASSERT_EQ(shapes.size(), 3u);
  const auto& free = shapes[0]->path().elements();
  ASSERT_EQ(free.size(), 2u);
  EXPECT_EQ(free[0].points[0], QPointF(20, 40));  // stored (10, 20)
  EXPECT_EQ(free[1].points[0], QPointF(60, 80));
  EXPECT_EQ(shapes[1]->startPoint(), QPointF(150, 200));  // ruler end points unchanged
  EXPECT_EQ(shapes[1]->endPoint(), QPointF(250, 200));
  ASSERT_TRUE(shapes[2]->rulerTextLayer());
  EXPECT_EQ(shapes[2]->rulerTextLayer()->actualValue(), 5000.0);  // area value unchanged
  auto texts = objects<QVTextLayer>();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->fontSize(), 14);
}

TEST_F(PdfPlist, LoadWriteLoadWriteSettles) {
  install("paged-1-3.plist", "Plan.plist");
  ctx.settings()->setLoadDataFrom(LOAD_DATA_FROM_DEVICE);
  openPage(1);
  QVPlistPdfLayers::initObjectsWithLocalOrServerPdfPlist();  // no local copy: the server's
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist());
  ASSERT_TRUE(pdfdata::flush());
  const QByteArray second = *files::readAll(local);
  QVPlistPdfLayers::removeAllCurrentDrawingObjects();
  EXPECT_EQ(objectCount(), 0u);
  pdfdata::forgetCachedFiles();
  openPage(1);
  QVPlistPdfLayers::initObjectsWithLocalOrServerPdfPlist();
  EXPECT_EQ(objectCount(), 5u);
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist());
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
  ctx.state()->setPdfScaleToScale1FromPlist(5);
  openPage(1);
  QVPlistPdfLayers::loadDataFromWhere(LOAD_DATA_FROM_DEVICE);
  EXPECT_EQ(ctx.state()->pdfScaleToScale1FromPlist(), 1.0f);
  EXPECT_EQ(ctx.state()->userDrawingScale(), 1.0);  // stored as 0
  auto shapes = objects<QVShapeLayer>();
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0]->path().elements()[1].points[0], QPointF(30, 40));
}

TEST_F(PdfPlist, FaultyTextColourStopsTheBuildingButNothingIsLost) {
  install("faulty-text-colour.plist", "Plan_Local.plist");
  openPage(1);
  QVPlistPdfLayers::loadDataFromWhere(LOAD_DATA_FROM_DEVICE);
  EXPECT_EQ(objects<QVShapeLayer>().size(), 1u);
  EXPECT_EQ(objects<QVCameraLayer>().size(), 1u);
  EXPECT_EQ(objects<QVTextLayer>().size(), 0u);
  EXPECT_EQ(objects<QVSymbolLayer>().size(), 0u);
  EXPECT_EQ(ctx.state()->symbolTextNextNumber(), 1);
  // A new text placed meanwhile is stored beside the unread ones.
  auto t = QVTextLayer::initWithPosition(QPointF(5, 5), "New");
  t->textId = "new";
  ctx.canvas->addSublayer(t);
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist());
  const QVariantMap page = pages(local)["1"].toMap(), original = fixturePage("faulty-text-colour.plist", "1");
  EXPECT_EQ(page["Symbols"], original["Symbols"]);
  EXPECT_EQ(page["Texts"].toMap()["t1"], original["Texts"].toMap()["t1"]);
  EXPECT_TRUE(page["Texts"].toMap().contains("new"));
  EXPECT_EQ(page["Cameras"], original["Cameras"]);
  // Another page's load forgets them: they belong to page 1 only.
  QVPlistPdfLayers::removeAllCurrentDrawingObjects();
  openPage(2);
  QVPlistPdfLayers::loadDataFromWhere(LOAD_DATA_FROM_DEVICE);
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist());
  EXPECT_TRUE(pages(local)["2"].toMap()["Texts"].toMap().isEmpty());
}

TEST_F(PdfPlist, EmptyAndSharedIdsGetFreshOnes) {
  install("missing-ids.plist", "Plan_Local.plist");
  openPage(1);
  QVPlistPdfLayers::loadDataFromWhere(LOAD_DATA_FROM_DEVICE);
  QSet<QString> cameraIds, textIds, symbolIds;
  for (auto* c : objects<QVCameraLayer>()) cameraIds.insert(c->cameraId);
  for (auto* t : objects<QVTextLayer>()) textIds.insert(t->textId);
  for (auto* s : objects<QVSymbolLayer>()) symbolIds.insert(s->symbolId);
  EXPECT_EQ(cameraIds.size(), 4);
  EXPECT_EQ(textIds.size(), 3);
  EXPECT_EQ(symbolIds.size(), 2);
  EXPECT_FALSE(cameraIds.contains(QString()));
  EXPECT_TRUE(cameraIds.contains("same"));  // the first keeps its id
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist());
  const QVariantMap page = pages(local)["1"].toMap();
  EXPECT_EQ(page["Cameras"].toMap().size(), 4);
  EXPECT_EQ(page["Texts"].toMap().size(), 3);
  EXPECT_EQ(page["Symbols"].toMap().size(), 2);
}

TEST_F(PdfPlist, TwoTextsWithOneIdOnTheCanvasStoreTheLater) {
  openPage(1);
  auto a = QVTextLayer::initWithPosition(QPointF(1, 1), "first");
  auto b = QVTextLayer::initWithPosition(QPointF(2, 2), "second");
  a->textId = b->textId = "same";
  ctx.canvas->addSublayer(a);
  ctx.canvas->addSublayer(b);
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist());
  const QVariantMap texts = pages(local)["1"].toMap()["Texts"].toMap();
  ASSERT_EQ(texts.size(), 1);
  EXPECT_EQ(texts["same"].toMap()["TextValue"], "second");
}

TEST_F(PdfPlist, UnreadableLocalCopyIsSetAside) {
  install("corrupt-local.plist", "Plan_Local.plist");
  const QByteArray corrupt = *files::readAll(local);
  clk::setSource([] { return QDateTime(QDate(2026, 12, 18), QTime(22, 0, 0), Qt::UTC); });
  openPage(1);
  QVPlistPdfLayers::initObjectsWithLocalOrServerPdfPlist();
  EXPECT_EQ(objectCount(), 0u);
  ctx.canvas->addSublayer(QVCameraLayer::initWithPosition(QPointF(3, 3), "1"));
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist());
  clk::setSource({});
  ASSERT_TRUE(pdfdata::flush());
  const QString aside = local + ".unreadable-20261218T220000000Z";
  ASSERT_TRUE(files::exists(aside));
  EXPECT_EQ(*files::readAll(aside), corrupt);
  EXPECT_EQ(pages(local)["1"].toMap()["Cameras"].toMap().size(), 1);
}

TEST_F(PdfPlist, DrawingNamedLikeTheVersionKeepsItsPages) {
  ctx.helper()->currentfolderInfo()->setCurrentPdfNameWithOutPathAndExtension("3.1");
  install("named-3.1.plist", "3.1_Local.plist");
  openPage(2);
  QVPlistPdfLayers::loadDataFromWhere(LOAD_DATA_FROM_DEVICE);
  EXPECT_EQ(objects<QVCameraLayer>().size(), 1u);
  EXPECT_EQ(ctx.state()->cameraNumber(), 6);
  QVPlistPdfLayers::removeAllCurrentDrawingObjects();
  openPage(3);
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist());
  const QVariantMap p = pages(folder + "/3.1_Local.plist");
  EXPECT_EQ(p.keys(), (QStringList{"1", "2", "3"}));
  EXPECT_EQ(p["2"].toMap(), fixturePage("named-3.1.plist", "2"));
}

TEST_F(PdfPlist, OlderLayoutIsReadFromTheChosenCopy) {
  install("older-layout.plist", "Plan_Local.plist");
  install("paged-1-3.plist", "Plan.plist");
  openPage(2);
  QVPlistPdfLayers::initObjectsWithLocalOrServerPdfPlist();
  ASSERT_EQ(objects<QVTextLayer>().size(), 1u);
  EXPECT_EQ(objects<QVTextLayer>()[0]->text(), "Old");
  EXPECT_EQ(objects<QVShapeLayer>().size(), 1u);
  EXPECT_EQ(ctx.state()->userDrawingScale(), 5.0);
  EXPECT_EQ(ctx.state()->cameraNumber(), 4);
  // The first save turns the local copy into the paged layout; every other
  // page keeps the set it showed before.
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist());
  ASSERT_TRUE(pdfdata::flush());
  auto back = testsupport::readBackThroughPlistutil(local);
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->contains("Plan"));
  QStringList expected;
  for (long p = 1; p <= std::max(2L, ctx.state()->nTotalPages()); ++p) expected << QString::number(p);
  EXPECT_EQ(pages(local).keys(), expected);
  const QVariantMap older =
      plist::readDictFile(testsupport::pdfDataFixture("older-layout.plist"))->value("Plan").toMap();
  EXPECT_EQ(pages(local)["1"].toMap(), older);
  EXPECT_EQ(pages(local)["2"].toMap().value("Texts").toMap().size(), 1);
}

TEST_F(PdfPlist, OlderLayoutFaultKeepsWhatWasAddedAndTheRest) {
  QVariantMap entry = plist::readDictFile(testsupport::pdfDataFixture("older-layout.plist"))->value("Plan").toMap();
  QVariantMap cameras = entry["Cameras"].toMap();
  cameras.insert("c0", QString("not a record"));  // sorts before "c1"
  entry["Cameras"] = cameras;
  ASSERT_TRUE(plist::writeXmlFile(local, QVariantMap{{"Plan", entry}}));
  openPage(1);
  QVPlistPdfLayers::loadDataFromWhere(LOAD_DATA_FROM_DEVICE);
  EXPECT_EQ(objects<QVShapeLayer>().size(), 1u);
  EXPECT_EQ(objects<QVCameraLayer>().size(), 0u);
  EXPECT_EQ(objects<QVTextLayer>().size(), 0u);
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist());
  const QVariantMap page = pages(local)["1"].toMap();
  EXPECT_EQ(page["Cameras"].toMap(), cameras);
  EXPECT_EQ(page["Texts"], entry["Texts"]);
  EXPECT_EQ(page["Shapes"].toList().size(), 1);
}

TEST_F(PdfPlist, WriterReportsFailure) {
  openPage(1);
  ctx.canvas->addSublayer(QVCameraLayer::initWithPosition(QPointF(3, 3), "1"));
  files::remove(folder);
  ASSERT_TRUE(files::writeAtomic(folder, "a file where the folder should be"));
  // The save is queued; its failure reaches the flush and the drawing, which
  // counts as changed again so the next save writes it again.
  ctx.state()->setIsPdfDataUpdated(false);
  EXPECT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist());
  EXPECT_FALSE(pdfdata::flush());
  EXPECT_TRUE(ctx.state()->isPdfDataUpdated());
  EXPECT_TRUE(pdfdata::flush());  // reported once
  // Once the folder is back the next save lands.
  files::remove(folder);
  files::makePath(folder);
  ctx.state()->setIsPdfDataUpdated(false);
  EXPECT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist());
  EXPECT_EQ(pages(local)["1"].toMap()["Cameras"].toMap().size(), 1);
  EXPECT_FALSE(ctx.state()->isPdfDataUpdated());
  // No canvas: nothing to write from, and nothing is overwritten.
  objctx::links().canvasLayer = nullptr;
  EXPECT_FALSE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist());
}

namespace {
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
  QVPlistPdfLayers::loadDataFromWhere(LOAD_DATA_FROM_DEVICE);
  auto room = QVShapeLayer::initWithPath(squareOf50(), SHAPE_TYPE_AREA, QPointF(25, 25), true);
  room->setIsPlacedFromXml(true);
  ctx.canvas->addSublayer(room);
  ctx.overlay->showAtPosition(QPointF(1, 1), false, 2);
  QVPlistPdfLayers::removeAllCurrentDrawingObjects();
  EXPECT_TRUE(ctx.overlay->isHidden());
  EXPECT_EQ(objectCount(), 1u);
  EXPECT_EQ(ctx.canvas->sublayers().size(), 2u);  // the overlay and the room
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist());
  EXPECT_TRUE(pages(local)["1"].toMap()["Shapes"].toList().isEmpty());
}

// The load right after a save (its write may still be queued) shows what was
// saved; two saves of different pages in a row both land.
TEST_F(PdfPlist, SavesAreSeenByTheNextLoadAndBothPagesLand) {
  install("paged-1-3.plist", "Plan_Local.plist");
  openPage(1);
  QVPlistPdfLayers::loadDataFromWhere(LOAD_DATA_FROM_DEVICE);
  ASSERT_EQ(objectCount(), 5u);
  ctx.canvas->addSublayer(QVCameraLayer::initWithPosition(QPointF(30, 30), "9"));
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist());
  QVPlistPdfLayers::removeAllCurrentDrawingObjects();
  QVPlistPdfLayers::loadDataFromWhere(LOAD_DATA_FROM_DEVICE);
  EXPECT_EQ(objectCount(), 6u);
  EXPECT_EQ(ctx.state()->cameraNumber(), 10);

  QVPlistPdfLayers::removeAllCurrentDrawingObjects();
  openPage(2);
  QVPlistPdfLayers::loadDataFromWhere(LOAD_DATA_FROM_DEVICE);
  auto t = QVTextLayer::initWithPosition(QPointF(5, 5), "Second page");
  t->textId = "t2";
  ctx.canvas->addSublayer(t);
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist());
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
  QVPlistPdfLayers::loadDataFromWhere(LOAD_DATA_FROM_DEVICE);
  auto room = QVShapeLayer::initWithPath(squareOf50(), SHAPE_TYPE_AREA, QPointF(25, 25), true);
  room->addAreaTextAtPosition(QPointF(25, 25), 2500);
  ctx.canvas->addSublayer(room);
  QVShapeLayer *free = nullptr, *ruler = nullptr, *area = nullptr;
  for (auto* s : objects<QVShapeLayer>())
    (s->shapeType() == SHAPE_TYPE_RULER ? ruler : s->shapeType() == SHAPE_TYPE_AREA ? area : free) = s;
  ASSERT_TRUE(free && ruler && area && ruler->rulerTextLayer() && area->rulerTextLayer());
  ASSERT_FALSE(objects<QVCameraLayer>().empty());
  ASSERT_EQ(objects<QVTextLayer>().size(), 1u);
  ASSERT_EQ(objects<QVSymbolLayer>().size(), 1u);
  QVCameraLayer* camera = objects<QVCameraLayer>()[0];
  QVTextLayer* text = objects<QVTextLayer>()[0];
  QVSymbolLayer* symbol = objects<QVSymbolLayer>()[0];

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
    const QVariantMap before = QVPlistPdfLayers::getCurrentPageRecord();
    c.apply();
    EXPECT_NE(QVPlistPdfLayers::getCurrentPageRecord(), before) << c.what;
  }
  // Nothing changed: the same record, built from the same objects.
  EXPECT_EQ(QVPlistPdfLayers::getCurrentPageRecord(), QVPlistPdfLayers::getCurrentPageRecord());
  // What is written reads back as the same objects.
  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist());
  const QVariantMap saved = pages(local)["1"].toMap();
  EXPECT_EQ(saved["Texts"].toMap().first().toMap()["TextValue"], "Changed");
  EXPECT_EQ(saved["Cameras"].toMap()[camera->cameraId].toMap()["PhotoFile"], "new.jpg");
  EXPECT_TRUE(saved["Symbols"].toMap().contains("s-new"));
}
