// The drawing screen's navigation bar, secondary screens and bar handlers,
// offscreen.
#include <QCoreApplication>
#include <QEvent>
#include <QToolButton>
#include <gtest/gtest.h>

#include "support/Input.h"
#include "support/LoginRecord.h"
#include "support/FreshContext.h"
#include "context/QVNavigator.h"
#include "document/QVPdfDataFile.h"
#include "document/QVPlistPdfLayers.h"
#include <QFile>

#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "context/QVLoginCredentialsInfo.h"
#include "context/QVLoginInfo.h"
#include "workspace/QVPdfContainerState.h"
#include "context/QVSymbolAllGroups.h"
#include "document/QVCameraLayer.h"
#include "platform/Device.h"
#include "platform/Plist.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationStack.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Window.h"
#include "support/PdfFixtures.h"
#include "support/QtPrint.h"
#include "support/TempDir.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVPdfContainerVC.h"

namespace {

// Has no bar items and no behaviour, so the tests can check which kind of screen was asked for and
// where it ended up without building the real one.
class Plain : public ui::Screen {};

class DrawingScreenBars;
// The screens above the drawing screen are not built here: the stack it is
// in takes the pushes and pops.
struct StackNavigator : QVNavigator {
  // build() must set this before it installs the navigator: the overrides below use it without a
  // null check.
  DrawingScreenBars* fixture = nullptr;
  void navigateToInitialView() override {}
  void navigateToLoginView() override;
  void navigateToPdfContainerVC(bool) override {}
  void navigateToSettingsView() override {}
  void navigateToView(QWidget* view, QWidget*) override;
  void navigateToPreviousView(QWidget*) override;
  void downloadLoginInfo() override {}
  bool isLinkedToDropbox() override { return false; }
};

class DrawingScreenBars : public ::testing::Test {
 public:
  // QVHelper is handed a bare pointer to this member, so TearDown() clears it there before the
  // fixture is destroyed.
  StackNavigator navigator;
 protected:
  // The navigator writes to log and reads stack and writesMark, which are protected.
  friend struct StackNavigator;
  // The value of pdfdata::writeCount() at a moment the test picks. navigateToLoginView() compares
  // it with the current count to tell whether a page write was asked for in between.
  quint64 writesMark = 0;
  void SetUp() override { build("tablet", true, true, true); }
  // The order matters. Alerts and popovers go while their screen still exists, and the navigator
  // is taken out before newInstance() replaces the screen. Sending the DeferredDelete events
  // carries out pending deleteLater() calls here, since no event loop is running to do it, and
  // that happens before the storage root and the context are reset.
  void TearDown() override {
    testsupport::dismissAlerts();
    if (vc) vc->releasePopoverControllers();
    QVHelper::setNavigator(nullptr);
    QVPdfContainerVC::newInstance();
    ui::Window::instance()->setRootScreen(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVHelper::setStorageRoot(QString());
    testsupport::freshContext();
    device::setCurrent(*device::profileNamed("tablet"));
    device::setOrientation(1);
  }

  // Builds the drawing screen for one device and one set of rights, and may be called several
  // times in a test. Device, orientation, context and login come before newInstance(), so the
  // screen is created under them. It returns void because ASSERT_TRUE can only be used in a void
  // function.
  void build(const char* profile, bool save, bool startStop, bool removeAll, int orientation = 1) {
    // Null on the first call. On later calls the previous screen's popovers are released and the
    // screen is replaced before the device and the context change under it.
    if (stack) {
      if (vc) vc->releasePopoverControllers();
      QVPdfContainerVC::newInstance();
      stack = nullptr;
    }
    device::setCurrent(*device::profileNamed(profile));
    device::setOrientation(orientation);
    QVHelper::setStorageRoot(dir.path());
    testsupport::freshContext();
    QVHelper* h = QVHelper::instance();
    h->setDeviceTypeAndIsValid();
    h->setIsIPhone(device::current().phone);
    // StartStopTitle is the text the navigation bar test expects on btnStartStop; the three flags
    // are the rights that decide which buttons appear.
    testsupport::logIn(testsupport::Login().companyId("c1").more({{"StartStopTitle", "Start/Stop"},
                                                                  {"ShowSaveButton", save},
                                                                  {"ShowStartStop", startStop},
                                                                  {"ShowRemoveAll", removeAll}}));
    ASSERT_TRUE(testsupport::writeDrawnPdf(drawing, {QSizeF(595, 842)}));
    navigator.fixture = this;
    QVHelper::setNavigator(&navigator);
    vc = QVPdfContainerVC::newInstance();
    // Relies on the screen kinds having consecutive values from the file browser to the photo
    // converter. A kind outside this range would keep whatever maker the screen has for it.
    for (int which = QVPdfContainerVC::SCREEN_FILE_BROWSER; which <= QVPdfContainerVC::SCREEN_PHOTO_TO_PDF; ++which)
      vc->setSecondaryScreenMaker(which, [this, which]() -> ui::Screen* {
        // Noted when a screen is built, not when it is shown, so the size of made tells a reused
        // screen from a new one.
        made << which;
        return new Plain;
      });
    QObject::connect(vc, &QVPdfContainerVC::uploadCurrentDrawingPlistWanted, [this] { log << "upload"; });
    // Handled without a trace, so that the exact comparisons of log see uploads, writes and logins
    // alone.
    QObject::connect(vc, &QVPdfContainerVC::drawingDataWanted, [] {});
    QObject::connect(vc, &QVPdfContainerVC::pendingPhotosOfferWanted, [] {});
    stack = new ui::NavigationStack(vc);
    ui::Window* window = ui::Window::instance();
    window->applyDeviceProfile();
    window->show();
    window->setRootScreen(stack);
    vc->openFile(drawing, 1, false, false);
    // Whatever opening the drawing caused is dropped here, so the tests count from empty lists.
    made.clear();
    log.clear();
  }
  // Keeps the order of the bar, so comparing the result checks the position of the buttons as well
  // as their presence.
  QStringList names(const QList<QAbstractButton*>& items) {
    QStringList out;
    for (auto* b : items) out << b->objectName();
    return out;
  }
  // Gives the context a catalogue of one group with one symbol. Without it btnSymbols_click()
  // shows an offer instead of opening the picker.
  void withSymbols() {
    auto groups = QVSymbolAllGroups::initWithDictionary(
        QVariantMap{{"Safety", QVariantMap{{"0", QVariantMap{{"SymbolID", "s1"}, {"SymbolName", "Fire"}}}}}});
    groups->readGroupsAndSymbols();
    QVHelper::instance()->setSymbolAllGroups(groups);
  }

  // Must stay above drawing, whose initializer calls dir.file(): members are initialized in the
  // order they are declared.
  testsupport::TempDir dir;
  QString drawing = dir.file("Plan.pdf");
  QVPdfContainerVC* vc = nullptr;
  // A QPointer turns null by itself when the stack is destroyed, which is what build() tests
  // before it cleans up.
  QPointer<ui::NavigationStack> stack;
  QList<int> made;
  QStringList log;
};

// Defined down here because it uses members of DrawingScreenBars, which is only forward declared
// where StackNavigator is defined.
void StackNavigator::navigateToLoginView() {
  // A page write asked for since the mark came before.
  if (pdfdata::writeCount() != fixture->writesMark) fixture->log << "write";
  fixture->log << "login screen";
}
// A widget that is not a ui::Screen would reach pushScreen() as null, since qobject_cast returns
// null for it.
void StackNavigator::navigateToView(QWidget* view, QWidget*) {
  fixture->stack->pushScreen(qobject_cast<ui::Screen*>(view), false);
}
void StackNavigator::navigateToPreviousView(QWidget*) { fixture->stack->popScreen(false); }

// btnOpenFile and btnSymbols appear in each row. The save right adds btnSave, the remove-all right
// puts btnRemoveAll before btnSymbols, and the start/stop right adds btnStartStop on the tablet
// alone: the phone row with all three rights has just btnOpenFile and btnSave on the left.
TEST_F(DrawingScreenBars, NavigationBarByRightsOnPhoneAndTablet) {
  struct Case {
    const char* profile;
    bool save, startStop, removeAll;
    QStringList left, right;
  };
  const std::vector<Case> cases = {
      {"tablet", true, true, true, {"btnOpenFile", "btnSave", "btnStartStop"}, {"btnRemoveAll", "btnSymbols"}},
      {"tablet", true, false, false, {"btnOpenFile", "btnSave"}, {"btnSymbols"}},
      {"tablet", false, true, true, {"btnOpenFile", "btnStartStop"}, {"btnRemoveAll", "btnSymbols"}},
      {"tablet", false, false, true, {"btnOpenFile"}, {"btnRemoveAll", "btnSymbols"}},
      {"phone", true, true, true, {"btnOpenFile", "btnSave"}, {"btnRemoveAll", "btnSymbols"}},
      {"phone", true, false, false, {"btnOpenFile", "btnSave"}, {"btnSymbols"}},
      {"phone", false, true, true, {"btnOpenFile"}, {"btnRemoveAll", "btnSymbols"}},
      {"phone", false, false, false, {"btnOpenFile"}, {"btnSymbols"}},
  };
  for (const Case& c : cases) {
    build(c.profile, c.save, c.startStop, c.removeAll);
    // Names the row in a failure; the third row, for example, reads "tablet startstop removeall".
    const std::string what = std::string(c.profile) + (c.save ? " save" : "") + (c.startStop ? " startstop" : "") +
                             (c.removeAll ? " removeall" : "");
    EXPECT_EQ(names(vc->leftBarItems()), c.left) << what;
    EXPECT_EQ(names(vc->rightBarItems()), c.right) << what;
  }
  // Texts on the tablet, images on the phone in portrait, texts in landscape.
  build("tablet", true, true, true);
  EXPECT_EQ(vc->leftBarItems()[0]->text(), tr5("00300"));
  EXPECT_EQ(vc->leftBarItems()[1]->text(), tr5("10015"));
  EXPECT_EQ(vc->leftBarItems()[2]->text(), "Start/Stop");
  EXPECT_EQ(vc->rightBarItems()[0]->text(), tr5("00301"));
  EXPECT_EQ(vc->rightBarItems()[1]->text(), tr5("00311"));
  build("phone", true, true, true);
  EXPECT_TRUE(vc->rightBarItems()[1]->text().isEmpty());
  EXPECT_FALSE(vc->rightBarItems()[1]->icon().isNull());
  build("phone", true, true, true, 3);
  EXPECT_EQ(vc->rightBarItems()[1]->text(), tr5("00311"));
}

// SetUp() has granted save, start/stop and remove-all, yet this start flow reduces the left bar to
// one button. The flow is set after the screen was built, so updateOpenFileButtonInfo() has to be
// called to bring the bar up to date. A click asks first, which is why the log holds no upload
// yet.
TEST_F(DrawingScreenBars, SiblingArchiveStartShowsOnlyTheExportButton) {
  QVHelper::instance()->setAppFlowFrom(APP_FLOW_FROM_BRUNVIK);
  vc->updateOpenFileButtonInfo();
  ASSERT_EQ(vc->leftBarItems().size(), 1);
  EXPECT_EQ(vc->leftBarItems()[0]->text(), "Export to Tarno server");
  vc->leftBarItems()[0]->click();
  ASSERT_EQ(ui::Alert::openAlerts().size(), 1);
  EXPECT_EQ(ui::Alert::topAlert()->message(), "We need to export current drawing to the Tarno server");
  EXPECT_TRUE(log.isEmpty());
  QVHelper::instance()->setAppFlowFrom(APP_FLOW_FROM_NONE);
}

// Closing a popover on the tablet hides it and keeps the object, so opening it again must give the
// same pointer and build nothing. A memory warning drops both popovers, and the next click builds
// the browser anew.
TEST_F(DrawingScreenBars, TabletKeepsTheBrowserAndPickerUntilAMemoryWarning) {
  withSymbols();
  vc->btnOpenFile_click();
  ui::Popover* browser = vc->popControllerPdfs();
  ASSERT_NE(browser, nullptr);
  EXPECT_TRUE(browser->isPopoverVisible());
  EXPECT_EQ(made, QList<int>{QVPdfContainerVC::SCREEN_FILE_BROWSER});
  vc->btnOpenFileClose_Click();
  EXPECT_FALSE(browser->isPopoverVisible());
  vc->btnOpenFile_click();
  EXPECT_EQ(vc->popControllerPdfs(), browser);
  EXPECT_EQ(made.size(), 1);

  vc->btnSymbols_click();
  ui::Popover* picker = vc->popControllerSymbols();
  ASSERT_NE(picker, nullptr);
  // Opening the picker closed the browser.
  EXPECT_FALSE(browser->isPopoverVisible());
  EXPECT_TRUE(picker->isPopoverVisible());
  // The popover holds a navigation stack, not the picker screen itself. The root screen's one
  // right button closes the popover.
  ui::Screen* first = qobject_cast<ui::NavigationStack*>(picker->contentScreen())->rootScreen();
  ASSERT_EQ(first->rightBarItems().size(), 1);
  EXPECT_EQ(first->rightBarItems()[0]->text(), tr5("10002"));
  first->rightBarItems()[0]->click();
  EXPECT_FALSE(picker->isPopoverVisible());
  vc->btnSymbols_click();
  EXPECT_EQ(vc->popControllerSymbols(), picker);
  EXPECT_EQ(qobject_cast<ui::NavigationStack*>(picker->contentScreen())->rootScreen(), first);

  vc->didReceiveMemoryWarning();
  EXPECT_EQ(vc->popControllerPdfs(), nullptr);
  EXPECT_EQ(vc->popControllerSymbols(), nullptr);
  made.clear();
  vc->btnOpenFile_click();
  ASSERT_NE(vc->popControllerPdfs(), nullptr);
  EXPECT_EQ(made, QList<int>{QVPdfContainerVC::SCREEN_FILE_BROWSER});
}

// Alerts are counted as a difference, so one that was already open does not disturb the result.
TEST_F(DrawingScreenBars, AnEmptyCatalogueOffersTheSymbolsInstead) {
  const auto before = ui::Alert::openAlerts().size();
  vc->btnSymbols_click();
  const int offers = int(ui::Alert::openAlerts().size() - before);
  EXPECT_EQ(offers, 1);
  EXPECT_EQ(vc->popControllerSymbols(), nullptr);
  EXPECT_TRUE(made.isEmpty());
}

TEST_F(DrawingScreenBars, PhonePushesANewScreenEachTimeAndCloseGoesBack) {
  build("phone", true, true, true);
  vc->btnOpenFile_click();
  ASSERT_EQ(stack->screens().size(), 2);
  ui::Screen* first = stack->topScreen();
  vc->btnOpenFileClose_Click();
  EXPECT_EQ(stack->topScreen(), vc);
  vc->btnOpenFileClose_Click();  // nothing above the drawing screen
  EXPECT_EQ(stack->topScreen(), vc);
  vc->btnOpenFile_click();
  EXPECT_NE(stack->topScreen(), first);
  // Two builds for two openings, where the tablet needs one: the phone pushes a screen on the
  // stack and keeps no popover.
  EXPECT_EQ(made.size(), 2);
  EXPECT_EQ(vc->popControllerPdfs(), nullptr);
}

TEST_F(DrawingScreenBars, CameraOnlyForASelectedCameraMarker) {
  vc->btnStartCam_click();
  EXPECT_TRUE(made.isEmpty());
  // The marker is not added to a layer. Being the selected object is enough for
  // btnStartCam_click() to go ahead.
  auto cam = QVCameraLayer::initWithPosition(vc->state()->objects(), QPointF(10, 10), "1");
  vc->state()->setSelectedObject(cam);
  vc->btnStartCam_click();
  EXPECT_EQ(made, QList<int>{QVPdfContainerVC::SCREEN_CAMERA});
  // The camera is pushed on the stack on the tablet too, where the browser and the picker use
  // popovers.
  EXPECT_EQ(stack->screens().size(), 2);
  vc->takePhotoToConvertPDF();
  EXPECT_EQ(made.back(), int(QVPdfContainerVC::SCREEN_PHOTO_TO_PDF));
}

TEST_F(DrawingScreenBars, SaveClosesThePopoversAndUploads) {
  vc->btnOpenFile_click();
  vc->btnSave_click();
  // The popover is hidden but not released, so popControllerPdfs() is still valid to call through
  // here.
  EXPECT_FALSE(vc->popControllerPdfs()->isPopoverVisible());
  EXPECT_EQ(log, QStringList{"upload"});
}

TEST_F(DrawingScreenBars, RemoveAllAndLogoutAsk) {
  vc->btnRemoveAll_click();
  ASSERT_NE(ui::Alert::topAlert(), nullptr);
  EXPECT_EQ(ui::Alert::topAlert()->tag(), 6);
  EXPECT_EQ(ui::Alert::topAlert()->message(), tr5("00306"));
  // Declines the question, so the drawing keeps its objects and the logout question is the next
  // one on top.
  ui::Alert::topAlert()->clickButton(1);

  QVHelper* h = QVHelper::instance();
  h->loginCredentialsInfo()->setUserName("demo");
  h->loginCredentialsInfo()->setIsLoggedIn(true);
  vc->state()->setIsPdfDataUpdated(true);
  // Taken after the drawing is marked changed and just before the click, so a write counted later
  // belongs to the logout.
  writesMark = pdfdata::writeCount();
  vc->btnLogout_click();
  ASSERT_NE(ui::Alert::topAlert(), nullptr);
  EXPECT_EQ(ui::Alert::topAlert()->tag(), 2);
  ui::Alert::topAlert()->clickButton(0);
  // The open drawing's changes are written before the user goes.
  EXPECT_EQ(log, (QStringList{"write", "login screen"}));
  EXPECT_TRUE(QFile::exists(QVPlistPdfLayers::getLocalPdfPlistWithFullPath(vc->state()->objects())));
  EXPECT_FALSE(h->loginCredentialsInfo()->isLoggedIn());
  const auto stored = plist::readDictFile(h->pathFileLoginCredentialsPlist());
  ASSERT_TRUE(stored);
  // The fallback is true, so a record without the key fails the test just like one that still says
  // logged in.
  EXPECT_FALSE(plist::boolean(*stored, "LoggedIn", true));
}

}  // namespace
