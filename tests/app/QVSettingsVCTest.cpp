// The settings and language screens as the drawing screen's settings button
// opens them in the assembled application: each control's settings value
// and what leaving the screen does about it on the open page and on disk.
#include "screens/QVSettingsVC.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "context/QVLoginCredentialsInfo.h"
#include "context/QVScreenFactory.h"
#include "context/QVSettings.h"
#include "document/QVPdfDataFile.h"
#include "document/QVPlistPdfLayers.h"
#include "document/QVRulerTextLayer.h"
#include "document/QVShapeLayer.h"
#include "exchange/QVDataTransfer.h"
#include "exchange/QVPhotoLedger.h"
#include "platform/CloudLink.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/Plist.h"
#include "platform/SecretStore.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationStack.h"
#include "platform/ui/Window.h"
#include "screens/QVApp.h"
#include "screens/QVAppDelegate.h"
#include "screens/QVLanguageVC.h"
#include "support/CloudBrowser.h"
#include "support/LoginRecord.h"
#include "support/FreshContext.h"
#include "support/Input.h"
#include "support/LocalCloud.h"
#include "support/PdfFixtures.h"
#include "support/TempDir.h"
#include "support/Wait.h"
#include "support/OfflineApp.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVPdfContainerState.h"
#include "workspace/QVPdfContainerVC.h"
#include "workspace/QVPdfObjectsView.h"
#include "workspace/QVToolBarVC.h"

namespace {

// Holds the running application with a one-page drawing open on a navigation stack. Tests follow
// one path: open() presses the settings button, a control is clicked, leave() goes back. A setting
// changes at the click, while the page and the files follow on leaving, so checks stand on both
// sides of leave().
class SettingsScreen : public ::testing::Test {
 protected:
  // Called from SetUp, not from a constructor, so the override of the phone fixture is the one
  // that runs.
  virtual const char* profile() const { return "tablet"; }
  void SetUp() override {
    app = testsupport::startOfflineApp(dir.path(), profile());
    QVHelper* h = QVHelper::instance();
    h->setDeviceTypeAndIsValid();
    // Taken from the current device, so it has to follow the start of the application, which is
    // given the profile.
    h->setIsIPhone(device::current().phone);
    // The ruler right is granted because drawRuler() works through the toolbar's ruler button. The
    // user name set next is the one the screen's title shows.
    testsupport::logIn(testsupport::Login().companyId("c1").rights({testsupport::rights::drawRuler}));
    h->loginCredentialsInfo()->setUserName("anna");
    ASSERT_TRUE(testsupport::writeDrawnPdf(drawing, {QSizeF(595, 842)}));
    vc = qobject_cast<QVPdfContainerVC*>(QVScreenFactory::newInstance(QVScreenFactory::PdfContainerScreen));
    stack = testsupport::showInWindow(vc);
    testsupport::openPastAbsentServer(vc, drawing);
    ASSERT_TRUE(vc->canvas());
  }
  // Works from the outside in: alerts and popovers close before the window lets go of its screens,
  // and the application goes after them. vc is tested first, as the QPointer turns null if the
  // screen has already been destroyed.
  void TearDown() override {
    testsupport::dismissAlerts();
    if (vc) vc->releasePopoverControllers();
    ui::Window::instance()->setRootScreen(nullptr);
    app.reset();
    // Objects given to deleteLater normally wait for an event loop. Delivering those events here
    // destroys them now, before the context is replaced, instead of during the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVHelper::setStorageRoot(QString());
    testsupport::freshContext();
    qunsetenv("PELKO_SERVER_URL");
    // The device is shared by the process, so the tablet is put back or a phone test would pass
    // its profile on to the next one.
    device::setCurrent(*device::profileNamed("tablet"));
    ui::Window::instance()->applyDeviceProfile();
  }

