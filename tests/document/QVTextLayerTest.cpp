#include "document/QVTextLayer.h"

#include <QFont>
#include <QFontMetricsF>
#include <cmath>
#include <gtest/gtest.h>

#include "document/QVObjectsContext.h"
#include "document/QVSubSymbolsLayer.h"
#include "support/ObjectsTestContext.h"
#include "support/PaintedBox.h"

namespace {

struct Text : ::testing::Test {
  testsupport::ObjectsTestContext ctx;
  std::shared_ptr<QVSubSymbolsLayer> overlay = ctx.overlay;
};

QVariantMap record() {
  return QVariantMap{{"TextId", "t1"},          {"Position", "{50, 400}"},
                     {"TextValue", "Hello"},    {"Color", "0.000000,0.000000,1.000000,1.000000"},
                     {"FontSize", 14.0},        {"Rotation", 0.0},
                     {"IsLocked", false},       {"VersionInfo", "3.1"}};
}

}  // namespace

TEST_F(Text, NewTextFollowsTheSettings) {
  ctx.settings()->setNormalShapeColor(QColor::fromRgbF(0, 1, 0, 1));
  ctx.settings()->setTextFontSize(22);
  ctx.state()->setPdfScale(3);
  ctx.state()->setPdfScaleToScale1(0.5);
  auto t = QVTextLayer::initWithPosition(ctx.objects, QPointF(10, 20), "Door");
  EXPECT_EQ(t->textColor(), QColor::fromRgbF(0, 1, 0, 1));
  EXPECT_EQ(t->fontSize(), 22);
  EXPECT_EQ(t->anchorPoint(), QPointF(0, 0.5));
  EXPECT_EQ(t->position(), QPointF(10, 20));
  EXPECT_DOUBLE_EQ(t->contentsScale(), 1.5);
  EXPECT_FLOAT_EQ(t->contentScaleToScale1, 0.5f);
  EXPECT_EQ(t->depth(), 0);
  ctx.state()->setPdfScale(6);
  t->updateContentScale();
  EXPECT_DOUBLE_EQ(t->contentsScale(), 3.0);
}

TEST_F(Text, HeightWithoutDescendersIsShorter) {
  auto plain = QVTextLayer::initWithPosition(ctx.objects, QPointF(), "abc");
  auto low = QVTextLayer::initWithPosition(ctx.objects, QPointF(), "abcg");
  EXPECT_NEAR(plain->bounds().height(), low->bounds().height() * 0.82, 1e-9);
  // A quarter turn keeps the text's own width and height.
  const QSizeF before = low->bounds().size();
  low->updateTextRotation(M_PI / 2);
  low->updateBounds();
  EXPECT_NEAR(low->bounds().width(), before.width(), 1e-9);
  EXPECT_NEAR(low->bounds().height(), before.height(), 1e-9);
}

TEST_F(Text, PinchDoublesFontAndBorder) {
  auto t = QVTextLayer::initWithPosition(ctx.objects, QPointF(), "Pinch");
  t->highlight();
  const double border = t->borderWidth(), size = t->fontSize(), width = t->bounds().width();
  t->updateScale(2);
  EXPECT_DOUBLE_EQ(t->fontSize(), size * 2);
  EXPECT_DOUBLE_EQ(t->borderWidth(), border * 2);
  EXPECT_NEAR(t->bounds().width(), width * 2, 1e-6);
}

TEST_F(Text, RecordRoundTripAndFaults) {
  auto info = QVTextInfo::initWithTextDictionary(record());
  ASSERT_TRUE(info);
  auto t = QVTextLayer::initWithTextInfo(ctx.objects, *info);
  EXPECT_EQ(t->textColor(), QColor::fromRgbF(0, 0, 1, 1));
  EXPECT_EQ(t->fontSize(), 14);
  EXPECT_EQ(t->getTextInfo().getSymbolInfoDictionary(), record());
  // Saved where positions were halved: same place on the page, same size.
  ctx.state()->setPdfScaleToScale1(2);
  auto far = QVTextLayer::initWithTextInfo(ctx.objects, *info);
  EXPECT_EQ(far->position(), QPointF(25, 200));
  EXPECT_EQ(far->fontSize(), 14);
  EXPECT_EQ(far->getTextInfo().getSymbolInfoDictionary(), record());

  QVariantMap noColor = record(), threeParts = record();
  noColor.remove("Color");
  threeParts["Color"] = "1.000000,0.000000,0.000000";
  EXPECT_FALSE(QVTextInfo::initWithTextDictionary(noColor));
  EXPECT_FALSE(QVTextInfo::initWithTextDictionary(threeParts));
  EXPECT_FALSE(QVTextInfo::initWithTextDictionary(QString("text")));
  auto sparse = QVTextInfo::initWithTextDictionary(QVariantMap{{"Color", "0,0,0,1"}});
  ASSERT_TRUE(sparse);
  EXPECT_EQ(sparse->fontSize, 0.0f);
  EXPECT_TRUE(sparse->textId.isEmpty());
}

