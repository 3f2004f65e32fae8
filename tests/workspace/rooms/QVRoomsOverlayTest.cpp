// The rooms overlay on a bare canvas: point conversion, colours, the rooms
// areas it draws, the offsets of each drawing and the adjusting drag.
#include "workspace/rooms/QVRoomsOverlay.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "document/QVPlistPdfLayers.h"
#include "platform/Plist.h"
#include "support/TempDir.h"
#include "workspace/CanvasFixture.h"
#include "workspace/rooms/QVXmlReader.h"
#include "workspace/rooms/RoomsFixtures.h"

namespace {

// Takes channels on a 0 to 255 scale, fractions included: 127.5 becomes exactly 0.5 instead of
// being rounded to a whole step first. QColor compares for equality exactly, so expected colours
// have to be built this finely.
QColor rgb(double r, double g, double b) { return QColor::fromRgbF(float(r / 255), float(g / 255), float(b / 255)); }

class RoomsOverlay : public CanvasFixture {
 protected:
  // The base fixture goes first because the canvas, screen and state used here come from it. The
  // overlay gets the drawing path through a callback, not as a value, so a test switches drawings
  // just by assigning the member. The screen's adjust hook passes the end point of a drag on to
  // the overlay, and a scale of 20 turns 100 file units into 5 canvas units.
  void SetUp() override {
    CanvasFixture::SetUp();
    drawing = dir.file("A.pdf");
    overlay = std::make_unique<QVRoomsOverlay>([this] { return canvas.get(); }, [this] { return drawing; });
    screen.onAdjustXmlPolygons = [this](QPointF end) { overlay->adjustXmlPolygonsPositions(end); };
    state->setUserDrawingScale(20);
  }
  // Asks the overlay itself for the rooms path, so the file lies exactly where the overlay will
  // look for it.
  void writeRooms(const QString& drawingPath, const QString& rooms) {
    ASSERT_TRUE(roomsfx::write(QVRoomsOverlay::getPolygonXmlFile(drawingPath),
                               roomsfx::encode(roomsfx::building(rooms))));
  }
  // Picks out the areas that came from the rooms file, leaving drawn areas aside, and keeps the
  // canvas order. Tests index the result by that order, so areas[0] is the first room written that
  // has an outline to draw.
  std::vector<QVShapeLayer*> roomsAreas() const {
    std::vector<QVShapeLayer*> out;
    for (QVShapeLayer* s : objectsOf<QVShapeLayer>())
      if (s->isPlacedFromXml()) out.push_back(s);
    return out;
  }
  // A file that is missing or can't be read gives an empty map, so a comparison with expected
  // offsets fails plainly instead of reading an empty optional.
  static QVariantMap offsets(const QString& file) { return plist::readDictFile(file).value_or(QVariantMap()); }

