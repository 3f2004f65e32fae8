// The screen layer: root swaps that keep retained screens, the navigation
// stack, rotation calls, alerts and popovers, driven offscreen.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "platform/Device.h"
#include "support/Input.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationStack.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

// Writes "name:hook" lines into a list that several recorders share, so a test can compare the
// order of calls across screens and not just within one. Arguments that matter are part of the
// line: turning to orientation 3 gives "root:willRotate3".
class Recorder : public ui::Screen {
 public:
  explicit Recorder(QStringList* log, QString name) : log_(log), name_(std::move(name)) {}
  // The phone flag is kept in the entry, which lets a test tell which layout was asked for as well
  // as when.
  void loadLayout(bool phone) override { *log_ << name_ + (phone ? ":layout-phone" : ":layout-tablet"); }
  void viewDidLoad() override { *log_ << name_ + ":loaded"; }
  void viewWillAppear(bool) override { *log_ << name_ + ":willAppear"; }
  void viewDidAppear(bool) override { *log_ << name_ + ":didAppear"; }
  void viewWillDisappear(bool) override { *log_ << name_ + ":willDisappear"; }
  void viewDidDisappear(bool) override { *log_ << name_ + ":didDisappear"; }
  void didReceiveMemoryWarning() override { *log_ << name_ + ":memory"; }
  void willRotateToInterfaceOrientation(int to) override { *log_ << name_ + ":willRotate" + QString::number(to); }
  void didRotateFromInterfaceOrientation(int from) override { *log_ << name_ + ":didRotate" + QString::number(from); }

 private:
  // Not owned: it points at the fixture's log, so a recorder must not receive hooks once its test
  // is over.
  QStringList* log_;
  QString name_;
};

