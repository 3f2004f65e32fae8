/*
 * Checks the texts, rounding, placement and look of the label that names a ruler's length or an
 * area. The tests share one document context from the fixture, set its drawing scale, unit and
 * zoom, then build a label through a factory and read the result back. Lengths on the canvas are
 * multiplied by the drawing scale to give millimetres, rounded to tens and given a unit. Placement
 * depends on the direction of the segment and on the zoom.
 */
#include "DocumentFixture.h"
#include "document/QVObjectsContext.h"
#include "document/QVRulerTextLayer.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979323846;

class QVRulerTextLayerTest : public DocumentTest {};

// Shared by the plain and the Swedish locale test, so both expect exactly the same strings. The
// settings go through the fixture, which is why it is passed in.
void checkTexts(DocumentTest& t) {
  struct LengthCase {
    double actualValue, drawingScale;
    bool metric;
    const char* text;
  } lengths[] = {
      {123.46, 10, true, "1230 mm"},  // 1234.6 mm
      {123.56, 10, true, "1240 mm"},  // 1235.6 mm
      {123.5, 10, true, "1230 mm"},   // 1235.0: an excess of exactly 5 goes down
      {1000, 1, false, "40 in"},      // 39.37 in
      {0, 10, true, "0 mm"},
      {500, 0, true, "0 mm"},  // no drawing scale yet
  };
  for (const auto& c : lengths) {
    t.setDrawingScale(c.drawingScale);
    t.setMetric(c.metric);
    auto l = QVRulerTextLayer::initWithValues(t.ctx());
    l->setActualValue(c.actualValue);
    EXPECT_EQ(l->getRulerLengthWithUnits(), QString::fromUtf8(c.text)) << c.actualValue;
    l->updateRulerText();
    EXPECT_EQ(l->text(), QString::fromUtf8(c.text));
  }

  // A typed length is already in millimetres and is not multiplied by the drawing scale. 995 is an
  // excess of exactly 5, so it reads 990 mm, while in inches it is 39.17 and reads 40.
  struct TypedCase {
    qint32 mm;
    bool metric;
    const char* text;
  } typed[] = {{995, true, "990 mm"}, {995, false, "40 in"}, {1000, true, "1000 mm"}, {1000, false, "40 in"}};
  for (const auto& c : typed) {
    t.setMetric(c.metric);
    auto l = QVRulerTextLayer::initWithStartEndPointsForTextUnderline(t.ctx(), QPointF(0, 0), QPointF(100, 0),
                                                                      c.mm);
    EXPECT_EQ(l->text(), QString::fromUtf8(c.text)) << c.mm;
    EXPECT_TRUE(l->isUnderlined());
    EXPECT_EQ(l->getUserDefinedLengthWithUnits(), QString::fromUtf8(c.text));
    EXPECT_EQ(l->getRulerLengthAsString(), QString::fromUtf8(c.text).section(' ', 0, 0));
  }

  // Areas scale by the square of the drawing scale: 125000 * 10 * 10 is 12.5 million square
  // millimetres, or 12.5 m². The PDF text has a plain 2 in place of the superscript.
  struct AreaCase {
    double area, drawingScale;
    bool metric;
    const char* screen;
    const char* pdf;
  } areas[] = {
      {1e6, 1, true, "1.0 m\u00B2", "1.0 m2"},
      {1e6, 1, false, "10.8 ft\u00B2", "10.8 ft2"},
      {125000, 10, true, "12.5 m\u00B2", "12.5 m2"},
      {125000, 10, false, "134.5 ft\u00B2", "134.5 ft2"},
  };
  for (const auto& c : areas) {
    t.setDrawingScale(c.drawingScale);
    t.setMetric(c.metric);
    auto l = QVRulerTextLayer::initWithAreaTextPosition(t.ctx(), QPointF(5, 5), c.area);
    EXPECT_EQ(l->text(), QString::fromUtf8(c.screen));
    EXPECT_EQ(l->getAreaTextWithUnitsForPdf(), QString::fromUtf8(c.pdf));
  }
}

}  // namespace

TEST_F(QVRulerTextLayerTest, LengthAndAreaTexts) { checkTexts(*this); }

TEST_F(QVRulerTextLayerTest, LengthAndAreaTextsUnderASwedishLocale) {
  // Swedish writes a decimal comma, yet "12.5" has to keep its point.
  SwedishLocale sv;
  checkTexts(*this);
}