  QVSettings* settings() const { return QVHelper::instance()->settings(); }
  // The settings button of the drawing screen.
  QVSettingsVC* open() {
    // Gives null if another screen is on top. It reports this with EXPECT, since ASSERT cannot be
    // used in a function that returns a value; callers assert the pointer themselves where they
    // need to.
    vc->btnSettings_click();
    auto* s = qobject_cast<QVSettingsVC*>(stack->topScreen());
    EXPECT_NE(s, nullptr);
    return s;
  }
  void leave(QVSettingsVC* s) {
    // Presses the first bar button by its position, so it works in both languages. A popped screen
    // may be destroyed by the deferred deletion that follows, so s must not be used after this
    // call.
    QTest::mouseClick(s->leftBarItems().value(0), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(stack->topScreen(), vc);
  }
  // The user's entry in the settings file, written through the file's queue.
  QVariantMap stored() const {
    // A missing file, a missing user "u1" and a missing "Settings" entry all give an empty map, so
    // an empty result means that nothing was stored for this user.
    const auto root = plist::readDictFile(QVHelper::instance()->pathFileSettingsPlist());
    return root ? root->value("u1").toMap().value("Settings").toMap() : QVariantMap();
  }
  void forgetFiles() {
    // With both files gone, finding one later proves that leaving the screen wrote it. Tests
    // therefore call this after the earlier steps that might write and before leave().
    files::remove(QVHelper::instance()->pathFileSettingsPlist());
    files::remove(QVHelper::instance()->pathFileLoginCredentialsPlist());
  }
  // Takes canvas points and drags through their midpoint: from (40, 60) to (260, 60) by way of
  // (150, 60). It relies on a newly drawn shape being the selected one, and gives null if the
  // selection is empty or no shape.
  QVShapeLayer* drawRuler(QPointF from, QPointF to) {
    QTest::mouseClick(vc->toolBarVC()->btnDrawRuler(), Qt::LeftButton);
    finger.drag({from, (from + to) / 2, to});
    return dynamic_cast<QVShapeLayer*>(vc->state()->selectedObject().get());
  }
  std::vector<QVShapeLayer*> rulers() const {
    // The pointers are good as long as the canvas keeps these layers. Across a reload of the page,
    // compare rulerIds() instead.
    std::vector<QVShapeLayer*> out;
    for (const auto& l : vc->canvas()->sublayers())
      if (auto* s = dynamic_cast<QVShapeLayer*>(l.get()); s && s->shapeType() == SHAPE_TYPE_RULER)
        out.push_back(s);
    return out;
  }
  QStringList rulerIds() const {
    QStringList ids;
    for (auto* r : rulers()) ids << r->shapeId();
    return ids;
  }
  // Turns a canvas point into one on the gesture host by inverting the current transform, which is
  // fetched anew for each point.
  QPointF toView(QPointF p) const { return vc->objectsView()->hostToCanvas().inverted().map(p); }
  // Built before vc is set, so the host and the mapping are passed as lambdas that look at vc when
  // the finger is first used.
  testsupport::Finger finger{[this] { return vc->objectsView()->gestureHost(); },
                             [this](QPointF p) { return toView(p); }};

  testsupport::TempDir dir;
  QString drawing = dir.file("Plan.pdf");
  std::unique_ptr<QVApp> app;
  // Screen and stack are watched, not owned: the pointers turn null when the objects are
  // destroyed.
  QPointer<QVPdfContainerVC> vc;
  QPointer<ui::NavigationStack> stack;
};

// Repeats the set-up with the phone profile, where the language list is pushed as a screen of its
// own instead of shown in a popover.
class PhoneSettingsScreen : public SettingsScreen {
 protected:
  const char* profile() const override { return "phone"; }
};

}  // namespace

// The rows share one settings object and leave their values switched, so they build on each other:
// a click on swtIsMetric leaves imperial on, and the swtIsImperial row then starts from there.
TEST_F(SettingsScreen, EachSwitchSetsItsValueAndFlagAndLeavingWritesTheStoredOnes) {
  enum Flag { None, Units, Kinds, Source };
  struct Row {
    const char* name;
    std::function<bool()> value;
    // Names the one specific changed flag that must be set; with None all three stay off and just
    // the general one is on.
    Flag flag;
    const char* key;  // in the settings file; none for the run-only kinds
  };
  QVSettings* s = settings();
  // The value of a row is what its switch shows, not always what the file holds. For swtIsImperial
  // it is the opposite of the setting, so the same checks on the switch fit both halves of a pair.
  const Row rows[] = {
      {"swtIsShowDeleteSymbol", [s] { return s->isShowDeleteSymbol(); }, None, "IsShowDeleteSymbol"},
      {"swtIsShowLockSymbol", [s] { return s->isShowLockSymbol(); }, None, "IsShowLockSymbol"},
      {"swtIsShowCameraPhoto", [s] { return s->isShowCameraPhoto(); }, None, "IsShowCameraPhoto"},
      {"swtIsDoubleTapZoom", [s] { return s->isDoubleTapZoom(); }, None, "IsDoubleTapZoom"},
      {"swtIsFitDwgWhenZoomedOut", [s] { return s->isFitDwgWhenZoomedOut(); }, None, "IsFitDwgWhenZoomedOut"},
      {"swtIsMetric", [s] { return s->isMetric(); }, Units, "IsMetric"},
      {"swtIsImperial", [s] { return !s->isMetric(); }, Units, "IsMetric"},
      {"swtIsiPhoneOriPad", [s] { return s->loadDataFrom() == LOAD_DATA_FROM_DEVICE; }, Source,
       "LoadDataFrom"},
      {"swtIsServer", [s] { return s->loadDataFrom() == LOAD_DATA_FROM_SERVER; }, Source, "LoadDataFrom"},
      {"swtIsShowDrawShapes", [s] { return s->isShowDrawShapes(); }, Kinds, nullptr},
      {"swtIsShowMarkShapes", [s] { return s->isShowMarkShapes(); }, Kinds, nullptr},
      {"swtIsShowAreas", [s] { return s->isShowAreas(); }, Kinds, nullptr},
      {"swtIsShowTexts", [s] { return s->isShowTexts(); }, Kinds, nullptr},
      {"swtIsShowRulers", [s] { return s->isShowRulers(); }, Kinds, nullptr},
      {"swtIsShowCameras", [s] { return s->isShowCameras(); }, Kinds, nullptr},
      {"swtIsShowLines", [s] { return s->isShowLines(); }, Kinds, nullptr},
      {"swtIsShowSymbols", [s] { return s->isShowSymbols(); }, Kinds, nullptr},
      {"swtIsShowXmlPolygons", [s] { return s->isShowXmlPolygons(); }, Kinds, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QVSettingsVC* screen = open();
    ASSERT_TRUE(screen);
    QCheckBox* sw = screen->switchNamed(row.name);
    ASSERT_TRUE(sw);
    ASSERT_EQ(sw->isChecked(), row.value()) << "the switch shows the setting";
    const bool before = row.value();
    forgetFiles();
    QTest::mouseClick(sw, Qt::LeftButton);
    EXPECT_NE(row.value(), before) << "the setting follows at once";
    EXPECT_EQ(sw->isChecked(), row.value());
    EXPECT_TRUE(screen->isSettingsChanged());
    EXPECT_EQ(screen->isUnitsChanged(), row.flag == Units);
    EXPECT_EQ(screen->isShowHideEntitiesChanged(), row.flag == Kinds);
    EXPECT_EQ(screen->isLoadDataFromChanged(), row.flag == Source);
    // The two unit switches exclude each other, so clicking one must also move the other. The two
    // source switches behave likewise below.
    if (row.flag == Units) {
      EXPECT_NE(screen->switchNamed("swtIsMetric")->isChecked(),
                screen->switchNamed("swtIsImperial")->isChecked());
    }
    if (row.flag == Source) {
      EXPECT_NE(screen->switchNamed("swtIsiPhoneOriPad")->isChecked(),
                screen->switchNamed("swtIsServer")->isChecked());
    }
    leave(screen);
    const QVariantMap file = stored();
    ASSERT_FALSE(file.isEmpty()) << "any change writes the file";
    EXPECT_TRUE(files::exists(QVHelper::instance()->pathFileLoginCredentialsPlist()))
        << "and the credentials";
    // The source is stored as a number, so it is compared as one. IsMetric is compared with the
    // setting, because on the imperial row row.value() is true when the file says false. A row
    // without a key has nothing to compare.
    if (row.key == QStringLiteral("LoadDataFrom")) {
      EXPECT_EQ(file.value(row.key).toLongLong(), s->loadDataFrom());
    } else if (row.key == QStringLiteral("IsMetric")) {
      EXPECT_EQ(file.value(row.key).toBool(), s->isMetric());
    } else if (row.key) {
      EXPECT_EQ(file.value(row.key).toBool(), row.value());
    }
    // The stored keys only: the kinds shown are held for the run.
    EXPECT_EQ(file.size(), 10);
  }
}

TEST_F(SettingsScreen, FingerGapStepsWithinItsBounds) {
  struct Row {
    const char* text;
    int segment;  // 0 up, 1 down
    int expected;
  };
  // The text is read as a number first and then stepped. "abc" and "-5" count as 0, so up gives 1;
  // "12abc" gives 12 and then 13; the twenty nines are held at 2147483647, and down gives one
  // less. The limit of 99 holds for up alone: 150 goes up to 99 but down to 149.
  const Row rows[] = {{"99", 0, 99},   {"0", 1, 0},      {"150", 0, 99},
                      {"150", 1, 149}, {"abc", 0, 1},    {"-5", 1, 0},
                      {"-5", 0, 1},    {"12abc", 0, 13}, {"99999999999999999999", 1, 2147483646}};
  QVSettingsVC* screen = open();
  ASSERT_TRUE(screen);
  auto* up = screen->findChild<QToolButton*>("scFingerToPointGapUp");
  auto* down = screen->findChild<QToolButton*>("scFingerToPointGapDown");
  ASSERT_TRUE(up && down);
  EXPECT_EQ(screen->txtFingerToPointGap()->text(), QString::number(settings()->fingerToPointGap()));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    screen->txtFingerToPointGap()->setText(row.text);
    QTest::mouseClick(row.segment == 0 ? up : down, Qt::LeftButton);
    EXPECT_EQ(screen->txtFingerToPointGap()->text(), QString::number(row.expected));
    EXPECT_EQ(settings()->fingerToPointGap(), row.expected);
  }
  // Puts the field back within range after the last row, so that a plain step of 41 to 42 is what
  // leaving stores.
  screen->txtFingerToPointGap()->setText("41");
  QTest::mouseClick(up, Qt::LeftButton);
  forgetFiles();
  leave(screen);
  EXPECT_EQ(stored().value("FingerToPointGap").toLongLong(), 42);
}

TEST_F(SettingsScreen, LeavingWithoutAChangeWritesNothing) {
  QVSettingsVC* screen = open();
  ASSERT_TRUE(screen);
  forgetFiles();
  // Looking is no change, nor is opening the language list and closing it.
  QTest::mouseClick(screen->btnSelect(), Qt::LeftButton);
  screen->btnLanguageSelectClose_Click();
  leave(screen);
  EXPECT_FALSE(files::exists(QVHelper::instance()->pathFileSettingsPlist()));
  EXPECT_FALSE(files::exists(QVHelper::instance()->pathFileLoginCredentialsPlist()));
  // A change made on an earlier visit is not written again.
  screen = open();
  // Leaving after this click writes both files. They are removed again, so that the visit after it
  // can be judged on its own.
  QTest::mouseClick(screen->switchNamed("swtIsShowLockSymbol"), Qt::LeftButton);
  leave(screen);
  forgetFiles();
  screen = open();
  leave(screen);
  EXPECT_FALSE(files::exists(QVHelper::instance()->pathFileSettingsPlist()));
}

TEST_F(SettingsScreen, UnitsSwitchedAndBackRelabelOnceAndWrite) {
  QVShapeLayer* ruler = drawRuler({40, 60}, {260, 60});
  ASSERT_TRUE(ruler && ruler->rulerTextLayer());
  const QString metric = ruler->rulerTextLayer()->text();

  QVSettingsVC* screen = open();
  // The spy keeps its own record of signals, so its count can still be read after leave(), when
  // the screen may be gone.
  QSignalSpy relabels(screen, &QVSettingsVC::rulersAndAreasRelabelWanted);
  QTest::mouseClick(screen->switchNamed("swtIsImperial"), Qt::LeftButton);
  // Switching back restores the value but does not take back the changed flag: leaving still
  // relabels, once for two clicks, and writes the file. The label's text comes out as it was.
  QTest::mouseClick(screen->switchNamed("swtIsMetric"), Qt::LeftButton);
  ASSERT_TRUE(settings()->isMetric());
  forgetFiles();
  leave(screen);
  EXPECT_EQ(relabels.count(), 1);
  EXPECT_EQ(ruler->rulerTextLayer()->text(), metric);
  EXPECT_TRUE(stored().value("IsMetric").toBool());

  // Relabelling is what leaving does: inches after a switch to imperial.
  screen = open();
  QTest::mouseClick(screen->switchNamed("swtIsImperial"), Qt::LeftButton);
  EXPECT_EQ(ruler->rulerTextLayer()->text(), metric) << "the page waits for the screen to be left";
  leave(screen);
  EXPECT_NE(ruler->rulerTextLayer()->text(), metric);
  EXPECT_FALSE(stored().value("IsMetric").toBool());
}

TEST_F(SettingsScreen, ShowKindSwitchHidesThatKindOnLeaving) {
  QVShapeLayer* ruler = drawRuler({40, 60}, {260, 60});
  ASSERT_TRUE(ruler);
  // A ruler just drawn is still the selected object. It is let go before the settings open, so
  // what is hidden is an unselected ruler.
  vc->btnStopHighlight_click();
  QVSettingsVC* screen = open();
  QTest::mouseClick(screen->switchNamed("swtIsShowRulers"), Qt::LeftButton);
  EXPECT_FALSE(ruler->isHidden());
  leave(screen);
  // The layer is hidden, not removed, so the same pointer is good for both visits.
  EXPECT_TRUE(ruler->isHidden());
  screen = open();
  QTest::mouseClick(screen->switchNamed("swtIsShowRulers"), Qt::LeftButton);
  leave(screen);
  EXPECT_FALSE(ruler->isHidden());
}

// The number of rulers on the page tells which copy is shown: one at first, two after the second
// drag, one from the server copy, and two again from the device copy.
TEST_F(SettingsScreen, ServerSwitchReloadsThePageFromTheServerCopy) {
  // The server's copy holds the first ruler; the device's gets a second one
  // that is not yet written when the screen opens.
  drawRuler({40, 60}, {260, 60});
  // Saves the first ruler and waits for the writer thread, since the file is read next and copied
  // to the server path. Without the flush, the copy could miss the ruler.
  vc->timerSaveDataTriggered();
  ASSERT_TRUE(pdfdata::flush());
  const auto local = pdfdata::readRoot(
      QVPlistPdfLayers::getLocalPdfPlistWithFullPath(QVPdfContainerState::instance()->objects()));
  ASSERT_TRUE(local);
  ASSERT_TRUE(pdfdata::writeRoot(
      QVPlistPdfLayers::getServerPdfPlistWithFullPath(QVPdfContainerState::instance()->objects()), *local));
  const QStringList onServer = rulerIds();
  drawRuler({40, 200}, {260, 200});
  const QStringList onDevice = rulerIds();
  ASSERT_EQ(onDevice.size(), 2);

  QVSettingsVC* screen = open();
  QTest::mouseClick(screen->switchNamed("swtIsServer"), Qt::LeftButton);
  EXPECT_FALSE(screen->switchNamed("swtIsiPhoneOriPad")->isChecked());
  EXPECT_EQ(settings()->loadDataFrom(), LOAD_DATA_FROM_SERVER);
  EXPECT_EQ(rulerIds(), onDevice) << "nothing changes before leaving";
  leave(screen);
  EXPECT_EQ(rulerIds(), onServer);
  // If the reloaded page counted as changed, the next save would write the server's single ruler
  // over the device copy, and the second ruler could not come back below.
  EXPECT_FALSE(vc->state()->isPdfDataUpdated()) << "the reloaded page counts as unchanged";
  EXPECT_EQ(stored().value("LoadDataFrom").toLongLong(), 2);

  // The device's edit was written before the reload: back to the device copy.
  screen = open();
  QTest::mouseClick(screen->switchNamed("swtIsiPhoneOriPad"), Qt::LeftButton);
  EXPECT_FALSE(screen->switchNamed("swtIsServer")->isChecked());
  leave(screen);
  EXPECT_EQ(rulerIds(), onDevice);
}

TEST_F(SettingsScreen, LanguageSwitchRetextsTheScreenAtOnce) {
  QVSettingsVC* screen = open();
  EXPECT_EQ(screen->title(), "Settings for anna");
  // On the tablet the list opens in a popover that belongs to the settings screen, so the settings
  // stay on top of the stack and are not left.
  QTest::mouseClick(screen->btnSelect(), Qt::LeftButton);
  ui::Popover* pop = screen->popControllerLanguages();
  ASSERT_TRUE(pop && pop->isPopoverVisible());
  auto* list = pop->findChild<QVLanguageVC*>();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->tvwLanguages()->count(), 2);
  EXPECT_EQ(list->tvwLanguages()->currentRow(), 0) << "the current language is selected";
  EXPECT_EQ(list->tvwLanguages()->item(1)->text(), "    Svenska");
  EXPECT_FALSE(list->tvwLanguages()->item(1)->icon().isNull()) << "with its flag";
  // Lets the pending layout take place first; until then the rows' rectangles do not tell what is
  // visible.
  QCoreApplication::processEvents();
  QListWidget* rows = list->tvwLanguages();
  EXPECT_TRUE(rows->viewport()->rect().contains(rows->visualItemRect(rows->item(1)))) << "every row shows";
  forgetFiles();
  // Picking a row closes the popover and retexts the open settings screen directly. This does not
  // wait for leaving, as changes to the page do; the file still waits.
  list->tableViewDidSelectRow(1);
  EXPECT_FALSE(pop->isPopoverVisible());
  EXPECT_EQ(settings()->language(), "01002");
  EXPECT_EQ(screen->title(), "Inställningar för anna");
  EXPECT_EQ(screen->findChild<QLabel*>("lblShowLockSymbol")->text(), "Visa låssymbol");
  EXPECT_EQ(screen->lblLanguageValue()->text(), "Svenska");
  EXPECT_EQ(screen->lblDropboxStatus()->text(), "Inte kopplad till Dropbox");
  EXPECT_EQ(screen->leftBarItems().value(0)->text(), "Spara");
  leave(screen);
  EXPECT_EQ(stored().value("Language").toString(), "01002");
}