class ScreenTest : public ::testing::Test {
 protected:
  // The window comes from instance() and the device profile is global, so both are put back before
  // each test. The 768 by 1024 sizes expected below rest on the tablet profile with orientation 1.
  void SetUp() override {
    device::setCurrent(*device::profileNamed("tablet"));
    window = ui::Window::instance();
    window->setOrientation(1);
    window->applyDeviceProfile();
    window->show();
  }
  // Runs while the log still exists. Alerts go first, then the root screen; the queued deletions
  // are carried out before the shelf is searched, so what is left there is what was parked.
  void TearDown() override {
    testsupport::dismissAlerts();
    window->setRootScreen(nullptr);
    window->setOrientation(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Retained screens a test left parked would outlive its log and still
    // hear the next test's memory warnings.
    if (QWidget* shelf = ui::Window::existingShelf())
      qDeleteAll(shelf->findChildren<ui::Screen*>(Qt::FindDirectChildrenOnly));
  }
  // Carries out deletions queued with deleteLater at once. A test body doesn't return to an event
  // loop by itself, so without this a QPointer would still see an object that is already due to
  // go.
  static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  ui::Window* window = nullptr;
  QStringList log;
};

TEST_F(ScreenTest, RootSwapCallsHooksInOrderAndBuildsLayoutOnce) {
  auto* a = new Recorder(&log, "a");
  auto* b = new Recorder(&log, "b");
  window->setRootScreen(a);
  EXPECT_EQ(log, QStringList({"a:layout-tablet", "a:loaded", "a:willAppear", "a:didAppear"}));
  log.clear();
  // A QPointer turns null when its object is destroyed, so the deletion can be checked without
  // touching the dead screen.
  QPointer<Recorder> gone = a;
  window->setRootScreen(b);
  // The two screens interleave: the old one hears willDisappear before the new one is even loaded,
  // and its didDisappear comes between the new one's willAppear and didAppear.
  EXPECT_EQ(log, QStringList({"a:willDisappear", "b:layout-tablet", "b:loaded", "b:willAppear",
                              "a:didDisappear", "b:didAppear"}));
  EXPECT_EQ(window->rootScreen(), b);
  EXPECT_EQ(b->geometry(), QRect(0, 0, 768, 1024));
  flushDeletes();
  EXPECT_TRUE(gone.isNull()) << "a screen that is not retained goes with the swap";
}

TEST_F(ScreenTest, LayoutNameFollowsTheDevice) {
  Recorder s(&log, "s");
  EXPECT_TRUE(s.layoutName().endsWith("_iPad"));
  // The same screen object gives another name after the profile changes, so the name follows the
  // current device and is not fixed at construction.
  device::setCurrent(*device::profileNamed("phone"));
  EXPECT_TRUE(s.layoutName().endsWith("_iPhone"));
  // The view was not loaded until here, so the first log entry shows the layout picked under the
  // phone profile. SetUp brings the tablet back for the next test.
  s.loadViewIfNeeded();
  EXPECT_EQ(log.first(), "s:layout-phone");
}

TEST_F(ScreenTest, RetainedScreenSurvivesItsContainerAndSwaps) {
  auto* drawing = new Recorder(&log, "drawing");
  drawing->setRetained(true);
  auto* stack = new ui::NavigationStack(drawing);
  QPointer<ui::NavigationStack> oldStack = stack;
  window->setRootScreen(stack);
  EXPECT_TRUE(drawing->isVisible());
  EXPECT_EQ(drawing->navigationStack(), stack);

  // A new stack around the same screen replaces the old one.
  auto* next = new ui::NavigationStack(drawing);
  // Both stacks were built around the same screen. It must belong to the new one by the time the
  // old one is deleted, or it would be destroyed along with it.
  window->setRootScreen(next);
  flushDeletes();
  EXPECT_TRUE(oldStack.isNull());
  EXPECT_EQ(next->rootScreen(), drawing);
  EXPECT_EQ(drawing->navigationStack(), next);

  // Swapping the container away parks the retained screen instead of deleting it.
  QPointer<Recorder> kept = drawing;
  window->setRootScreen(new Recorder(&log, "login"));
  flushDeletes();
  ASSERT_FALSE(kept.isNull());
  EXPECT_FALSE(kept->isVisible());
  // Drops the entries from the swaps, so the check below sees just what the memory warning causes.
  log.clear();
  window->simulateMemoryWarning();
  EXPECT_TRUE(log.contains("drawing:memory")) << "parked screens still hear memory warnings";
  // And it can become the root again.
  window->setRootScreen(kept);
  EXPECT_TRUE(kept->isVisible());
  // Taking a retained screen off the root does not delete it, so the test has to do so itself.
  window->setRootScreen(nullptr);
  delete kept.data();
}

TEST_F(ScreenTest, NavigationStackShowsTopTitleAndBarItemsAndPops) {
  auto* root = new Recorder(&log, "root");
  root->setTitle("Drawing");
  QToolButton* open = root->makeBarButton("Open", nullptr);
  root->setLeftBarItems({open});
  auto* stack = new ui::NavigationStack(root);
  window->setRootScreen(stack);
  EXPECT_EQ(stack->titleLabel()->text(), "Drawing");
  EXPECT_TRUE(open->isVisible());

  auto* settings = new Recorder(&log, "settings");
  settings->setTitle("Settings");
  int backs = 0;
  // The handler only counts. The click below therefore leaves settings on top, and the pop that
  // follows is the test's own call.
  settings->setLeftBarItems({settings->makeBarButton("Back", [&] { ++backs; })});
  log.clear();
  stack->pushScreen(settings, true);
  EXPECT_EQ(stack->topScreen(), settings);
  EXPECT_EQ(stack->titleLabel()->text(), "Settings");
  EXPECT_FALSE(open->isVisible());
  EXPECT_EQ(log, QStringList({"root:willDisappear", "settings:layout-tablet", "settings:loaded",
                              "settings:willAppear", "root:didDisappear", "settings:didAppear"}));
  QTest::mouseClick(settings->leftBarItems().first(), Qt::LeftButton);
  EXPECT_EQ(backs, 1);

  QPointer<Recorder> popped = settings;
  // The returned pointer is still valid here because the screen's deletion is queued; it is gone
  // after the flush.
  EXPECT_EQ(stack->popScreen(true), settings);
  flushDeletes();
  EXPECT_TRUE(popped.isNull());
  EXPECT_EQ(stack->titleLabel()->text(), "Drawing");
  EXPECT_TRUE(open->isVisible());
  // Two parents up: the button sits in the bar, and the bar sits in the stack.
  EXPECT_EQ(open->parentWidget()->parentWidget(), stack) << "lent to the bar while on top";
  EXPECT_EQ(stack->popScreen(true), nullptr) << "the root stays";
  EXPECT_EQ(stack->screens().size(), 1);

  // Toolbar items belong to the screen and travel with it to a new stack.
  auto* zoom = new QToolButton;
  root->setToolbarItems({nullptr, zoom});
  EXPECT_EQ(root->toolbarItems(), (QList<QWidget*>{nullptr, zoom})) << "a null entry is a flexible space";
  stack->setToolbarHidden(false);
  EXPECT_TRUE(zoom->isVisible());
  // Being retained, this root outlives both stacks. It is parked when TearDown clears the window,
  // and the loop over the shelf deletes it.
  root->setRetained(true);
  auto* next = new ui::NavigationStack(root);
  window->setRootScreen(next);
  flushDeletes();
  // The toolbar was made visible on the old stack, so the new stack is told separately.
  next->setToolbarHidden(false);
  ASSERT_EQ(root->toolbarItems().size(), 2);
  EXPECT_TRUE(zoom->isVisible());
  EXPECT_TRUE(next->toolbar()->isAncestorOf(zoom));
  // The old stack was deleted by the flush above, so the variable must be moved on before it is
  // used again.
  stack = next;

  // A retained screen popped from the stack is parked, not deleted.
  auto* single = new Recorder(&log, "single");
  single->setRetained(true);
  stack->pushScreen(single, false);
  stack->popScreen(false);
  flushDeletes();
  QPointer<Recorder> singleKept = single;
  ASSERT_FALSE(singleKept.isNull());
  delete single;
}

TEST_F(ScreenTest, TurningTheDeviceSwapsTheWindowAndTellsTheTopScreen) {
  auto* root = new Recorder(&log, "root");
  auto* stack = new ui::NavigationStack(root);
  window->setRootScreen(stack);
  log.clear();
  // A turn from 1 leads to 3, which swaps width and height. The shortcut at the end does the same
  // from 2 and arrives at 4.
  window->turnDevice();
  EXPECT_EQ(device::orientation(), 3);
  EXPECT_EQ(window->size(), QSize(1024, 768));
  EXPECT_EQ(stack->size(), QSize(1024, 768));
  // The first hook is given the orientation to come and the second the one left behind, hence 3
  // and then 1.
  EXPECT_EQ(log, QStringList({"root:willRotate3", "root:didRotate1"}));
  window->setOrientation(2);
  EXPECT_EQ(window->size(), QSize(768, 1024));
  window->setOrientation(7);
  EXPECT_EQ(device::orientation(), 2) << "an orientation outside 1 to 4 is ignored";
  // The shortcut turns the device too.
  window->activateWindow();
  // Shortcuts act only in an active window, so the key press has to wait for activation.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  QTest::keyClick(window, Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(device::orientation(), 4);
}

// Keeps a pair of alert tag and button index for each answer, in order of arrival, so a repeated
// answer would show as an extra entry.
class Answers : public QObject, public ui::AlertDelegate {
 public:
  void alertView(ui::Alert& alert, int index) override { got << qMakePair(alert.tag(), index); }
  QList<QPair<int, int>> got;
};

TEST_F(ScreenTest, AlertAnswersReachTheDelegateWithTagAndIndex) {
  window->setRootScreen(new Recorder(&log, "root"));
  Answers answers;
  auto* alert = new ui::Alert("Pelko Zezare", "Remove all?");
  alert->addButton("Yes");
  alert->addButton("No");
  alert->setCancelButtonIndex(0);
  alert->setTag(6);
  alert->setDelegate(&answers);
  alert->open();
  ASSERT_EQ(ui::Alert::topAlert(), alert);
  EXPECT_EQ(alert->title(), "Pelko Zezare");
  EXPECT_TRUE(alert->isVisible());
  QPointer<ui::Alert> guard = alert;
  // Buttons are numbered in the order they were added, so index 1 is "No" and the tag 6 comes back
  // with it.
  QTest::mouseClick(alert->buttonAt(1), Qt::LeftButton);
  EXPECT_EQ(answers.got, (QList<QPair<int, int>>{{6, 1}}));
  EXPECT_EQ(ui::Alert::topAlert(), nullptr);
  // The alert is closed but not yet destroyed, since its deletion waits for the flush below. That
  // makes a second click possible, and it must add nothing.
  alert->clickButton(0);
  EXPECT_EQ(answers.got.size(), 1) << "a closed alert answers once";
  flushDeletes();
  EXPECT_TRUE(guard.isNull());
}

TEST_F(ScreenTest, AlertWithAGoneDelegateDropsTheAnswer) {
  // Held by a unique_ptr so that it can be destroyed while the alert is still open.
  auto answers = std::make_unique<Answers>();
  auto* alert = new ui::Alert("T", "M");
  alert->addButton("OK");
  alert->setDelegate(answers.get());
  alert->open();
  answers.reset();
  alert->clickButton(0);  // must not touch the deleted delegate
  // Losing the answer must not stop the alert from closing.
  EXPECT_FALSE(alert->isOpen());
}

TEST_F(ScreenTest, AlertTextFieldRuleEnablesTheButtonLive) {
  auto* alert = new ui::Alert("T", "Scale");
  alert->addButton("Cancel");
  const int ok = alert->addButton("OK");
  QLineEdit* field = alert->addTextField("mm");
  alert->setButtonEnabledRule(ok, [](const ui::Alert& a) {
    bool number = false;
    a.textFieldAtIndex(0)->text().toDouble(&number);
    return number;
  });
  QString answered;
  // Joins the index and the field's text, so button 1 with "250" gives "1250".
  alert->setHandler([&](ui::Alert& a, int index) { answered = QString::number(index) + a.textFieldAtIndex(0)->text(); });
  alert->open();
  EXPECT_FALSE(alert->buttonAt(ok)->isEnabled());
  // The refused click must also leave the alert open, as the same alert is answered further down.
  alert->clickButton(ok);
  EXPECT_TRUE(answered.isEmpty()) << "a disabled button takes no tap";
  QTest::keyClicks(field, "250");
  EXPECT_TRUE(alert->buttonAt(ok)->isEnabled());
  alert->clickButton(ok);
  EXPECT_EQ(answered, "1250");
}

TEST_F(ScreenTest, AlertButtonsShowTheirWholeTexts) {
  window->setRootScreen(new Recorder(&log, "root"));
  struct Case {
    QStringList texts;
    bool sideBySide;
  };
  const std::vector<Case> cases = {
      {{"Yes", "No"}, true},
      {{"Cancel", "Pelko Zezare Files", "Dropbox Files"}, false},
      {{"OK"}, true},
  };
  for (const Case& c : cases) {
    auto* alert = new ui::Alert("Pelko Zezare", "Which files do you want to synchronise?");
    for (const QString& t : c.texts) alert->addButton(t);
    alert->setCancelButtonIndex(0);
    alert->open();
    // Lets the pending layout work run, so the widths and positions measured below are the final
    // ones.
    QCoreApplication::processEvents();
    QWidget* box = alert->findChild<QWidget*>("alertBox");
    ASSERT_NE(box, nullptr);
    for (int i = 0; i < alert->numberOfButtons(); ++i) {
      QPushButton* b = alert->buttonAt(i);
      const QString what = c.texts.join("|") + " #" + QString::number(i);
      EXPECT_GE(b->width(), b->sizeHint().width()) << what.toStdString();
      // The button's rectangle is moved into the box's coordinates first, because the two have
      // different origins.
      EXPECT_TRUE(box->rect().contains(QRect(b->mapTo(box, QPoint()), b->size()))) << what.toStdString();
    }
    // Equal heights of the first and last button mean a row. With a single button both are the
    // same one, so "OK" counts as side by side.
    const int y0 = alert->buttonAt(0)->mapTo(box, QPoint()).y();
    const int yLast = alert->buttonAt(alert->numberOfButtons() - 1)->mapTo(box, QPoint()).y();
    EXPECT_EQ(y0 == yLast, c.sideBySide) << c.texts.join("|").toStdString();
    // In a column the cancel button stands last.
    if (!c.sideBySide) {
      // The cancel button has index 0 and y grows downwards, so a larger y0 puts it below the last
      // one added.
      EXPECT_GT(y0, yLast);
    }
    // Closes this case's alert before the next one opens over it.
    alert->dismiss();
  }
}

TEST_F(ScreenTest, AlertsLieAboveTheRootScreen) {
  window->setRootScreen(new Recorder(&log, "root"));
  auto* alert = new ui::Alert("T", "M");
  alert->addButton("OK");
  alert->open();
  // The root is swapped while the alert is open, because a newly added child widget would normally
  // be stacked above its older siblings.
  window->setRootScreen(new Recorder(&log, "next"));
  const QPoint centre = window->rect().center();
  QWidget* hit = window->childAt(centre);
  ASSERT_NE(hit, nullptr);
  // childAt gives the innermost widget at the point, which may be the alert or something inside
  // it.
  EXPECT_TRUE(alert == hit || alert->isAncestorOf(hit));
}

TEST_F(ScreenTest, PopoverPresentsBelowItsAnchorAndClosesOnATapOutside) {
  auto* root = new Recorder(&log, "root");
  auto* stack = new ui::NavigationStack(root);
  QToolButton* open = root->makeBarButton("Open", nullptr);
  root->setLeftBarItems({open});
  window->setRootScreen(stack);
  // Gives the bar button its place before the popover is positioned against it.
  QCoreApplication::processEvents();

  auto* browser = new Recorder(&log, "browser");
  auto popover = std::make_unique<ui::Popover>(new ui::NavigationStack(browser));
  popover->setPopoverContentSize(QSize(320, 400));
  int dismissed = 0;
  popover->didDismiss = [&](ui::Popover&) { ++dismissed; };
  // The browser was loaded while the popover was being built, so clearing here leaves only the
  // appearance hooks to compare.
  log.clear();
  popover->presentFromWidget(open, ui::Popover::ArrowUp, true);
  EXPECT_TRUE(popover->isPopoverVisible());
  EXPECT_EQ(log, QStringList({"browser:willAppear", "browser:didAppear"}));
  // The button's position is turned into window coordinates, the ones the popover's geometry is
  // compared in.
  const QRect anchor(open->mapTo(window, QPoint(0, 0)), open->size());
  EXPECT_GE(popover->geometry().top(), anchor.bottom());
  EXPECT_TRUE(window->rect().contains(popover->geometry()));

  // A tap inside keeps it; one outside closes it and does not reach the screen.
  QTest::mouseClick(popover->contentScreen(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(popover->isPopoverVisible());
  int opened = 0;
  QObject::connect(open, &QToolButton::clicked, [&] { ++opened; });
  // The click is sent straight to the button, yet the popover must take it: it closes, didDismiss
  // runs once and the button's own signal stays silent.
  QTest::mouseClick(open, Qt::LeftButton);
  EXPECT_FALSE(popover->isPopoverVisible());
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(opened, 0);

  // Shown again, it is the same screen.
  ui::Screen* first = popover->contentScreen();
  // The anchor spans 900 to 940 in a window 1024 high, too low for 400 points of content beneath
  // it, so the popover has to lie above.
  popover->presentFromRect(QRect(10, 900, 40, 40), window, ui::Popover::ArrowDown, true);
  EXPECT_EQ(popover->contentScreen(), first);
  EXPECT_LE(popover->geometry().bottom(), 900);
  popover->dismiss(true);
  EXPECT_EQ(dismissed, 1) << "didDismiss is for taps outside";
}

TEST_F(ScreenTest, PopoverKeepsARetainedScreenWhenDropped) {
  auto* symbols = new Recorder(&log, "symbols");
  symbols->setRetained(true);
  QPointer<Recorder> kept = symbols;
  {
    // The popover is destroyed at the end of this block while still showing. Its content is the
    // bare screen, without a stack around it.
    ui::Popover popover(symbols);
    popover.presentFromRect(QRect(0, 0, 10, 10), window, ui::Popover::ArrowAny, false);
  }
  ASSERT_FALSE(kept.isNull());
  delete symbols;
}

}  // namespace

namespace {
// Records the size the screen has when it loads, which is what a drawing
// screen fits its first page into.
class SizeAtLoad : public ui::Screen {
 public:
  void viewDidLoad() override { sizeAtLoad = size(); }
  // A default QSize is invalid, so the comparison fails if viewDidLoad was never called.
  QSize sizeAtLoad;
};
}  // namespace

TEST_F(ScreenTest, AScreenLoadsAtTheSizeItGetsBetweenTheBars) {
  for (const char* name : {"tablet", "phone"}) {
    device::setCurrent(*device::profileNamed(name));
    auto* screen = new SizeAtLoad;
    // Building the stack is enough to load the screen, so the size must be set before that. The
    // stack owns the screen, and both go at the end of each round.
    ui::NavigationStack stack(screen);  // not shown or laid out yet
    const QSize bounds = device::orientedBounds().toSize();
    // The full width, less 44 in height: an upright tablet of 768 by 1024 gives 768 by 980.
    EXPECT_EQ(screen->sizeAtLoad, QSize(bounds.width(), bounds.height() - 44)) << name;
  }
  device::setCurrent(*device::profileNamed("tablet"));
}