// Only an excess above 5 rounds up, so 1235.01 gives 1240. A negative value moves towards zero,
// and NaN and infinity give 0.
TEST_F(QVRulerTextLayerTest, RoundingToTensIsGuarded) {
  struct Case {
    double value;
    qint64 result;
  } cases[] = {
      {1234.7, 1230}, {1234.9, 1230}, {1235.0, 1230}, {1235.01, 1240}, {1235.1, 1240}, {1239, 1240},
      {-1236.0, -1230}, {std::nan(""), 0}, {std::numeric_limits<double>::infinity(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(objgeom::getRoundNumberFromDouble(c.value, 10), c.result) << c.value;
  // Beyond the integer range the value clamps instead of overflowing.
  EXPECT_GT(objgeom::getRoundNumberFromDouble(1e300, 10), 0);
  EXPECT_LT(objgeom::getRoundNumberFromDouble(-1e300, 10), 0);
}

TEST_F(QVRulerTextLayerTest, StandsBesideItsSegmentAndKeepsScreenSize) {
  // A zero-length ruler: above the point, unrotated.
  auto l = QVRulerTextLayer::initWithStartEndPoints(ctx(), QPointF(50, 50), QPointF(50, 50));
  EXPECT_EQ(l->text(), "0 mm");
  EXPECT_NEAR(l->position().x(), 50, 1e-4);
  // The label stands 0.7 of its font size, 15 at zoom 1, away from the segment.
  EXPECT_NEAR(l->position().y(), 50 - 0.7 * 15, 1e-4);
  EXPECT_NEAR(l->getRotation(), 0, 1e-6);

  // Beside a vertical segment: right when drawn downwards, left when upwards.
  l->updateLengthAndRotation(QPointF(0, 0), QPointF(0, 100));
  EXPECT_NEAR(l->position().x(), 10.5, 1e-4);
  EXPECT_NEAR(l->getRotation(), kPi / 2, 1e-6);
  l->updateLengthAndRotation(QPointF(0, 100), QPointF(0, 0));
  EXPECT_NEAR(l->position().x(), -10.5, 1e-4);

  // Reads along the segment, never upside down.
  l->updateLengthAndRotation(QPointF(100, 100), QPointF(0, 0));
  EXPECT_NEAR(l->getRotation(), kPi / 4, 1e-6);
  // The diagonal is 141.42 long, which rounds to 140.
  EXPECT_EQ(l->text(), "140 mm");
  const QSizeF natural = l->preferredSize();
  EXPECT_NEAR(l->bounds().width(), 1.5 * natural.width(), 1e-4);
  EXPECT_NEAR(l->bounds().height(), natural.height(), 1e-4);

  setZoom(2);
  l->updateContentScaleAndOthers(QPointF(0, 0), QPointF(100, 0));
  // Twice the zoom halves the font, 15 / 2 = 7.5, and the offset shrinks with it to 5.25.
  EXPECT_DOUBLE_EQ(l->fontSize(), 7.5);
  EXPECT_DOUBLE_EQ(l->contentsScale(), 2);
  EXPECT_NEAR(l->position().y(), -0.7 * 7.5, 1e-4);
  EXPECT_NEAR(l->getRotation(), kPi / 4, 1e-6);  // the rotation is kept by the bounds refit
}

TEST_F(QVRulerTextLayerTest, TypedLengthKeepsItsUnderlineThroughColourChanges) {
  auto l = QVRulerTextLayer::initWithStartEndPoints(ctx(), QPointF(0, 0), QPointF(200, 0));
  EXPECT_FALSE(l->isUnderlined());
  l->updateUserDefinedLength(2500);
  EXPECT_TRUE(l->isUserDefinedLength());
  EXPECT_EQ(l->text(), "2500 mm");
  // Recolouring must not drop the underline that marks a typed length.
  l->updateColor(Qt::blue);
  EXPECT_TRUE(l->isUnderlined());
  EXPECT_EQ(l->textColor(), QColor(Qt::blue));
  EXPECT_EQ(l->fontFamily(), "Arial");
  const auto c = l->getForegroundColorComponents();
  EXPECT_DOUBLE_EQ(c[2], 1.0);
  EXPECT_DOUBLE_EQ(c[0], 0.0);
}
