/*
 * Checks a placed symbol as it is restored from a nested record, saved again, copied and selected.
 * Place, angle, caption and lock come from the record, but the scale comes from the current zoom,
 * so the zoom has to be set before restoring. Selecting it shows the overlay held by the shared
 * context.
 */
#include "document/QVSymbolLayer.h"

#include <QImage>
#include <gtest/gtest.h>

#include "support/LoginRecord.h"
#include "support/ObjectsTestContext.h"

namespace {

// Serves as input and as the expected saved result. The angle 0.5 is exact in binary, so it
// compares equal even after passing through a float.
QVariantMap record() {
  return QVariantMap{
      {"GeneralInfo", QVariantMap{{"SymbolId", "s1"}, {"Position", "{400, 100}"}, {"SymbolText", "12"},
                                  {"IsLocked", true}, {"Angle", 0.5}}},
      {"SymbolInfo", QVariantMap{{"SymbolID", "17"}, {"SymbolName", "Brandslang"},
                                 {"FormIcon", "http://example.invalid/icons/brand%20slang.png"},
                                 {"FormURL", "http://example.invalid/form?id=17"}}}};
}

struct Symbol : ::testing::Test {
  testsupport::ObjectsTestContext ctx;
};

}  // namespace

TEST_F(Symbol, RestoredAtTwiceTheZoom) {
  ctx.state()->setPdfScale(2);
  auto s = QVSymbolLayer::initWithDictionary(ctx.objects, record());
  ASSERT_TRUE(s);
  EXPECT_NEAR(s->getRotation(), 0.5, 1e-6);
  EXPECT_NEAR(s->getScale(), 0.5, 1e-6);
  EXPECT_EQ(s->position(), QPointF(400, 100));
  EXPECT_EQ(s->symbolTextLayer()->text(), "12");
  EXPECT_EQ(s->symbolTextLayer()->position(), QPointF(40.95, 17.412935));
  EXPECT_EQ(s->depth(), 0);
  EXPECT_TRUE(s->contents().isNull());  // no icon file: caption only
  // Saving again and again keeps the record, the escaped icon address too.
  QVariantMap d = s->getDictionary();
  // Each pass reads what the last one wrote, so an address escaped twice, with %20 turned into
  // %2520, would fail the comparison of the whole map.
  for (int i = 0; i < 3; ++i) d = QVSymbolLayer::initWithDictionary(ctx.objects, d)->getDictionary();
  EXPECT_EQ(d, record());
}

TEST_F(Symbol, IconFromTheUsersSymbolsFolder) {
  // The symbols folder is the logged-in user's.
  testsupport::logIn(testsupport::Login().application("Sorel"));
  auto s = QVSymbolLayer::initWithDictionary(ctx.objects, record());
  QImage icon(8, 8, QImage::Format_ARGB32);
  icon.fill(Qt::blue);
  ASSERT_TRUE(icon.save(s->symbolInfo->symbolPathFile()));
  // The icon is saved only after the symbol is made, because the symbol supplies its path; this
  // call then picks the file up.
  s->setSymbolIconIsHighlighted(false);
  EXPECT_FALSE(s->contents().isNull());
}

TEST_F(Symbol, RecordWithoutGeneralInfo) {
  auto s = QVSymbolLayer::initWithDictionary(ctx.objects,
                                             QVariantMap{{"SymbolInfo", record()["SymbolInfo"]}});
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->isLocked());
  EXPECT_NEAR(s->getRotation(), 0, 1e-12);
  EXPECT_EQ(s->position(), QPointF(0, 0));
  EXPECT_TRUE(s->captionText().isEmpty());
  EXPECT_TRUE(s->symbolId.isEmpty());
  // A missing group gives defaults, as above, but text in place of the group, or a list as the
  // record, gives no symbol.
  EXPECT_FALSE(QVSymbolLayer::initWithDictionary(ctx.objects, QVariantMap{{"GeneralInfo", "x"}}));
  EXPECT_FALSE(QVSymbolLayer::initWithDictionary(ctx.objects, QVariantList{}));
}

TEST_F(Symbol, CloneTakesTheNextCaption) {
  auto s = QVSymbolLayer::initWithDictionary(ctx.objects, record());
  ctx.state()->setSymbolTextNextNumber(5);
  // The copy takes 5 from the counter, which moves on to 6, and gets an info object of its own
  // with equal content.
  auto c = s->clonedSymbol();
  EXPECT_EQ(c->captionText(), "5");
  EXPECT_EQ(ctx.state()->symbolTextNextNumber(), 6);
  EXPECT_NE(c->symbolId, s->symbolId);
  EXPECT_FALSE(c->symbolId.isEmpty());
  EXPECT_EQ(c->position(), s->position());
  EXPECT_EQ(c->affineTransform(), s->affineTransform());
  EXPECT_TRUE(c->isLocked());
  EXPECT_EQ(c->symbolInfo->getDictionary(), s->symbolInfo->getDictionary());
  EXPECT_NE(c->symbolInfo.get(), s->symbolInfo.get());
}

TEST_F(Symbol, SelectedLookAndOverlay) {
  auto s = QVSymbolLayer::initWithDictionary(ctx.objects, record());
  s->highlight();
  EXPECT_EQ(s->depth(), 0.9);
  EXPECT_FALSE(ctx.overlay->isHidden());
  EXPECT_EQ(ctx.overlay->selectedObjectType(), SELECTED_OBJECT_SYMBOL);
  EXPECT_TRUE(ctx.overlay->deleteLayer()->isHidden());  // locked
  // Unselecting sets the depth to 0.1, not back to the 0 of a newly restored symbol.
  s->unhighlight();
  EXPECT_EQ(s->depth(), 0.1);
  EXPECT_TRUE(ctx.overlay->isHidden());
}
