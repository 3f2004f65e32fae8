/*
 * Checks what the bottom toolbar shows: which buttons, in which order, and with what enabled
 * state, tint, title or image. The tests raise show flags on the manager or ask for a ready-made
 * set, call the showing step, and compare the resulting names with a full expected list. Page
 * numbers, the export right and the device's orientation live outside the manager, so the fixture
 * resets the context before it builds the buttons.
 */
#include "support/FreshContext.h"
#include "workspace/QVBottomBarManager.h"

#include <gtest/gtest.h>

#include <QToolButton>

#include "context/QVHelper.h"
#include "context/QVLoginInfo.h"
#include "workspace/QVPdfContainerState.h"
#include "document/QVShapePath.h"
#include "platform/Device.h"

using B = QVBottomBarManager;

namespace {

// Each test gets its own manager, while the page state, login record and device settings it reads
// are reached through shared instances.
class BottomBar : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::freshContext();
    device::setOrientation(1);
    QVHelper::instance()->loginInfoDB()->setIsShowExportMenu(true);
    bar.createButtons();
  }
  void TearDown() override {
  }
  // Sets the page position only; the toolbar changes at the next showing.
  void pages(long current, long total) {
    QVPdfContainerState::instance()->setCurrentPageNo(current);
    QVPdfContainerState::instance()->setNTotalPages(total);
  }
  QStringList shown() const { return bar.shownItemNames(); }
  QVBottomBarManager bar;
};

// Stands for the gap between button groups in the expected lists; the toolbar sink receives a null
// widget in its place.
const QString S = B::kSpaceName;

}  // namespace

// The page group depends on the position: page 1 of 3 has only Next, page 2 both, page 3 only
// Previous. With a single page the group and its extra gap both vanish.
TEST_F(BottomBar, DefaultSetWithPageButtonsAndTheExportRight) {
  struct Case {
    long page, total;
    bool exportRight;
    QStringList expected;
  } cases[] = {
      {1, 1, true, {"btnLogout", "btnHelp", "btnSettings", S, "btnZoomExtents", "btnExport"}},
      {1, 3, true, {"btnLogout", "btnHelp", "btnSettings", S, "btnNextPage", S, "btnZoomExtents", "btnExport"}},
      {2, 3, true,
       {"btnLogout", "btnHelp", "btnSettings", S, "btnPrevPage", "btnNextPage", S, "btnZoomExtents", "btnExport"}},
      {3, 3, false, {"btnLogout", "btnHelp", "btnSettings", S, "btnPrevPage", S, "btnZoomExtents"}},
  };
  QList<QWidget*> sunk;
  bar.setToolbarSink([&](const QList<QWidget*>& items) { sunk = items; });
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.page << "/" << c.total << " export " << c.exportRight);
    pages(c.page, c.total);
    QVHelper::instance()->loginInfoDB()->setIsShowExportMenu(c.exportRight);
    bar.setDefaultsAndShowButtons();
    EXPECT_EQ(shown(), c.expected);
    // This must stop the test on a mismatch, because the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(sunk.size(), c.expected.size());
    for (int i = 0; i < sunk.size(); ++i)
      EXPECT_EQ(sunk[i] ? sunk[i]->objectName() : S, c.expected[i]);
    // One-shot: the flags are gone after the showing.
    for (int b = 0; b < B::ButtonCount; ++b) EXPECT_FALSE(bar.isShow(B::Button(b)));
  }
  // The export right is still false from the last case, so btnExport is absent here while the two
  // room buttons appear.
  bar.setHasRoomsFile([] { return true; });
  pages(1, 1);
  bar.setDefaultsAndShowButtons();
  EXPECT_EQ(shown(), (QStringList{"btnLogout", "btnHelp", "btnSettings", "btnLegend", "btnAdjustPolygons", S,
                                  "btnZoomExtents"}));
}

