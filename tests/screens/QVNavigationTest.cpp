// Root-screen swaps and pushes of the application context, over the
// screen factory and the device window.
#include <QLabel>

#include "context/QVPlaceholderScreen.h"
#include "platform/ui/NavigationStack.h"
#include "screens/QVSettingsVC.h"
#include "screens/ShellFixture.h"

using namespace shelltest;

namespace {

class QVNavigationTest : public ShellFixture {};

// QPointer turns null when its object is deleted, which lets the test tell a screen that was moved
// to another stack from one that went with its stack. Deletion can wait for the event loop, so the
// pointers are checked after flush().
TEST_F(QVNavigationTest, PdfContainerNoKeepsTheDrawingScreenInANewStack) {
  QVHelper::navigateToPdfContainerVC(true);
  QPointer<ui::NavigationStack> first = qobject_cast<ui::NavigationStack*>(window->rootScreen());
  ASSERT_TRUE(first);
  QPointer<QVPdfContainerVC> screen = drawing;
  EXPECT_EQ(first->rootScreen(), screen.data());

  QVHelper::navigateToPdfContainerVC(false);
  auto* second = qobject_cast<ui::NavigationStack*>(window->rootScreen());
  ASSERT_TRUE(second);
  flush();
  EXPECT_TRUE(first.isNull()) << "the old stack goes";
  EXPECT_NE(second, first.data());
  ASSERT_FALSE(screen.isNull()) << "the drawing screen stays";
  EXPECT_EQ(second->rootScreen(), screen.data());
  EXPECT_TRUE(screen->isVisible());

  // YES builds a new drawing screen; the old one goes with its stack.
  QVHelper::navigateToPdfContainerVC(true);
  flush();
  EXPECT_TRUE(screen.isNull());
  // Read from the fixture again, because drawing now has to point to the newly built screen while
  // screen has become null.
  ASSERT_TRUE(drawing);
  EXPECT_EQ(qobject_cast<ui::NavigationStack*>(window->rootScreen())->rootScreen(), drawing.data());
}

TEST_F(QVNavigationTest, PlaceholdersStandInAndSurviveSwaps) {
  // No screens registered: the factory's placeholders stand in.
  QVScreenFactory::reset();
  QVHelper* h = QVHelper::instance();
  h->navigateToInitialView();
  auto* splash = qobject_cast<QVPlaceholderScreen*>(window->rootScreen());
  ASSERT_TRUE(splash);
  EXPECT_EQ(splash->kind(), "splash");
  h->navigateToLoginView();
  auto* login = qobject_cast<QVPlaceholderScreen*>(window->rootScreen());
  ASSERT_TRUE(login);
  EXPECT_EQ(login->kind(), "login");

  QVHelper::navigateToPdfContainerVC(false);
  auto* stack = qobject_cast<ui::NavigationStack*>(window->rootScreen());
  ASSERT_TRUE(stack);
  QPointer<ui::Screen> placeholder = stack->rootScreen();
  QVHelper::navigateToPdfContainerVC(false);
  flush();
  EXPECT_EQ(qobject_cast<ui::NavigationStack*>(window->rootScreen())->rootScreen(), placeholder.data());

  // The login screen made first is the one shown again.
  h->navigateToLoginView();
  // The very same object is expected, so the pointer taken before the two container swaps must
  // still be valid: the login screen is kept, not rebuilt.
  EXPECT_EQ(window->rootScreen(), login);
  flush();
  EXPECT_FALSE(placeholder.isNull()) << "a shared screen outlives its container";
}

TEST_F(QVNavigationTest, PushesAndPopsOnTheStackOfAScreen) {
  QVHelper::navigateToPdfContainerVC(true);
  auto* stack = drawing->navigationStack();
  ASSERT_TRUE(stack);

  auto* form = new ui::Screen;
  // The second argument only serves to find the stack: form lands on the stack that holds drawing.
  QVHelper::navigateToView(form, drawing);
  EXPECT_EQ(stack->topScreen(), form);
  QVHelper::navigateToPreviousView(stack);
  EXPECT_EQ(stack->topScreen(), drawing.data());
  QVHelper::navigateToPreviousView(stack);
  EXPECT_EQ(stack->topScreen(), drawing.data()) << "nothing happens with the drawing screen on top";

  QVHelper::instance()->navigateToSettingsView();
  auto* settings = qobject_cast<QVSettingsVC*>(stack->topScreen());
  ASSERT_TRUE(settings);
  // Given a screen instead of a stack, the pop goes to the stack the screen is on.
  QVHelper::navigateToPreviousView(settings);
  flush();
  EXPECT_EQ(stack->topScreen(), drawing.data());
  QVHelper::instance()->navigateToSettingsView();
  // The pointer from the first visit is compared, so popping must not delete the settings screen;
  // the flush above would have carried out such a deletion.
  EXPECT_EQ(stack->topScreen(), settings) << "the settings screen is shared";
}

}  // namespace
