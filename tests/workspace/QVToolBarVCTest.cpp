/*
 * Clicks a toolbox panel on a bare 768 by 1024 widget and checks where it lies, when its hide
 * timer runs and which commands it calls. Each test starts from a fresh context with a full-rights
 * login record, then builds the panel through the fixture, which swaps its seven commands for
 * recorders that append a name to one shared list. Tests that need other rights or a phone change
 * the shared helper first, then build the panel.
 */
#include "support/FreshContext.h"
#include "support/LoginRecord.h"
#include "support/Input.h"
#include "support/Wait.h"
#include "workspace/QVToolBarVC.h"

#include "context/QVHelper.h"
#include "context/QVLoginInfo.h"
#include "platform/Device.h"
#include "platform/GestureHost.h"

#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct ToolboxFixture : ::testing::Test {
  QWidget screen;
  std::vector<QString> calls;

  void SetUp() override {
    testsupport::freshContext();
    device::setOrientation(1);
    QVHelper::instance()->setLoginInfoDB(
        testsupport::loginRecord(testsupport::Login().rights(testsupport::rights::all)));
    screen.resize(768, 1024);
  }
  void TearDown() override { device::setOrientation(1); }

  QVToolBarVC* make() {
    auto* tb = QVToolBarVC::newInstance(&screen);
    // The lambda keeps only the pointer, which stays valid because each name is a string literal.
    auto rec = [this](const char* n) { return [this, n] { calls.push_back(n); }; };
    // Position in this list ties a command to its button, so the order must match the one the
    // click test walks through.
    tb->actions() = {rec("drawNormalShape"), rec("markShape"), rec("drawArea"), rec("drawRuler"),
                     rec("drawLine"),        rec("drawText"),  rec("placeCamera")};
    return tb;
  }
  static void tapHandle(QVToolBarVC* tb) { testsupport::click(tb->imvToolbox()); }
};

}  // namespace

TEST_F(ToolboxFixture, StartsHiddenOnTheTabletAndTheHandleTogglesIt) {
  auto* tb = make();
  // Integer division gives y = 429 / 2 = 214, and x = -100 leaves 50 of the 150 pixels on the
  // screen.
  EXPECT_EQ(tb->geometry(), QRect(-100, (1024 - 595) / 2, 150, 595));
  EXPECT_FALSE(tb->isTimerRunning());
  // The handle lies in the strip that stays on the screen.
  const QRect handle(tb->mapTo(&screen, tb->imvToolbox()->geometry().topLeft()), tb->imvToolbox()->size());
  EXPECT_GE(handle.left(), 0);
  tapHandle(tb);
  EXPECT_EQ(tb->x(), 0);
  EXPECT_TRUE(tb->isTimerRunning());
  tapHandle(tb);
  EXPECT_EQ(tb->x(), -100);
  EXPECT_FALSE(tb->isTimerRunning());
}

TEST_F(ToolboxFixture, ButtonsCallTheirCommandsInOrder) {
  auto* tb = make();
  tapHandle(tb);
  for (QPushButton* b : {tb->btnDrawShape(), tb->btnMarkShape(), tb->btnDrawArea(), tb->btnDrawRuler(),
                         tb->btnDrawLine(), tb->btnDrawText(), tb->btnCameraPlacement()})
    QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_EQ(calls, (std::vector<QString>{"drawNormalShape", "markShape", "drawArea", "drawRuler", "drawLine",
                                         "drawText", "placeCamera"}));
  EXPECT_EQ(tb->x(), 0);  // a button does not hide the panel
}

TEST_F(ToolboxFixture, AutoHideComesThreeSecondsAfterOpeningOrTheLastButton) {
  auto* tb = make();
  EXPECT_EQ(tb->timerIntervalMs(), 3000);
  tapHandle(tb);
  QElapsedTimer sinceOpening;
  sinceOpening.start();
  // Shortened after the opening: only a countdown started again at the
  // button hides the panel before the opening's three seconds are up.
  tb->setTimerIntervalMs(60);
  // The panel must still be open here, or the wait below would end at once without testing the
  // button.
  ASSERT_EQ(tb->x(), 0);
  QElapsedTimer sinceButton;
  QTest::mouseClick(tb->btnDrawRuler(), Qt::LeftButton);
  // Started after the click returns, so it can read slightly less than the 60 ms countdown; hence
  // the bound of 50.
  sinceButton.start();
  // A busy machine may only make the timer late.
  ASSERT_TRUE(testsupport::waitFor([&] { return tb->x() != 0; }, 2000));
  EXPECT_LT(sinceOpening.elapsed(), 3000);
  EXPECT_GE(sinceButton.elapsed(), 50);
  EXPECT_EQ(tb->x(), -100);
  EXPECT_FALSE(tb->isTimerRunning());
  // It fired once: opening again starts a fresh countdown.
  tapHandle(tb);
  EXPECT_TRUE(tb->isTimerRunning());
}

TEST_F(ToolboxFixture, DisallowedToolsAreDimmedAndTakeNoTaps) {
  // Withdrawn before the panel is built, so the new panel already finds the ruler disallowed.
  QVHelper::instance()->loginInfoDB()->setIsCommandDrawRulerAllowed(false);
  auto* tb = make();
  tapHandle(tb);
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(tb->btnDrawRuler()->graphicsEffect());
  ASSERT_NE(effect, nullptr);
  EXPECT_DOUBLE_EQ(effect->opacity(), 0.5);
  QTest::mouseClick(tb->btnDrawRuler(), Qt::LeftButton);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(tb->btnDrawLine()->graphicsEffect(), nullptr);
}

TEST_F(ToolboxFixture, PhoneGeometryFollowsDeviceTypeAndOrientation) {
  struct Case {
    int deviceType;
    int orientation;
    int y;
  } cases[] = {
      {DEVICE_TYPE_IPHONE_4_INCH, 1, 168}, {DEVICE_TYPE_IPHONE_4_INCH, 3, 56}, {DEVICE_TYPE_IPHONE, 2, 125},
      {DEVICE_TYPE_IPHONE_35_INCH, 4, 56}, {DEVICE_TYPE_UNKNOWN, 1, 0},
  };
  for (const auto& c : cases) {
    QVHelper::instance()->setIsIPhone(true);
    QVHelper::instance()->setDeviceType(c.deviceType);
    // Built in orientation 1 and turned afterwards, so in cases with another orientation the
    // expected y can only come from the panel being placed again.
    device::setOrientation(1);
    auto* tb = make();
    // A turn: the drawing screen re-places the panel and leaves it hidden.
    device::setOrientation(c.orientation);
    // Opening starts the countdown and hiding must stop it; x = -43 with width 65 leaves 22 pixels
    // visible.
    tb->showHideToolbar();
    tb->hideToolbar();
    EXPECT_EQ(tb->geometry(), QRect(-43, c.y, 65, 222)) << c.deviceType << " " << c.orientation;
    EXPECT_FALSE(tb->isTimerRunning());
    // The panel is a child of the shared screen, so it is removed before the next case builds its
    // own.
    delete tb;
  }
}