TEST_F(SettingsScreen, LinkAndUnlinkFollowTheAccount) {
  testsupport::TempDir cloudDir;
  testsupport::LocalCloud cloud(cloudDir.path());
  ASSERT_TRUE(cloud.isRunning());
  cloud::OAuthLink& link = app->cloudLink();
  link.setAppKey(cloud.appKey());
  // A secret stored earlier under this app key could let the account start as linked, while the
  // test needs it unlinked.
  secrets::remove(cloud::OAuthLink::secretService(), cloud.appKey());
  // The desktop's browser: the authorize page, then the redirect handed to
  // the running application as a second start would.
  int browserOpened = 0;
  testsupport::useTestBrowser(*app, cloud, &browserOpened);
  QVSettingsVC* screen = open();
  EXPECT_EQ(screen->lblDropboxStatus()->text(), "Not linked to Dropbox");
  EXPECT_EQ(screen->btnDropboxLinkUnlink()->text(), "Link");
  QSignalSpy starting(screen, &QVSettingsVC::dropboxLinkStarting);
  QTest::mouseClick(screen->btnDropboxLinkUnlink(), Qt::LeftButton);
  EXPECT_EQ(browserOpened, 1);
  EXPECT_EQ(starting.count(), 1);
  // The link completes later, through the browser's redirect, so it is waited for. The label is
  // waited for separately, because it may follow the link with a delay.
  ASSERT_TRUE(testsupport::waitFor([&] { return link.isLinked(); }));
  ASSERT_TRUE(
      testsupport::waitFor([&] { return screen->lblDropboxStatus()->text() == "Linked to Dropbox"; }));
  EXPECT_EQ(screen->btnDropboxLinkUnlink()->text(), "Unlink");

  // The same button now asks before it unlinks. Answering no must leave the link as it was, and
  // the next click asks again.
  QTest::mouseClick(screen->btnDropboxLinkUnlink(), Qt::LeftButton);
  testsupport::answerAlert(1);  // No
  EXPECT_TRUE(link.isLinked());
  QTest::mouseClick(screen->btnDropboxLinkUnlink(), Qt::LeftButton);
  ASSERT_EQ(ui::Alert::topAlert()->message(), "Do you want to unlink your Dropbox account?");
  testsupport::answerAlert(0);  // Yes
  EXPECT_FALSE(link.isLinked());
  ASSERT_TRUE(ui::Alert::topAlert());
  EXPECT_EQ(ui::Alert::topAlert()->message(), "Your Dropbox account has been unlinked.");
  EXPECT_EQ(screen->lblDropboxStatus()->text(), "Not linked to Dropbox");
  // Unlinking takes effect locally at once, as the checks above show. The request to the service
  // is sent without holding up the screen, so its arrival has to be waited for.
  EXPECT_TRUE(testsupport::waitFor([&] { return cloud.count("revoke") == 1; }));
}