// Flags last for one showing, so each block below starts from an empty set and needs no clearing.
TEST_F(BottomBar, SelectionSketchAndRejectSetsInTableOrder) {
  // A selection set: flags raised in any order come out in the table's order.
  for (B::Button b : {B::Copy, B::StopHilite, B::HiliteNext, B::ShowHideArea, B::GoToForm, B::StartCam})
    bar.setIsShow(b, true);
  bar.showButtons();
  EXPECT_EQ(shown(), (QStringList{"btnGoToForm", "btnStartCam", "btnShowHideArea", S, "btnStopHilite",
                                  "btnHiliteNext", "btnCopy"}));
  bar.setIsShow(B::OrthoOnOff, true);
  bar.setIsShow(B::SetScale, true);
  bar.setIsShow(B::ChangeValue, true);
  bar.setIsShow(B::StopHilite, true);
  bar.showButtons();
  EXPECT_EQ(shown(), (QStringList{"btnOrthoOnOff", "btnSetScale", "btnChangeValue", S, "btnStopHilite"}));

  // Everything is enabled first, so the disabled Undo, Redo and Accept checked below result from
  // the calls after it.
  bar.enableAllButtons();
  bar.showDrawAndMarkShapeRelatedButtons();
  bar.showButtons();
  EXPECT_EQ(shown(), (QStringList{"btnOrthoOnOff", "btnLinearOnOff", "btnContinueOnOff", "btnUndo", "btnRedo", S,
                                  "btnAccept", "btnReject"}));
  EXPECT_FALSE(bar.button(B::Undo)->isEnabled());
  EXPECT_FALSE(bar.button(B::Redo)->isEnabled());
  EXPECT_FALSE(bar.button(B::Accept)->isEnabled());

  bar.setIsShow(B::Reject, true);
  bar.showButtons();
  EXPECT_EQ(shown(), (QStringList{S, "btnReject"}));
  // No flag was raised since the last showing, so only the gap is left.
  bar.showButtons();
  EXPECT_EQ(shown(), QStringList{S});
}

// Undo needs next above 1, and Redo needs next no greater than segments. For (2, 3) both hold; for
// (4, 3) there is nothing left to redo. Accept follows Undo.
TEST_F(BottomBar, UndoRedoAcceptRule) {
  struct Case {
    long next, segments;
    bool undo, redo;
  } cases[] = {
      {1, 0, false, false}, {2, 1, true, false}, {1, 1, false, true}, {2, 3, true, true}, {4, 3, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.next << "," << c.segments << ")");
    bar.updateShapeButtonsEnableDisable(c.next, c.segments);
    EXPECT_EQ(bar.button(B::Undo)->isEnabled(), c.undo);
    EXPECT_EQ(bar.button(B::Redo)->isEnabled(), c.redo);
    EXPECT_EQ(bar.button(B::Accept)->isEnabled(), c.undo);
  }
}

TEST_F(BottomBar, ModeButtonsFollowTheSketch) {
  QVObjectsContext objects;
  QVShapePath path(objects);
  // The callback hands out the address of a local, so the bar may ask for the sketch only while
  // this test runs.
  bar.setCurrentShapePath([&] { return &path; });
  EXPECT_EQ(bar.tintOf(B::Accept), bar.colorGreen());
  EXPECT_EQ(bar.tintOf(B::Reject), bar.colorRed());
  EXPECT_EQ(bar.tintOf(B::Undo), bar.colorNormal());

  // Changing the sketch does not touch the buttons by itself here; the update call carries the
  // mode over. Ortho mode also disables the linear button until it is switched off.
  path.setIsOrthoOn(true);
  bar.updateOrthoButtonInfo();
  EXPECT_EQ(bar.tintOf(B::OrthoOnOff), bar.colorGreen());
  EXPECT_EQ(bar.button(B::OrthoOnOff)->property("titleKey").toString(), "00201");
  EXPECT_FALSE(bar.button(B::LinearOnOff)->isEnabled());
  path.setIsOrthoOn(false);
  bar.updateOrthoButtonInfo();
  EXPECT_EQ(bar.tintOf(B::OrthoOnOff), bar.colorNormal());
  EXPECT_TRUE(bar.button(B::LinearOnOff)->isEnabled());

  bar.setIsShowArea(true);
  bar.updateShowHideAreaButtonInfo();
  EXPECT_EQ(bar.button(B::ShowHideArea)->property("titleKey").toString(), "00209");
  // Refreshing the titles puts the key back to 00208, with no setIsShowArea(false) in between.
  bar.updateAllTitlesAsPerLanguage();
  EXPECT_EQ(bar.button(B::ShowHideArea)->property("titleKey").toString(), "00208");
}

TEST_F(BottomBar, ImagesOnThePhoneInPortraitOnly) {
  EXPECT_FALSE(bar.isImageMode());  // tablet
  QVHelper::instance()->setIsIPhone(true);
  // The buttons are built again after each device change, since the image or title properties
  // checked here are read from the rebuilt buttons.
  bar.createButtons();
  EXPECT_TRUE(bar.isImageMode());
  EXPECT_EQ(bar.button(B::AdjustPolygons)->property("imageName").toString(), "barButtonLegend.png");
  EXPECT_FALSE(bar.button(B::Logout)->icon().isNull());
  // The phone setting stays on, so the orientation alone accounts for the switch from images to
  // titles.
  device::setOrientation(3);
  bar.createButtons();
  EXPECT_FALSE(bar.isImageMode());
  EXPECT_EQ(bar.button(B::AdjustPolygons)->property("titleKey").toString(), "10017");
  EXPECT_FALSE(bar.button(B::NextPage)->icon().isNull());  // the page buttons always carry their image
  device::setOrientation(1);
}
