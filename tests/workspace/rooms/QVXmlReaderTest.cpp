// The rooms file reader on small rooms files: line rules, the room, area and
// outline steps, the linking, encodings and line ends, and files it must
// refuse.
#include "workspace/rooms/QVXmlReader.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <functional>

#include "support/TempDir.h"
#include "workspace/rooms/RoomsFixtures.h"

using namespace roomsfx;

namespace {

// Each text goes through a real file, so the reader's own opening and decoding are part of what is
// tested. A failed write is only an EXPECT because a gtest ASSERT cannot stand in a function that
// returns a value.
QVPolygonGroups readText(const QString& text, Form form = Form::Utf16LeBom) {
  testsupport::TempDir dir;
  const QString path = dir.file("Plan.xml");
  EXPECT_TRUE(write(path, encode(text, form)));
  return QVXmlReader::initWithValues().readXmlInfo(path);
}

// The area and the outline share the class NTA, which is what links them. The encoding cases reuse
// this text, so a difference in their results comes from the bytes alone.
const QString kOneRoom = building(room("101", "Office", {{"12.5", "m2", "NTA"}},
                                       {{"NTA", {"1200.5 340", "2000 340", "2000 900"}}}));

// One row of the table: the text is encoded in the given form, read back and handed to the check.
struct Case {
  const char* name;
  QString text;
  Form form;
  // Returns void because the ASSERT macros inside the checks leave by a plain return.
  std::function<void(const QVPolygonGroups&)> check;
};

TEST(QVXmlReader, ReadsRoomsByTheLineRules) {
  const Case cases[] = {
      {"one room, linked", kOneRoom, Form::Utf16LeBom,
       [](const QVPolygonGroups& r) {
         ASSERT_EQ(r.groups.size(), 1u);
         const QVPolygonGroup& g = *r.groups[0];
         EXPECT_EQ(g.roomNo, "101");
         EXPECT_EQ(g.roomName, "Office");
         ASSERT_TRUE(g.areaInfos);
         ASSERT_EQ(g.areaInfos->areas.size(), 1u);
         EXPECT_EQ(g.areaInfos->areas[0]->areaValue, "12.5");
         EXPECT_EQ(g.areaInfos->areas[0]->areaEnhet, "m2");
         ASSERT_EQ(g.polygons.size(), 1u);
         const QVPolygon& p = *g.polygons[0];
         EXPECT_EQ(p.areaInfo, g.areaInfos->areas[0]);  // one shared record
         EXPECT_EQ(p.roomNo, "101");
         EXPECT_EQ(p.roomName, "Office");
         EXPECT_EQ(p.pointsArray, (std::vector<QPointF>{{1200.5, 340}, {2000, 340}, {2000, 900}}));
       }},
      {"no byte-order mark: little-endian", kOneRoom, Form::Utf16LeNoBom,
       [](const QVPolygonGroups& r) { ASSERT_EQ(r.groups.size(), 1u); }},
      {"big-endian with its mark", kOneRoom, Form::Utf16BeBom,
       [](const QVPolygonGroups& r) { ASSERT_EQ(r.groups.size(), 1u); }},
      {"UTF-8 has no UTF-16 form", kOneRoom, Form::Utf8,
       [](const QVPolygonGroups& r) { EXPECT_TRUE(r.groups.empty()); }},
      {"line feeds alone", kOneRoom, Form::Utf16LfOnly,
       [](const QVPolygonGroups& r) { EXPECT_TRUE(r.groups.empty()); }},
      {"name before number",
       building("<UTRYMME>\n<fib:FI2UTRYMME>\n<fib:FI2UtrymmeBeskrivning_utrymme>Kitchen"
                "</fib:FI2UtrymmeBeskrivning_utrymme>\n<fib:FI2UtrymmesID>7</fib:FI2UtrymmesID>\n"
                "</fib:FI2UTRYMME>\n</UTRYMME>\n"),
       Form::Utf16LeBom,
       [](const QVPolygonGroups& r) {
         // The room is still made, but its number stays empty: a number line that follows the name
         // line is not picked up.
         ASSERT_EQ(r.groups.size(), 1u);
         EXPECT_EQ(r.groups[0]->roomName, "Kitchen");
         EXPECT_EQ(r.groups[0]->roomNo, "");
       }},
      {"class before value",
       building("<UTRYMME>\n<AREOR>\n<AREA>\n<fib:FI2Areaklass>NTA</fib:FI2Areaklass>\n"
                "<fib:Fi2Area>9.5</fib:Fi2Area>\n</AREA>\n</AREOR>\n</UTRYMME>\n"),
       Form::Utf16LeBom,
       [](const QVPolygonGroups& r) {
         // Order counts inside an area too: the record is made and has its class, but the value
         // line after the class line is lost.
         ASSERT_EQ(r.groups.size(), 1u);
         ASSERT_EQ(r.groups[0]->areaInfos->areas.size(), 1u);
         EXPECT_EQ(r.groups[0]->areaInfos->areas[0]->areaClass, "NTA");
         EXPECT_EQ(r.groups[0]->areaInfos->areas[0]->areaValue, "");
       }},
      {"one blank and two blanks between the numbers, one number alone",
       building(room("1", "A", {}, {{"NTA", {"1200.5 340", "1200.5  340", "77", "3e2 -4.5abc"}}})),
       Form::Utf16LeBom,
       [](const QVPolygonGroups& r) {
         // Four texts give three points. Two blanks leave an empty second number, read as 0; "77"
         // has no second number and is dropped; "3e2 -4.5abc" gives 300 and -4.5, so exponents
         // count and trailing letters are ignored.
         ASSERT_EQ(r.groups.size(), 1u);
         EXPECT_EQ(r.groups[0]->polygons[0]->pointsArray,
                   (std::vector<QPointF>{{1200.5, 340}, {1200.5, 0}, {300, -4.5}}));
       }},
      {"a room block that never ends is no room",
       building(room("1", "A", {}, {}) + "    <UTRYMME>\n      <fib:FI2UTRYMME>\n"), Form::Utf16LeBom,
       [](const QVPolygonGroups& r) {
         // Only the closed block counts; the second one reaches the end of the rooms without its
         // end tag.
         ASSERT_EQ(r.groups.size(), 1u);
         EXPECT_EQ(r.groups[0]->roomNo, "1");
       }},
      {"two NTA outlines, one NTA area",
       building(room("5", "Lab", {{"20", "m2", "NTA"}}, {{"NTA", {"0 0", "1 0"}}, {"NTA", {"5 5", "6 5"}}})),
       Form::Utf16LeBom,
       [](const QVPolygonGroups& r) {
         // The single area stops at the first outline of its class and hands its record, number
         // and name to that one. The second outline is never visited, so it keeps a record of its
         // own, with the class but the default number "0" and no name.
         ASSERT_EQ(r.groups.size(), 1u);
         const QVPolygonGroup& g = *r.groups[0];
         ASSERT_EQ(g.polygons.size(), 2u);
         EXPECT_EQ(g.polygons[0]->areaInfo, g.areaInfos->areas[0]);
         EXPECT_EQ(g.polygons[0]->roomNo, "5");
         EXPECT_EQ(g.polygons[0]->roomName, "Lab");
         EXPECT_NE(g.polygons[1]->areaInfo, g.areaInfos->areas[0]);
         EXPECT_EQ(g.polygons[1]->areaInfo->areaClass, "NTA");
         EXPECT_EQ(g.polygons[1]->roomNo, "0");
         EXPECT_EQ(g.polygons[1]->roomName, "");
       }},
      {"areas visit outlines up to their class; two areas of a class",
       building(room("9", "Hall", {{"1", "m2", "BTA"}, {"2", "m2", "LOA"}, {"3", "m2", "BTA"}},
                     {{"NTA", {"0 0"}}, {"BTA", {"0 0"}}, {"XXX", {"0 0"}}, {"BTA", {"0 0"}}})),
       Form::Utf16LeBom,
       [](const QVPolygonGroups& r) {
         // The first BTA area visits outlines 0 and 1 and stops there, LOA finds no match and
         // visits all four, and the last BTA area again stops at 1. Every visit passes on the room
         // number, but only a matching class replaces the area record.
         const QVPolygonGroup& g = *r.groups[0];
         // The LOA area has no outline: its visit reaches every outline.
         for (const auto& p : g.polygons) EXPECT_EQ(p->roomNo, "9");
         EXPECT_EQ(g.polygons[1]->areaInfo, g.areaInfos->areas[2]);  // the later BTA area
         // The second BTA outline is never linked, since both BTA areas stop at the first one; its
         // own record has no value.
         EXPECT_EQ(g.polygons[3]->areaInfo->areaValue, "");
         EXPECT_EQ(g.polygons[0]->areaInfo->areaClass, "NTA");
       }},
      {"a room without areas keeps the defaults",
       building(room("3", "Store", {}, {{"NTA", {"0 0"}}})), Form::Utf16LeBom,
       [](const QVPolygonGroups& r) {
         // Number and name reach an outline only through an area's visit, so without areas nothing
         // is passed on.
         EXPECT_EQ(r.groups[0]->polygons[0]->roomNo, "0");
         EXPECT_EQ(r.groups[0]->polygons[0]->roomName, "");
       }},
      {"no rooms block", "<BYGGNADSVERKET>\n<UTRYMME>\n</UTRYMME>\n</BYGGNADSVERKET>\n", Form::Utf16LeBom,
       [](const QVPolygonGroups& r) { EXPECT_TRUE(r.groups.empty()); }},
      {"elements on other lines than their tags read as the start line's rest",
       building("<UTRYMME>\n<fib:FI2UTRYMME>\n<fib:FI2UtrymmesID>\n12\n</fib:FI2UtrymmesID>\n"
                "</fib:FI2UTRYMME>\n</UTRYMME>\n"),
       Form::Utf16LeBom, [](const QVPolygonGroups& r) { EXPECT_EQ(r.groups[0]->roomNo, ""); }},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message. A failed ASSERT leaves only that row's check, so the
    // later rows still run.
    SCOPED_TRACE(c.name);
    c.check(readText(c.text, c.form));
  }
}

TEST(QVXmlReader, LineRules) {
  using R = QVXmlReader;
  EXPECT_TRUE(R::isStartNode(u"<UTRYMMEN>", u"UTRYMME"));  // a prefix test
  EXPECT_TRUE(R::isStartNode(u"<FORM a=\"1\">", u"FORM"));
  // The tag must be the first thing on the line, so indented lines have to be trimmed before this
  // test.
  EXPECT_FALSE(R::isStartNode(u" <FORM>", u"FORM"));
  EXPECT_FALSE(R::isStartNode(u"</FORM>", u"FORM"));
  EXPECT_TRUE(R::isEndNode(u"</FORM>", u"FORM"));
  // Unlike the start test, the end test compares the whole line: a longer name or one trailing
  // blank makes it fail.
  EXPECT_FALSE(R::isEndNode(u"</FORMER>", u"FORM"));
  EXPECT_FALSE(R::isEndNode(u"</FORM> ", u"FORM"));
  // Every start and end tag of the element is taken out, then the blanks around the rest are
  // trimmed; blanks inside the value stay.
  EXPECT_EQ(R::getValueOfElement(u"<a>\t x y </a><a>", u"a"), "x y");
  EXPECT_EQ(R::getValueOfElement(u"", u"a"), "");
  EXPECT_EQ(R::getValueOfElement(u"</<a>a>x", u"a"), "x");  // start tags go first
  // Only the bare start tag is taken out, so one with attributes stays in the value.
  EXPECT_EQ(R::getValueOfElement(u"<a b=\"1\">x</a>", u"a"), "<a b=\"1\">x");

  const R::Lines lines{u"x", u"<E>", u"1", u"<E>", u"</E>", u"2"};
  // The block runs from the first start line up to, but without, the first end line after it. A
  // second start line inside is plain content.
  EXPECT_EQ(R::getSingleNodeContent(lines, u"E", u"E", false), (R::Lines{u"<E>", u"1", u"<E>"}));
  // An end line before the start does not count, and a block with no end after its start gives
  // nothing.
  EXPECT_TRUE(R::getSingleNodeContent(R::Lines{u"</E>", u"<E>"}, u"E", u"E", false).empty());
  // With the last argument true the lines are trimmed first, so indented tags are found and the
  // result holds the trimmed lines.
  EXPECT_EQ(R::getSingleNodeContent(R::Lines{u"  <E>", u"\t1 "}, u"E", u"E", true), (R::Lines{u"<E>", u"1"}));

  // The leading end line opens nothing, "b" lies between blocks, and the block begun at the second
  // start line is still open when the stop line comes.
  const auto blocks =
      R::getMultiNodesContents(R::Lines{u"</E>", u"<E>", u"a", u"</E>", u"b", u"<E>", u"c", u"</S>", u"</E>"}, u"E", u"E", u"S");
  ASSERT_EQ(blocks.size(), 1u);  // the block open at the stop line is dropped
  EXPECT_EQ(blocks[0], (R::Lines{u"<E>", u"a"}));
}

TEST(QVXmlReader, RefusesWhatItCannotRead) {
  testsupport::TempDir dir;
  // A missing file and a folder given as the file both yield an empty result rather than an error.
  EXPECT_TRUE(QVXmlReader::initWithValues().readXmlInfo(dir.file("missing.xml")).groups.empty());
  EXPECT_TRUE(QVXmlReader::initWithValues().readXmlInfo(dir.path()).groups.empty());
  // Larger than 64 MB: not read at all (a sparse file, so the test stays small).
  const QString big = dir.file("big.xml");
  ASSERT_TRUE(write(big, encode(kOneRoom)));
  {
    // The file still begins with a valid room, so an empty result shows that the size alone turned
    // it away. Adding 2 keeps the byte count even.
    QFile f(big);
    ASSERT_TRUE(f.resize(QVXmlReader::kMaxFileSize + 2));
  }
  QElapsedTimer t;
  t.start();
  EXPECT_TRUE(QVXmlReader::initWithValues().readXmlInfo(big).groups.empty());
  // The time limit catches a reader that loads the whole file before it looks at the size.
  EXPECT_LT(t.elapsed(), 1000);
  // An odd byte count and lone surrogates decode without harm.
  QByteArray odd = encode(kOneRoom);
  // Seven bytes in all follow a text of even size, so the last byte has no partner; the room
  // before them must still be found.
  odd.append('\x00');
  odd.append("\x00\xD8\x00\xDC\x00\xD8", 6);
  EXPECT_EQ(QVXmlReader::readXmlInfoFromData(odd).groups.size(), 1u);
}

}  // namespace