TEST_F(SettingsScreen, DeleteTemporaryFilesEmptiesOnlyAFolderBelowTheUser) {
  QVHelper* h = QVHelper::instance();
  const QString temp = h->pathTemporaryFiles();
  ASSERT_TRUE(files::writeAtomic(temp + "/scan.pdf", "x"));
  ASSERT_TRUE(files::makePath(temp + "/sub"));
  // Makes the folder about to be emptied the current one, with one of its files selected. Both
  // have to be reset afterwards, or the helper would point at a file that is gone.
  h->currentfolderInfo()->setPath(temp);
  h->currentfolderInfo()->setSelectedPdfOnList("scan.pdf");
  QVSettingsVC* screen = open();
  QTest::mouseClick(screen->findChild<QPushButton*>("btnDelete"), Qt::LeftButton);
  testsupport::answerAlert(1);  // No
  EXPECT_TRUE(files::exists(temp + "/scan.pdf"));
  QTest::mouseClick(screen->findChild<QPushButton*>("btnDelete"), Qt::LeftButton);
  testsupport::answerAlert(0);  // Yes
  // The folder itself stays; its contents go, the subfolder included.
  EXPECT_TRUE(files::isDir(temp));
  EXPECT_TRUE(files::list(temp).isEmpty());
  EXPECT_EQ(h->currentfolderInfo()->path(), h->pathPdfs());
  EXPECT_EQ(h->currentfolderInfo()->selectedPdfOnList(), "");

  // A Temporary Files folder that leads out of the user's folder is left alone.
  testsupport::TempDir outside;
  ASSERT_TRUE(files::writeAtomic(outside.file("keep.txt"), "x"));
  // The folder is empty by now and has to be removed first, as a link cannot be made over an
  // existing name. The link then takes the folder's place and leads to outside, whose file must
  // survive.
  ASSERT_TRUE(files::remove(temp));
  ASSERT_TRUE(QFile::link(outside.path(), temp));
  EXPECT_FALSE(screen->deleteTemporaryFilesFolder());
  EXPECT_TRUE(files::exists(outside.file("keep.txt")));
}