TEST_F(Text, CloneHasANewIdAndEverythingElse) {
  auto t = QVTextLayer::initWithTextInfo(ctx.objects, *QVTextInfo::initWithTextDictionary(record()));
  t->updateTextRotation(M_PI / 2);
  t->setIsLocked(true);
  auto c = t->clonedText();
  EXPECT_NE(c->textId, t->textId);
  EXPECT_FALSE(c->textId.isEmpty());
  QVariantMap a = t->getTextInfo().getSymbolInfoDictionary(), b = c->getTextInfo().getSymbolInfoDictionary();
  a.remove("TextId");
  b.remove("TextId");
  EXPECT_EQ(a, b);
  EXPECT_EQ(c->affineTransform(), t->affineTransform());
}

TEST_F(Text, HighlightFramesAndShowsTheOverlayAtTheCorner) {
  auto t = QVTextLayer::initWithPosition(ctx.objects, QPointF(100, 100), "Frame");
  t->highlight();
  EXPECT_DOUBLE_EQ(t->borderWidth(), t->fontSize() / 15);
  EXPECT_EQ(t->depth(), 0.9);
  EXPECT_FALSE(overlay->isHidden());
  EXPECT_EQ(overlay->position(), t->frame().topLeft());
  t->setHidden(true);
  t->unhighlight();
  EXPECT_EQ(t->borderWidth(), 0);
  EXPECT_FALSE(t->isHidden());
  EXPECT_EQ(t->depth(), 0.1);
  EXPECT_TRUE(overlay->isHidden());
}

TEST_F(Text, ExportShiftsByHalfTheLineHeightTowardsTheTop) {
  // A text of a size the user would place, measured against the font the
  // drawing resolves to, whatever face the machine gives "Helvetica".
  ctx.settings()->setTextFontSize(24);
  auto t = QVTextLayer::initWithPosition(ctx.objects, QPointF(200, 300), "Wall");
  const double s = t->frame().height();  // the line height the export draws at
  ASSERT_GT(s, 10);
  QFont font(QStringLiteral("Helvetica"));
  font.setPixelSize(100);
  const QFontMetricsF m(font);
  // Where the glyphs' ink lies for a text drawn with its line's top at the
  // origin, in units of the line height.
  const QRectF ink = m.tightBoundingRect("Wall").translated(0, m.ascent());
  const QRectF unit(ink.left() / 100, ink.top() / 100, ink.width() / 100, ink.height() / 100);
  // Antialiasing and hinting move an edge by about a pixel; a wrong shift is
  // half a line height (12 pixels here).
  const double tolerance = 1.5 + 0.02 * s;
  auto drawnBox = [&] { return QRectF(testsupport::paintedBox([&](QPainter* p) { t->getTextContext(p); })); };

  // Unturned: the line's top lies half a line height above the position.
  QRectF box = drawnBox();
  ASSERT_FALSE(box.isEmpty());
  EXPECT_NEAR(box.top(), 300 - s / 2 + unit.top() * s, tolerance);
  EXPECT_NEAR(box.bottom() + 1, 300 - s / 2 + unit.bottom() * s, tolerance);
  EXPECT_NEAR(box.left(), 200 + unit.left() * s, tolerance);
  EXPECT_NEAR(box.width(), unit.width() * s, tolerance);

  // A quarter turn: the line's top lies half a line height right of the
  // position, the text runs downwards.
  t->updateTextRotation(M_PI / 2);
  box = drawnBox();
  ASSERT_FALSE(box.isEmpty());
  EXPECT_NEAR(box.right() + 1, 200 + s / 2 - unit.top() * s, tolerance);
  EXPECT_NEAR(box.left(), 200 + s / 2 - unit.bottom() * s, tolerance);
  EXPECT_NEAR(box.top(), 300 + unit.left() * s, tolerance);
  EXPECT_NEAR(box.height(), unit.width() * s, tolerance);
}