  // Declared before the overlay, so the folder is destroyed after it.
  testsupport::TempDir dir;
  QString drawing;
  std::unique_ptr<QVRoomsOverlay> overlay;
};

TEST(RoomsConversion, PointsAndScales) {
  // The y axis is flipped before scaling: x is 2000 / 20 = 100, and y is (1000 - 4000) / 20 =
  // -150. A negative y is a valid result, not an error.
  EXPECT_EQ(QVRoomsOverlay::getScaledPoint(QPointF(2000, 4000), 20, 1000), QPointF(100, -150));
  // Zero, negative, NaN and infinite scales each give an empty result instead of a point.
  for (double bad : {0.0, -2.0, std::nan(""), std::numeric_limits<double>::infinity()})
    EXPECT_FALSE(QVRoomsOverlay::getScaledPoint(QPointF(1, 1), bad, 1000)) << bad;
  // The input still fits a float, but 3e38 / 1e-3 = 3e41 does not, so the check has to cover the
  // scaled value as well.
  EXPECT_FALSE(QVRoomsOverlay::getScaledPoint(QPointF(3e38, 0), 1e-3, 1000));  // beyond single precision
  // Only the last suffix is replaced; the earlier dot in the name stays.
  EXPECT_EQ(QVRoomsOverlay::getPolygonXmlFile("/d/Floor 1.v2.pdf"), "/d/Floor 1.v2.xml");
  EXPECT_EQ(QVXmlPolygonsSettings::settingsPlistPathFor("/d/Floor 1.pdf"), "/d/Floor 1-Settings.plist");
}

TEST(RoomsConversion, ColoursByTheSortedNames) {
  // Sorting ignores case: by plain character codes "bath" would come after both capitalised names.
  const QStringList names = QVHelper::getSortedArrayOfStrings({"Office", "bath", "Kitchen"}, true);
  EXPECT_EQ(names, (QStringList{"bath", "Kitchen", "Office"}));
  // A room's colour follows from the position of its name in the sorted list, so adding a name can
  // shift the colours of those behind it.
  EXPECT_EQ(QVRoomsOverlay::getColor(names, "bath"), rgb(0, 255, 255));
  EXPECT_EQ(QVRoomsOverlay::getColor(names, "Kitchen"), rgb(255, 0, 255));
  EXPECT_EQ(QVRoomsOverlay::getColor(names, "Office"), rgb(255, 127.5, 0));
  QStringList many;
  // Two-digit padding keeps the names in sorted order as they are built, so the index i is also
  // the sorted position.
  for (int i = 0; i < 25; ++i) many << QString("R%1").arg(i, 2, 10, QChar('0'));
  const QColor orange = rgb(255, 127.5, 0);
  EXPECT_EQ(QVRoomsOverlay::getColor(many, many[2]), orange);   // the third
  EXPECT_EQ(QVRoomsOverlay::getColor(many, many[14]), orange);  // the fifteenth
  EXPECT_EQ(QVRoomsOverlay::getColor(many, many[15]), rgb(0, 0, 0));
  EXPECT_EQ(QVRoomsOverlay::getColor(many, many[20]), rgb(0, 0, 255));
  // Position 20 is the last with a colour of its own; later ones share the orange that a name
  // absent from the list also gets.
  for (int i = 21; i < 25; ++i) EXPECT_EQ(QVRoomsOverlay::getColor(many, many[i]), orange) << i;
  EXPECT_EQ(QVRoomsOverlay::getColor(many, "not there"), orange);
}

TEST_F(RoomsOverlay, DrawsOneLockedAreaPerRoomWithAnNtaOutline) {
  // Office appears twice to show that names are counted once, and Hall has only a BTA outline to
  // show that a room can add a name without adding an area.
  writeRooms(drawing, roomsfx::squareRoom("1", "Office", 2000, 4000, 1000) +
                          roomsfx::squareRoom("2", "bath", 0, 0, 100) +
                          roomsfx::squareRoom("3", "Kitchen", 400, 400, 100) +
                          roomsfx::squareRoom("4", "Office", 800, 800, 100) +
                          roomsfx::room("5", "Hall", {}, {{"BTA", {"0 0", "10 0", "10 10"}}}));
  overlay->addPolygonsFromXml();
  // Hall takes position 1 in the list although nothing is drawn for it, which pushes Office to
  // position 3 and so decides its fill colour below.
  EXPECT_EQ(QVHelper::instance()->uniqueRoomNamesArray(), (QStringList{"bath", "Hall", "Kitchen", "Office"}));
  const auto areas = roomsAreas();
  ASSERT_EQ(areas.size(), 4u);  // Hall has no NTA outline
  // Areas follow the order of the rooms in the file, not of the sorted names: 0 and 3 are the two
  // Offices and 1 is bath.
  const QVShapeLayer* office = areas[0];
  EXPECT_EQ(office->shapeType(), SHAPE_TYPE_AREA);
  EXPECT_TRUE(office->isLocked());
  EXPECT_FALSE(office->rulerTextLayer());
  ASSERT_TRUE(office->polygonInfoFromXml());
  EXPECT_EQ(office->polygonInfoFromXml()->roomName, "Office");
  EXPECT_EQ(office->strokeColor(), QColor(0, 0, 255));
  EXPECT_EQ(office->lineWidth(), double(settings()->areaShapeWidthDefault()));
  // Canvas height 1024, scale 20: (2000, 4000) is (100, -148.8) and the
  // square spans 50 units.
  EXPECT_EQ(office->position(), QPointF(125, float((1024.0 - 4500) / 20)));
  QColor fill = rgb(127.5, 0, 127.5);  // Office is the fourth name
  // Equality includes alpha, so the expected fill needs the same 0.3 opacity as the drawn one.
  fill.setAlphaF(0.3f);
  EXPECT_EQ(office->fillColor(), fill);
  EXPECT_EQ(areas[3]->fillColor(), fill);  // one name, one colour
  QColor bath = rgb(0, 255, 255);
  bath.setAlphaF(0.3f);
  EXPECT_EQ(areas[1]->fillColor(), bath);
}

TEST_F(RoomsOverlay, ScaleThatIsNoPositiveNumberDrawsNothing) {
  writeRooms(drawing, roomsfx::squareRoom("1", "Office", 0, 0, 100));
  for (double s : {0.0, -5.0, std::nan("")}) {
    state->setUserDrawingScale(s);
    overlay->addPolygonsFromXml();
    EXPECT_TRUE(roomsAreas().empty()) << s;
  }
  // The names are gathered even when the scale stops the drawing, so the list does not depend on a
  // usable scale.
  EXPECT_EQ(QVHelper::instance()->uniqueRoomNamesArray(), QStringList{"Office"});
}

TEST_F(RoomsOverlay, NoRoomsFileKeepsTheNamesAndDrawsNothing) {
  // A name set beforehand tells a list left alone from one that was emptied.
  QVHelper::instance()->setUniqueRoomNamesArray({"Earlier"});
  overlay->addPolygonsFromXml();
  EXPECT_FALSE(overlay->hasRoomsFile());
  EXPECT_TRUE(roomsAreas().empty());
  EXPECT_EQ(QVHelper::instance()->uniqueRoomNamesArray(), QStringList{"Earlier"});
}

TEST_F(RoomsOverlay, KeptOutOfTheDataFileAndOutOfRemoveAll) {
  writeRooms(drawing, roomsfx::squareRoom("1", "Office", 0, 0, 100));
  overlay->addPolygonsFromXml();
  // An ordinary area of the same shape type, so only its origin can tell it from the room in the
  // checks below.
  addRect(QRectF(10, 10, 50, 50), SHAPE_TYPE_AREA);
  ASSERT_EQ(roomsAreas().size(), 1u);
  const QVariantList shapes =
      QVPlistPdfLayers::getCurrentPageRecord(state->objects()).value("Shapes").toList();
  EXPECT_EQ(shapes.size(), 1);  // the drawn area alone
  QVPlistPdfLayers::removeAllCurrentDrawingObjects(state->objects());
  // The drawn area is gone and the single object left is the room, as the next check confirms.
  EXPECT_EQ(objects().size(), 1u);
  EXPECT_EQ(roomsAreas().size(), 1u);
}

TEST_F(RoomsOverlay, TheRoomsSwitchHidesThem) {
  writeRooms(drawing, roomsfx::squareRoom("1", "Office", 0, 0, 100));
  // Switched off before the rooms are added: the area is still created, but starts out hidden.
  settings()->setIsShowXmlPolygons(false);
  overlay->addPolygonsFromXml();
  ASSERT_EQ(roomsAreas().size(), 1u);
  EXPECT_TRUE(roomsAreas()[0]->isHidden());
  settings()->setIsShowXmlPolygons(true);
  // Applies the changed setting to the layers already on the canvas, so the room shows without
  // being read from the file again.
  commands->updateAllEntitiesShowHide();
  EXPECT_FALSE(roomsAreas()[0]->isHidden());
}

TEST_F(RoomsOverlay, StoredOffsetIsApplied) {
  writeRooms(drawing, roomsfx::squareRoom("1", "Office", 0, 0, 1000));
  // Written before the rooms are added, since this test expects the stored offset in their very
  // first position.
  ASSERT_TRUE(plist::writeXmlFile(overlay->getPolygonSettingsPlistPathFile(),
                                  QVariantMap{{"XDistance", 12.0}, {"YDistance", 0.0}}));
  overlay->addPolygonsFromXml();
  ASSERT_EQ(roomsAreas().size(), 1u);
  // The square is 1000 / 20 = 50 wide, so its centre lies at x = 25 and the stored offset moves it
  // to 37. Vertically the centre is (1024 - 500) / 20 = 26.2, which has no exact binary form,
  // hence the tolerance.
  EXPECT_EQ(roomsAreas()[0]->position().x(), 25 + 12);
  EXPECT_NEAR(roomsAreas()[0]->position().y(), (1024.0 - 500) / 20, 1e-5);
}

TEST_F(RoomsOverlay, AnAdjustingDragMovesTheRoomsAndAddsToTheOffsets) {
  writeRooms(drawing, roomsfx::squareRoom("1", "Office", 0, 0, 100));
  overlay->addPolygonsFromXml();
  const QPointF before = roomsAreas()[0]->position();
  // A tap is no drag: nothing moves, and the press is used up.
  commands->btnAdjustPolygons_click();
  finger.tap(QPointF(400, 400));
  EXPECT_EQ(settings()->currentCommand(), COMMAND_NONE);
  EXPECT_EQ(roomsAreas()[0]->position(), before);
  // A tap must not even leave a file of zero offsets behind.
  EXPECT_FALSE(QFile::exists(dir.file("A-Settings.plist")));
  commands->btnAdjustPolygons_click();
  EXPECT_EQ(settings()->currentCommand(), COMMAND_ADJUST_POLYGONS);
  // The line sketch ends 50 units short of the finger on the tablet.
  finger.drag({QPointF(100, 300), QPointF(140, 300), QPointF(180, 300)});
  EXPECT_EQ(settings()->currentCommand(), COMMAND_NONE);
  // The finger travels 180 - 100 = 80 units and the sketch ends 50 short, so the rooms move by 30.
  EXPECT_EQ(roomsAreas()[0]->position(), before + QPointF(30, 0));
  const QString file = dir.file("A-Settings.plist");
  EXPECT_EQ(offsets(file), (QVariantMap{{"XDistance", 30.0}, {"YDistance", 0.0}}));
  // Read back by an independent reader: two reals.
  QProcess p;
  // Needs the plistutil program on the search path; without it the wait fails and the test stops
  // here.
  p.start("plistutil", {"-i", file, "-f", "xml"});
  ASSERT_TRUE(p.waitForFinished(10000));
  const QByteArray xml = p.readAllStandardOutput();
  // The value must be stored as a real although it is a whole number; both spellings of 30 are
  // accepted because readers print reals differently.
  EXPECT_TRUE(xml.contains("<key>XDistance</key>\n\t<real>30</real>") ||
              xml.contains("<key>XDistance</key>\n\t<real>30.0")) << xml.constData();
  // One drag per press: the next drag sketches nothing and moves nothing.
  finger.drag({QPointF(100, 300), QPointF(180, 300)});
  EXPECT_EQ(roomsAreas()[0]->position(), before + QPointF(30, 0));
  // A second adjustment adds to the first.
  commands->btnAdjustPolygons_click();
  finger.drag({QPointF(100, 300), QPointF(100, 340), QPointF(100, 380)});
  // The second drag is purely vertical, 80 - 50 = 30, so an x offset still at 30 shows that the
  // stored values are added to, not replaced.
  EXPECT_NEAR(offsets(file).value("XDistance").toDouble(), 30.0, 1e-4);
  EXPECT_NEAR(offsets(file).value("YDistance").toDouble(), 30.0, 1e-4);
}

TEST_F(RoomsOverlay, EachDrawingKeepsItsOwnOffsets) {
  const QString a = drawing, b = dir.file("B.pdf");
  const QString fileA = dir.file("A-Settings.plist"), fileB = dir.file("B-Settings.plist");
  // B gets offsets before A is touched, so a write to the wrong file would show.
  ASSERT_TRUE(plist::writeXmlFile(fileB, QVariantMap{{"XDistance", 5.0}, {"YDistance", 7.0}}));
  QFile bFile(fileB);
  ASSERT_TRUE(bFile.open(QIODevice::ReadOnly));
  // The raw bytes are kept, so even rewriting the file with equal values in another form would be
  // noticed.
  const QByteArray bBefore = bFile.readAll();
  bFile.close();

  // This one reference is used for every drawing below; its values have to follow the current
  // path.
  QVXmlPolygonsSettings& s = overlay->xmlPolygonsSettings();
  s.initializeSettingsFromPlist();
  // Sets the start point of the drag. The overlay is then called directly with the end point, so
  // no sketch shortens the distance and (3, 4) is added in full.
  canvas->touchesBegan(QPointF(0, 0));
  overlay->adjustXmlPolygonsPositions(QPointF(3, 4));
  EXPECT_EQ(offsets(fileA), (QVariantMap{{"XDistance", 3.0}, {"YDistance", 4.0}}));
  ASSERT_TRUE(bFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(bFile.readAll(), bBefore);
  bFile.close();

  // B opens: the values in memory are B's before anything is added.
  drawing = b;
  // Nothing is reloaded explicitly here: asking for the value after the path has changed is enough
  // to get B's 5 instead of A's 3.
  EXPECT_EQ(s.xDistance(), 5.0f);
  // The touch start is still (0, 0), so this adds (1, 1) to B's stored (5, 7) and gives (6, 8).
  overlay->adjustXmlPolygonsPositions(QPointF(1, 1));
  EXPECT_EQ(offsets(fileB), (QVariantMap{{"XDistance", 6.0}, {"YDistance", 8.0}}));
  EXPECT_EQ(offsets(fileA), (QVariantMap{{"XDistance", 3.0}, {"YDistance", 4.0}}));
  // A drawing without an offset file starts from no offset.
  drawing = dir.file("C.pdf");
  // Zero here also shows that B's 6 and 8 are not carried over to a drawing without a file.
  EXPECT_EQ(s.xDistance(), 0.0f);
  EXPECT_EQ(s.yDistance(), 0.0f);
  // An unwritable offset file is ignored.
  drawing = dir.file("missing-folder/D.pdf");
  // The folder does not exist, so the write can't succeed; the call must return normally and
  // create nothing.
  overlay->adjustXmlPolygonsPositions(QPointF(1, 1));
  EXPECT_FALSE(QFile::exists(dir.file("missing-folder/D-Settings.plist")));
}

}  // namespace