TEST_F(PhoneSettingsScreen, LanguageListIsPushedAndItsChoiceRetextsTheSettings) {
  QVSettingsVC* screen = open();
  ASSERT_TRUE(screen);
  EXPECT_GE(screen->viwSettings()->minimumHeight(), 650) << "the panel scrolls on the phone";
  forgetFiles();
  QTest::mouseClick(screen->btnSelect(), Qt::LeftButton);
  // The list is the top screen here. The settings screen remains below it on the stack, so its
  // pointer is good until leave().
  auto* list = qobject_cast<QVLanguageVC*>(stack->topScreen());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->leftBarItems().value(0)->text(), "Back");
  // Pushing the list over the settings left them, with nothing changed yet.
  EXPECT_FALSE(files::exists(QVHelper::instance()->pathFileSettingsPlist()));
  list->tableViewDidSelectRow(1);
  // Choosing a language takes the list off the stack. Its deferred deletion is carried out now, so
  // the checks that follow see the settings alone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(stack->topScreen(), screen);
  EXPECT_EQ(screen->title(), "Inställningar för anna");
  leave(screen);
  EXPECT_EQ(stored().value("Language").toString(), "01002");
}

// The ledger is written while the settings screen is already open, and the second click sees it:
// the button looks the waiting photos up when it is pressed, not when the screen is built.
TEST_F(SettingsScreen, PendingPhotosAndTermsButtons) {
  QVSettingsVC* screen = open();
  ASSERT_TRUE(screen);
  QTest::mouseClick(screen->findChild<QPushButton*>("btnUpload"), Qt::LeftButton);
  ASSERT_TRUE(ui::Alert::topAlert());
  EXPECT_EQ(ui::Alert::topAlert()->message(), "There are no photos to upload.");
  testsupport::dismissAlerts();
  // Two photos of another drawing are waiting: the question counts them.
  ASSERT_TRUE(plist::writeXmlFile(
      QVPhotoLedger::getAllPdfsNonUploadedPhotosInfoPlistWithFullPath(),
      QVariantMap{
          {"Office/Floor 2",
           QVariantMap{{"General Info", QVariantMap{{"PdfPartialPath", "Office/Floor 2"}}},
                       {"Pages", QVariantMap{{"1", QVariantMap{{"Photos to upload",
                                                                QVariantList{"a.jpg", "b.jpg"}}}}}}}}}));
  // The ledger goes from drawing to page to a list of photos. Page 1 lists a.jpg and b.jpg, which
  // gives the 2 in the question, although this drawing is not the open one.
  QTest::mouseClick(screen->findChild<QPushButton*>("btnUpload"), Qt::LeftButton);
  ASSERT_TRUE(ui::Alert::topAlert());
  EXPECT_EQ(ui::Alert::topAlert()->message(),
            "2 photos have not been uploaded yet. Do you want to upload them now?");
  testsupport::answerAlert(1);

  QTest::mouseClick(screen->findChild<QPushButton*>("btnTermsAndConditions"), Qt::LeftButton);
  ui::Screen* terms = stack->topScreen();
  ASSERT_NE(terms, screen) << "the terms page is pushed over the settings";
  // Goes back by the helper's general way, not by leave(), because the settings screen and not the
  // drawing must be on top afterwards.
  QVHelper::navigateToPreviousView(stack);
  EXPECT_EQ(stack->topScreen(), screen);
}
