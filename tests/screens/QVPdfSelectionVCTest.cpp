// The drawing file browser offscreen: rows, bar items, back button, content
// size, selecting and opening, its questions, and the upload before opening
// against the local company server.
#include <QDir>
#include <QListWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include "context/QVFolderInfo.h"
#include "context/QVLocalizationSystem.h"
#include "context/QVLoginCredentialsInfo.h"
#include "workspace/QVPdfContainerState.h"
#include "exchange/QVDataTransfer.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/Plist.h"
#include "platform/ui/NavigationStack.h"
#include "screens/QVPdfSelectionImages.h"
#include "screens/QVPdfSelectionVC.h"
#include "screens/QVApp.h"
#include "support/Input.h"
#include "support/LocalServer.h"
#include "support/QtPrint.h"
#include "support/Wait.h"
#include "ShellFixture.h"

namespace {

using shelltest::ShellFixture;

// Opens the file browser on a small tree of drawings and gives it links that only count calls or
// return fixed values, so that a test can see what the browser asks of its owner without a drawing
// screen behind it. Tests may change links before open, which copies them into the browser; later
// changes do not reach it.
class QVPdfSelectionVCTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    logIn();
    QVPdfContainerState::setInstance(std::make_shared<QVPdfContainerState>());
    // With the current drawing marked as uploaded, picking another opens it at once; tests of the
    // question set this to false first.
    QVPdfContainerState::instance()->setIsCurrentDrawingPlistUploaded(true);
    auto& l = links;
    l.btnOpenFileClose_Click = [this] { ++closes; };
    l.closeAllPopoverControllers = [this] { ++closeAll; };
    l.drawingViewHeight = [] { return 960.0; };
    pdfs = h()->pathPdfs();
    files::makePath(pdfs + "/Office/Level 2");
    files::writeAtomic(pdfs + "/Office/Plan.pdf", "%PDF-1.4");
    files::writeAtomic(pdfs + "/Office/Roof.pdf", "%PDF-1.4");
    files::writeAtomic(pdfs + "/Office/notes.txt", "x");
    files::makePath(pdfs + "/Office/Plan");  // a folder named like the drawing
  }
  void TearDown() override {
    // Still null when a test stops before open, which delete accepts. The browser goes with its
    // stack before the base fixture takes down what it uses.
    delete stack;
    ShellFixture::TearDown();
  }
  QVHelper* h() { return QVHelper::instance(); }
  QVFolderInfo* f() { return h()->currentfolderInfo(); }
  // What the browsers this test opens are linked to.
  QVPdfSelectionVC::Links links;

  // Shows the browser without a window: the folder is set first, since the browser lists the
  // current folder, the links go in before the view loads, and the appearance calls a window would
  // make are made by hand. Call it once per test, because TearDown deletes only the last stack.
  QVPdfSelectionVC* open(const QString& folder) {
    f()->setPath(folder);
    browser = QVPdfSelectionVC::newInstance();
    browser->links() = links;
    stack = new ui::NavigationStack(browser);
    stack->resize(500, 600);
    stack->loadViewIfNeeded();
    browser->loadViewIfNeeded();
    stack->dispatchWillAppear(false);
    stack->dispatchDidAppear(false);
    return browser;
  }
  QStringList rows() {
    QStringList out;
    for (int i = 0; i < browser->tvwPdfs()->count(); ++i) out << browser->tvwPdfs()->item(i)->text();
    return out;
  }
  // Looks up by name and type, as Office holds both a folder and a drawing called Plan. The result
  // is an index into the folder's contents, which has the same order as the table's rows, and -1
  // when nothing matches.
  int rowOf(const QString& name, int type) {
    for (size_t i = 0; i < f()->contents().size(); ++i)
      if (f()->contents()[i]->name() == name && f()->contents()[i]->type() == type) return int(i);
    return -1;
  }

  QString pdfs;
  QVPdfSelectionVC* browser = nullptr;
  ui::NavigationStack* stack = nullptr;
  int closes = 0;
  int closeAll = 0;
};

TEST_F(QVPdfSelectionVCTest, RowsBarItemsAndTitle) {
  open(pdfs + "/Office");
  // Sorted so that the check does not depend on the listing order. Plan appears twice, once for
  // the folder and once for the drawing without its extension, and notes.txt not at all.
  QStringList sorted = rows();
  sorted.sort();
  EXPECT_EQ(sorted, (QStringList{"Level 2", "Plan", "Plan", "Roof"}));
  // Folders carry the disclosure button, drawings none.
  int disclosures = 0;
  for (int i = 0; i < browser->tvwPdfs()->count(); ++i) {
    QWidget* cell = browser->tvwPdfs()->itemWidget(browser->tvwPdfs()->item(i));
    const bool folderRow = f()->contents()[size_t(i)]->type() == CONTENT_TYPE_FOLDER;
    EXPECT_EQ(cell != nullptr, folderRow) << i;
    EXPECT_EQ(browser->tvwPdfs()->item(i)->data(Qt::UserRole).toString(), QString("CellIdentifier%1").arg(i));
    disclosures += cell ? 1 : 0;
  }
  EXPECT_EQ(disclosures, 2);
  ASSERT_EQ(browser->leftBarItems().size(), 3);
  ASSERT_EQ(browser->rightBarItems().size(), 2);
  EXPECT_EQ(browser->leftBarItems()[0]->text(), tr5("10013"));
  EXPECT_EQ(browser->leftBarItems()[1]->text(), tr5("01200"));
  EXPECT_EQ(browser->leftBarItems()[2]->text(), tr5("01201"));
  // The rightmost is close.
  EXPECT_EQ(browser->rightBarItems().back()->text(), tr5("10002"));
  EXPECT_EQ(browser->rightBarItems().front()->text(), tr5("10014"));
  EXPECT_EQ(browser->title(), tr5("00401"));

  // Images drawn for every bar item, none for an unknown name.
  for (const char* n : {"barButtonBack.png", "barButtonScan.png", "barButtonPhoto.png", "barButtonClose.png",
                        "barButtonSync.png"})
    EXPECT_EQ(pdfSelectionImages::barButtonImage(n).size(), QSize(24, 23)) << n;
  EXPECT_TRUE(pdfSelectionImages::barButtonImage("nothing.png").isNull());
  EXPECT_EQ(pdfSelectionImages::folderIcon().size(), QSize(30, 30));
}

TEST_F(QVPdfSelectionVCTest, BackButtonTableAndBackSelectsTheFolderLeft) {
  struct Case {
    QString path;
    bool enabled;
  };
  // A drawings folder of another user beside the current one; it has the right name but lies
  // outside the current user's tree, so back stays disabled there.
  const QString other = QFileInfo(h()->pathCurrentUser()).path() + "/u2/Pdfs";
  files::makePath(other);
  // Back is enabled only below the drawings folder itself. Paths are compared in cleaned form: a
  // trailing slash or Office/.. still means the top, where there is nothing to go back to.
  const std::vector<Case> cases = {
      {pdfs, false},
      {pdfs + "/", false},
      {pdfs + "/Office/..", false},
      {pdfs + "/Office", true},
      {pdfs + "/Office/Level 2", true},
      {other, false},
      {h()->pathCurrentUser(), false},
  };
  open(pdfs);
  for (const auto& c : cases) {
    browser->loadFolderInfo(c.path);
    EXPECT_EQ(browser->backButton()->isEnabled(), c.enabled) << c.path.toStdString();
  }

  browser->loadFolderInfo(pdfs + "/Office/Level 2");
  browser->btnPdfSelectionBack_Click();
  EXPECT_EQ(QDir::cleanPath(f()->path()), pdfs + "/Office");
  // A fatal check, because the next line turns the row into a size_t, and -1 would become a huge
  // index.
  ASSERT_GE(browser->selectedRow(), 0);
  EXPECT_EQ(f()->contents()[size_t(browser->selectedRow())]->name(), "Level 2");
  EXPECT_EQ(f()->selectedPdfOnList(), "");

  // Back from the folder named like the drawing selects the folder row.
  browser->loadFolderInfo(pdfs + "/Office/Plan");
  browser->btnPdfSelectionBack_Click();
  EXPECT_EQ(browser->selectedRow(), rowOf("Plan", CONTENT_TYPE_FOLDER));

  // Never above the drawings folder.
  browser->loadFolderInfo(pdfs);
  browser->btnPdfSelectionBack_Click();
  EXPECT_EQ(QDir::cleanPath(f()->path()), pdfs);
  // From a folder outside the drawings tree, back does not go to that folder's parent but to the
  // drawings folder.
  browser->loadFolderInfo(h()->pathCurrentUser());
  browser->btnPdfSelectionBack_Click();
  EXPECT_EQ(QDir::cleanPath(f()->path()), pdfs);
}

TEST_F(QVPdfSelectionVCTest, ContentSizeTable) {
  files::makePath(pdfs + "/Many");
  for (int i = 0; i < 25; ++i) files::writeAtomic(pdfs + QString("/Many/%1.pdf").arg(i), "%PDF");
  files::makePath(pdfs + "/Three");
  for (int i = 0; i < 3; ++i) files::writeAtomic(pdfs + QString("/Three/%1.pdf").arg(i), "%PDF");
  files::makePath(pdfs + "/Empty");
  files::makePath(pdfs + "/Nineteen");
  for (int i = 0; i < 19; ++i) files::writeAtomic(pdfs + QString("/Nineteen/%1.pdf").arg(i), "%PDF");
  struct Case {
    QString folder;
    double height;
  };
  open(pdfs);
  // Each row is 44.1 high: 3 rows give 132.3 and 19 give 837.9, while an empty folder still gets
  // one row's height. Twenty-five rows would need 1102.5 and get 960 instead, the value the
  // drawingViewHeight link returns. The width is 500 throughout.
  for (const Case& c : {Case{"Many", 960.0}, Case{"Three", 132.3}, Case{"Empty", 44.1}, Case{"Nineteen", 19 * 44.1}}) {
    browser->loadFolderInfo(pdfs + "/" + c.folder);
    EXPECT_DOUBLE_EQ(browser->preferredContentSize().width(), 500.0) << c.folder.toStdString();
    EXPECT_NEAR(browser->preferredContentSize().height(), c.height, 1e-9) << c.folder.toStdString();
  }
}

TEST_F(QVPdfSelectionVCTest, SelectedDrawingIsMarkedByTypeAndOnlyClosesWhenTappedAgain) {
  f()->updateCurrentPdfPathFile(pdfs + "/Office/Plan.pdf");
  f()->setSelectedPdfOnList("Plan");
  open(pdfs + "/Office");
  const int pdfRow = rowOf("Plan", CONTENT_TYPE_PDF);
  // Two rows read Plan; the open drawing marks the one of type PDF.
  EXPECT_EQ(browser->selectedRow(), pdfRow);

  browser->tableViewDidSelectRow(pdfRow);
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(calls.openFile.isEmpty());

  // Another drawing, the open one uploaded: opens at once and closes.
  browser->tableViewDidSelectRow(rowOf("Roof", CONTENT_TYPE_PDF));
  ASSERT_EQ(calls.openFile.size(), 1);
  // The call as recorded by the fixture: the path, then the three further arguments of openFile
  // joined with bars.
  EXPECT_EQ(calls.openFile[0], pdfs + "/Office/Roof.pdf|1|1|1");
  EXPECT_EQ(closes, 2);
  EXPECT_EQ(f()->selectedPdfOnList(), "Roof");

  // The folder named "Plan" opens the folder, not the drawing.
  browser->accessoryButtonTapped(rowOf("Plan", CONTENT_TYPE_FOLDER));
  EXPECT_EQ(f()->path(), pdfs + "/Office/Plan");
  EXPECT_EQ(f()->selectedPdfOnList(), "");
  EXPECT_EQ(calls.openFile.size(), 1);
}

TEST_F(QVPdfSelectionVCTest, NotUploadedAsksFirstAndNoOpensAtOnce) {
  f()->updateCurrentPdfPathFile(pdfs + "/Office/Plan.pdf");
  f()->setSelectedPdfOnList("Plan");
  QVPdfContainerState::instance()->setIsCurrentDrawingPlistUploaded(false);
  open(pdfs + "/Office");
  browser->tableViewDidSelectRow(rowOf("Roof", CONTENT_TYPE_PDF));
  ASSERT_EQ(ui::Alert::openAlerts().size(), 1);
  ui::Alert* a = ui::Alert::topAlert();
  // The question replaces the opening: until a button is clicked nothing is opened. Button 1 is No
  // and opens the choice without an upload; button 0, in the upload tests below, uploads first.
  EXPECT_EQ(a->tag(), ALERT_TAG_UPLOAD_BEFORE_OPEN);
  EXPECT_EQ(a->message(), tr5("01204"));
  EXPECT_TRUE(calls.openFile.isEmpty());
  a->clickButton(1);
  ASSERT_EQ(calls.openFile.size(), 1);
  EXPECT_EQ(calls.openFile[0], pdfs + "/Office/Roof.pdf|1|1|1");
  EXPECT_EQ(closes, 1);
}

TEST_F(QVPdfSelectionVCTest, CloudFolderWithoutLinkAsksAndSyncOffersTheSources) {
  files::makePath(pdfs + "/Dropbox Files");
  int linked = 0;
  bool downloadAll = false;
  // Set before open, which copies the links into the browser. linked must stay 0 when the question
  // is declined and reach 1 only after button 0.
  links.linkDropbox = [&] { ++linked; };
  links.setIsDownloadAllDropboxFiles = [&](bool v) { downloadAll = v; };
  f()->setSelectedPdfOnList("Plan");
  open(pdfs);
  browser->tableViewDidSelectRow(rowOf("Dropbox Files", CONTENT_TYPE_FOLDER));
  ASSERT_EQ(ui::Alert::openAlerts().size(), 1);
  EXPECT_EQ(ui::Alert::topAlert()->tag(), ALERT_TAG_LINK_DROPBOX);
  ui::Alert::topAlert()->clickButton(1);
  EXPECT_EQ(QDir::cleanPath(f()->path()), pdfs);
  EXPECT_EQ(f()->selectedPdfOnList(), "");
  EXPECT_EQ(linked, 0);

  browser->btnSyncPdfs_Click();
  ui::Alert* sync = ui::Alert::topAlert();
  ASSERT_NE(sync, nullptr);
  EXPECT_EQ(sync->tag(), ALERT_TAG_SYNC_SOURCE);
  EXPECT_EQ(sync->title(), h()->applicationTitleFull());
  EXPECT_EQ(sync->buttonTitleAtIndex(0), tr5("10006"));
  EXPECT_EQ(sync->buttonTitleAtIndex(1), "Pelko Zezare Files");
  EXPECT_EQ(sync->buttonTitleAtIndex(2), "Dropbox Files");
  // Button 2 leads to the same link question as tapping the folder, and the sync alert has to be
  // gone by the time that question is up: the open count stays 1.
  sync->clickButton(2);
  ASSERT_EQ(ui::Alert::openAlerts().size(), 1);
  EXPECT_EQ(ui::Alert::topAlert()->tag(), ALERT_TAG_LINK_DROPBOX);
  // Accepting does three things: it starts the linking, notes that all files are to be downloaded,
  // and closes the popovers through closeAllPopoverControllers.
  ui::Alert::topAlert()->clickButton(0);
  EXPECT_EQ(linked, 1);
  EXPECT_TRUE(downloadAll);
  EXPECT_EQ(closeAll, 1);
}

TEST_F(QVPdfSelectionVCTest, PhoneInPortraitShowsImagesAndTextsAfterTurning) {
  h()->setIsIPhone(true);
  device::setOrientation(1);
  open(pdfs + "/Office");
  EXPECT_EQ(browser->title(), "");
  // In portrait on the phone the bar items carry images and no text, and the title is empty;
  // turned to orientation 3 they show texts again.
  for (QAbstractButton* b : browser->leftBarItems() + browser->rightBarItems()) {
    EXPECT_TRUE(b->text().isEmpty()) << b->objectName().toStdString();
    EXPECT_FALSE(b->icon().isNull());
  }
  device::setOrientation(3);
  // Called by hand, with the orientation left behind as its argument; the new one is read from the
  // device and so is set first.
  browser->didRotateFromInterfaceOrientation(1);
  EXPECT_EQ(browser->leftBarItems()[0]->text(), tr5("10013"));
  EXPECT_TRUE(browser->backButton()->isEnabled());
  device::setOrientation(1);
  h()->setIsIPhone(false);
}

class QVPdfSelectionVCUploadTest : public QVPdfSelectionVCTest {
 protected:
  void SetUp() override {
    QVPdfSelectionVCTest::SetUp();
    QDir().mkpath(serverDir.path() + "/c1");
    // One account per line, fields split by tabs: user name, password, user id, the account's
    // folder on the server and the company name. The fourth field, c1, has to match the directory
    // made just above.
    server = std::make_unique<testsupport::LocalServer>(serverDir.path(),
                                                        QStringList{"demo\tdemo1234\tu1\tc1\tPelko Zezare"});
    ASSERT_TRUE(server->isRunning());
    qputenv("PELKO_SERVER_URL", server->scriptsUrl().toUtf8());
    // Puts the fixture in the state that leads to the question: Plan is open and not yet uploaded.
    f()->updateCurrentPdfPathFile(pdfs + "/Office/Plan.pdf");
    f()->setSelectedPdfOnList("Plan");
    QVPdfContainerState::instance()->setIsCurrentDrawingPlistUploaded(false);
    // The open drawing's local copy, as the save timer left it (below its
    // folder's path, as the drawing lies in Office).
    files::makePath(h()->pathPdfDataPlists() + "/Office");
    // An empty dictionary under 3.1 is enough to be uploaded; the tests look at where the file
    // arrives, not at what is in it.
    files::writeAtomic(h()->pathPdfDataPlists() + "/Office/Plan_Local.plist",
                       "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>3.1</key><dict/></dict></plist>");
  }
  void TearDown() override {
    qunsetenv("PELKO_SERVER_URL");
    server.reset();
    QVPdfSelectionVCTest::TearDown();
  }
  testsupport::TempDir serverDir;
  std::unique_ptr<testsupport::LocalServer> server;
};

TEST_F(QVPdfSelectionVCUploadTest, YesOpensTheChoiceAfterTheUpload) {
  open(pdfs + "/Office");
  browser->tableViewDidSelectRow(rowOf("Roof", CONTENT_TYPE_PDF));
  ASSERT_NE(ui::Alert::topAlert(), nullptr);
  ui::Alert::topAlert()->clickButton(0);
  EXPECT_EQ(closes, 1);
  // The browser closes straight away, while the opening waits for the upload, which needs the
  // event loop to run.
  EXPECT_TRUE(calls.openFile.isEmpty());
  ASSERT_TRUE(testsupport::waitFor([&] { return !calls.openFile.isEmpty(); }, 10000));
  EXPECT_EQ(calls.openFile[0], pdfs + "/Office/Roof.pdf|1|1|1");
  // What arrives belongs to Plan, the drawing that was open, although Roof is the one being
  // opened.
  EXPECT_TRUE(files::exists(serverDir.path() + "/c1/uploads/Office/Plan/Plan.plist"));
  EXPECT_FALSE(QVDataTransfer::instance()->isUploadPlistWhileOpenFile());
}

TEST_F(QVPdfSelectionVCUploadTest, SyncWithTheServerListsTheDrawingsFolderAgain) {
  h()->loginCredentialsInfo()->setUserName("demo");
  h()->loginCredentialsInfo()->setPassword("demo1234");
  open(pdfs + "/Office");
  browser->btnSyncPdfs_Click();
  ui::Alert::topAlert()->clickButton(1);
  EXPECT_TRUE(QVDataTransfer::instance()->isDataTransferWhileSync());
  // Starting from Office makes this wait meaningful: the folder becomes the top one only when the
  // sync has listed it again.
  ASSERT_TRUE(testsupport::waitFor([&] { return QDir::cleanPath(f()->path()) == pdfs; }, 10000));
  EXPECT_EQ(server->count("HTTPGET_CatalogStructure.php"), 1);
  EXPECT_FALSE(QVDataTransfer::instance()->isProgressShown());
  EXPECT_FALSE(browser->backButton()->isEnabled());
}

TEST_F(QVPdfSelectionVCUploadTest, AFailedUploadStaysAndForgetsTheOpening) {
  // The upload is answered with status 500, so the wait below is for the connection alert instead
  // of the opening.
  server->fault("HTTPPOST_ReceiveFile.php", "status", 500);
  open(pdfs + "/Office");
  browser->tableViewDidSelectRow(rowOf("Roof", CONTENT_TYPE_PDF));
  ui::Alert::topAlert()->clickButton(0);
  ASSERT_TRUE(testsupport::waitFor([] { return QVDataTransfer::instance()->connectionAlertsShown() > 0; }, 10000));
  testsupport::settle();
  EXPECT_TRUE(calls.openFile.isEmpty());
  EXPECT_FALSE(QVDataTransfer::instance()->isUploadPlistWhileOpenFile());
  // Still not uploaded, so the next choice of a drawing asks the question again.
  EXPECT_FALSE(QVPdfContainerState::instance()->isCurrentDrawingPlistUploaded());
}

}  // namespace

// The whole road as a user takes it: log in, open a drawing from the file
// browser, draw a ruler, press Save, and find the data at the server.
#include "context/QVLoginCredentialsInfo.h"
#include "platform/Config.h"
#include "platform/Gesture.h"
#include "platform/GestureHost.h"
#include "platform/ui/Window.h"
#include "screens/QVAppDelegate.h"
#include "support/PdfFixtures.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVPdfContainerVC.h"
#include "workspace/QVPdfObjectsView.h"

namespace {

// Runs the real application against the local server, with nothing replaced by counters: its own
// storage root, an account whose folder on the server is 42, and a drawing in it. Storage root,
// server address and device profile are set before QVApp is built, so it starts with them in
// place.
class DrawingFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir().mkpath(tmp.path() + "/data/42/Office");
    ASSERT_TRUE(testsupport::writeDrawnPdf(tmp.path() + "/data/42/Office/Floor 1.pdf", {QSizeF(842, 595)}));
    server = std::make_unique<testsupport::LocalServer>(tmp.path() + "/data",
                                                        QStringList{"demo\tdemo1234\t1001\t42\tPelko Zezare"});
    ASSERT_TRUE(server->isRunning());
    qputenv("PELKO_SERVER_URL", server->scriptsUrl().toUtf8());
    config::setFilePath(tmp.path() + "/none.ini");
    device::setCurrent(*device::profileNamed("tablet"));
    device::setOrientation(1);
    QVHelper::setStorageRoot(tmp.path() + "/store");
    ui::Window* w = ui::Window::instance();
    w->applyDeviceProfile();
    w->show();
    app = std::make_unique<QVApp>();
    QVHelper::instance()->initWithOtherInfo();
  }
  void TearDown() override {
    testsupport::dismissAlerts();
    // Popovers are released while the application still exists. exists() is asked first because a
    // test that stops before its login has no drawing screen.
    if (QVPdfContainerVC::exists()) QVPdfContainerVC::instance()->releasePopoverControllers();
    app.reset();
    testsupport::settle();
    QVHelper::setStorageRoot(QString());
    qunsetenv("PELKO_SERVER_URL");
    config::setFilePath({});
  }
  // Takes the first entry with the name, whatever its type, from the folder shown at the time of
  // the call. Rows change with each folder entered, so ask again after every step.
  int rowNamed(const QString& name) {
    const auto& c = QVHelper::instance()->currentfolderInfo()->contents();
    for (size_t i = 0; i < c.size(); ++i)
      if (c[i]->name() == name) return int(i);
    return -1;
  }

  // Logs in as from the login screen and waits for the drawing screen that
  // follows, its downloads over.
  void logIn() {
    QVHelper* h = QVHelper::instance();
    h->loginCredentialsInfo()->setUserName("demo");
    h->loginCredentialsInfo()->setPassword("demo1234");
    QVDataTransfer::instance()->setIsRequestFromLoginView(true);
    QVDataTransfer::instance()->downloadLoginInfo();
    // Each part guards the next: the screen must exist before it is asked for its stack, and the
    // overlay counts only once the screen is there. A failure here leaves just this helper, which
    // is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(testsupport::waitFor(
        [] {
          return QVPdfContainerVC::exists() && QVPdfContainerVC::instance()->navigationStack() &&
                 !QVDataTransfer::instance()->isProgressShown();
        },
        20000));
    testsupport::settle();
  }

  testsupport::TempDir tmp;
  std::unique_ptr<testsupport::LocalServer> server;
  std::unique_ptr<QVApp> app;
};

TEST_F(DrawingFlow, LogInOpenADrawingDrawARulerSaveAndFindItAtTheServer) {
  QVHelper* h = QVHelper::instance();
  ASSERT_NO_FATAL_FAILURE(logIn());
  QVPdfContainerVC* vc = QVPdfContainerVC::instance();
  EXPECT_EQ(ui::Window::instance()->rootScreen(), vc->navigationStack());

  // Open, then down to the drawing.
  vc->btnOpenFile_click();
  QVPdfSelectionVC* browser = QVPdfSelectionVC::existingInstance();
  ASSERT_NE(browser, nullptr);
  ASSERT_NE(vc->popControllerPdfs(), nullptr);
  EXPECT_TRUE(vc->popControllerPdfs()->isPopoverVisible());
  browser->tableViewDidSelectRow(rowNamed("Pelko Zezare Files"));
  browser->tableViewDidSelectRow(rowNamed("Office"));
  browser->tableViewDidSelectRow(rowNamed("Floor 1"));
  EXPECT_FALSE(vc->popControllerPdfs()->isPopoverVisible());
  ASSERT_TRUE(testsupport::waitFor([&] { return server->count("HTTPGET_AvailablePhotos.php") >= 1; }));
  testsupport::settle();
  EXPECT_TRUE(h->currentfolderInfo()->currentPdfPathFile().endsWith("/Office/Floor 1.pdf"));
  EXPECT_EQ(server->count("HTTPPOST_DownloadSavedData.php"), 2);  // the start drawing, then this one

  // A ruler along the page.
  vc->commands().drawRuler();
  QVPdfObjectsView* canvas = vc->objectsView();
  ASSERT_NE(canvas, nullptr);
  // The gesture host takes scene positions, so points given in the canvas's own coordinates are
  // mapped first; the ruler lands in the same place on the page whatever the zoom or scroll.
  const QTransform toScene = canvas->layer()->sceneTransform();
  qint64 t = 1000;
  // Each call moves the time on by 10 within its argument: press at 1010, moves at 1020 and 1030,
  // release at 1040. The result is one level stroke of 200 from x 100 to x 300.
  canvas->gestureHost()->press(toScene.map(QPointF(100, 100)), t += 10);
  canvas->gestureHost()->move(toScene.map(QPointF(200, 100)), t += 10);
  canvas->gestureHost()->move(toScene.map(QPointF(300, 100)), t += 10);
  canvas->gestureHost()->release(toScene.map(QPointF(300, 100)), t += 10);
  EXPECT_TRUE(vc->state()->isPdfDataUpdated());

  // Save.
  QAbstractButton* save = nullptr;
  for (QAbstractButton* b : vc->leftBarItems())
    if (b->objectName() == "btnSave") save = b;
  ASSERT_NE(save, nullptr);
  save->click();
  const QString arrived = tmp.path() + "/data/42/uploads/Pelko Zezare Files/Office/Floor 1/Floor 1.plist";
  ASSERT_TRUE(testsupport::waitFor([&] { return files::exists(arrived); }, 15000));
  // The server's answer comes after the file.
  ASSERT_TRUE(testsupport::waitFor([&] {
    // Also ends on a connection alert, so a failed answer shows at once in the checks below
    // instead of running into the time limit.
    return vc->state()->isCurrentDrawingPlistUploaded() || QVDataTransfer::instance()->connectionAlertsShown() > 0;
  }));
  const auto root = plist::readDictFile(arrived);
  ASSERT_TRUE(root);
  const QVariantMap page = root->value("3.1").toMap().value("Pages").toMap().value("1").toMap();
  ASSERT_EQ(page.value("Shapes").toList().size(), 1);
  EXPECT_TRUE(vc->state()->isCurrentDrawingPlistUploaded());
  EXPECT_EQ(QVDataTransfer::instance()->connectionAlertsShown(), 0);
}

// The browser's size as it is shown: the rule's width, 44.1 points for each
// entry (one for none), every row whole.
void expectTheRulesSize(QVPdfSelectionVC* browser, const char* where) {
  const int entries = int(QVHelper::instance()->currentfolderInfo()->contents().size());
  // The plain product does not hold at either end: an empty folder is one row high rather than
  // zero, and long lists get another height, so such folders are kept out of this check.
  ASSERT_GT(entries, 0) << where;
  ASSERT_LE(entries, 19) << where;
  // Widget sizes are whole numbers, so the height is rounded: 3 entries give 132.3 and so 132, 19
  // give 837.9 and so 838.
  EXPECT_EQ(browser->size(), QSize(500, qRound(44.1 * entries))) << where;
  QListWidget* table = browser->tvwPdfs();
  ASSERT_EQ(table->count(), entries) << where;
  const QRect last = table->visualItemRect(table->item(entries - 1));
  EXPECT_LE(last.bottom(), table->viewport()->height()) << where << ": the last row is whole";
  EXPECT_GE(last.height(), 44) << where;
}

TEST_F(DrawingFlow, TheTabletBrowserHasTheRulesSizeFromItsFirstShowingAfterFoldersAndSync) {
  QVHelper* h = QVHelper::instance();
  files::makePath(tmp.path() + "/data/42/Office/Level 2");
  ASSERT_TRUE(testsupport::writeDrawnPdf(tmp.path() + "/data/42/Office/Floor 2.pdf", {QSizeF(842, 595)}));
  ASSERT_NO_FATAL_FAILURE(logIn());
  QVPdfContainerVC* vc = QVPdfContainerVC::instance();

  vc->btnOpenFile_click();
  QVPdfSelectionVC* browser = QVPdfSelectionVC::existingInstance();
  ASSERT_NE(browser, nullptr);
  ASSERT_TRUE(vc->popControllerPdfs() && vc->popControllerPdfs()->isPopoverVisible());
  // The layout is carried out by posted events, so it needs a turn of the loop before sizes are
  // read.
  QCoreApplication::processEvents();
  expectTheRulesSize(browser, "first showing");
  EXPECT_EQ(browser->title(), tr5("00401"));
  EXPECT_NE(browser->title(), tr5("00406")) << "the browser's title is its own";

  browser->tableViewDidSelectRow(rowNamed("Pelko Zezare Files"));
  QCoreApplication::processEvents();
  expectTheRulesSize(browser, "Pelko Zezare Files");
  browser->tableViewDidSelectRow(rowNamed("Office"));
  QCoreApplication::processEvents();
  expectTheRulesSize(browser, "Office");
  browser->btnPdfSelectionBack_Click();
  QCoreApplication::processEvents();
  expectTheRulesSize(browser, "back");

  // Sync with the server lists the drawings folder again, at its size.
  browser->btnSyncPdfs_Click();
  ui::Alert* sync = ui::Alert::topAlert();
  ASSERT_NE(sync, nullptr);
  sync->clickButton(1);
  // The browser stands one folder below the top when the sync starts, so the path condition is not
  // met beforehand; the overlay condition waits out the transfer.
  ASSERT_TRUE(testsupport::waitFor([&] {
    return !QVDataTransfer::instance()->isProgressShown() &&
           QDir::cleanPath(h->currentfolderInfo()->path()) == QDir::cleanPath(h->pathPdfs());
  }, 15000));
  testsupport::settle();
  EXPECT_TRUE(vc->popControllerPdfs()->isPopoverVisible());
  expectTheRulesSize(browser, "after sync");
  EXPECT_EQ(browser->title(), tr5("00401"));
}

TEST_F(DrawingFlow, OnThePhoneUploadFirstOpensTheChoiceOnceTheServerHasTheData) {
  device::setCurrent(*device::profileNamed("phone"));
  ui::Window::instance()->applyDeviceProfile();
  QVHelper* h = QVHelper::instance();
  // The helper has to learn of the new profile before the login, as the way the browser is shown
  // depends on it: on the phone it is pushed onto the stack instead of shown in a popover.
  h->setDeviceTypeAndIsValid();
  ASSERT_TRUE(h->isIPhone());
  ASSERT_NO_FATAL_FAILURE(logIn());
  QVPdfContainerVC* vc = QVPdfContainerVC::instance();
  const QString before = h->currentfolderInfo()->currentPdfPathFile();

  // Something drawn and saved here but not uploaded.
  vc->commands().drawRuler();
  QVPdfObjectsView* canvas = vc->objectsView();
  ASSERT_NE(canvas, nullptr);
  const QTransform toScene = canvas->layer()->sceneTransform();
  qint64 t = 1000;
  canvas->gestureHost()->press(toScene.map(QPointF(50, 50)), t += 10);
  canvas->gestureHost()->move(toScene.map(QPointF(100, 50)), t += 10);
  canvas->gestureHost()->move(toScene.map(QPointF(150, 50)), t += 10);
  canvas->gestureHost()->release(toScene.map(QPointF(150, 50)), t += 10);
  // Saves to the local copy only, so the drawing stays marked as not uploaded and the choice of
  // another brings up the question.
  vc->saveDataIfUpdated();
  ASSERT_FALSE(vc->state()->isCurrentDrawingPlistUploaded());
  const int uploadsBefore = server->count("HTTPPOST_ReceiveFile.php");

  vc->btnOpenFile_click();
  QPointer<QVPdfSelectionVC> browser = QVPdfSelectionVC::existingInstance();
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(vc->navigationStack()->topScreen(), browser.data());
  browser->tableViewDidSelectRow(rowNamed("Pelko Zezare Files"));
  browser->tableViewDidSelectRow(rowNamed("Office"));
  browser->tableViewDidSelectRow(rowNamed("Floor 1"));
  ui::Alert* ask = ui::Alert::topAlert();
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->tag(), ALERT_TAG_UPLOAD_BEFORE_OPEN);
  ask->clickButton(0);
  // The browser is closed at once; the drawing waits for the server.
  EXPECT_EQ(vc->navigationStack()->topScreen(), vc);
  EXPECT_EQ(h->currentfolderInfo()->currentPdfPathFile(), before);
  // The main loop's turns delete what was let go (processEvents alone
  // does not).
  ASSERT_TRUE(testsupport::waitFor([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return h->currentfolderInfo()->currentPdfPathFile().endsWith("/Office/Floor 1.pdf");
  }, 15000)) << "the choice opens after the upload";
  EXPECT_GT(server->count("HTTPPOST_ReceiveFile.php"), uploadsBefore);
  EXPECT_EQ(QVDataTransfer::instance()->connectionAlertsShown(), 0);
  // Its work done, the closed browser goes.
  testsupport::settle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(browser.isNull());
}

TEST_F(DrawingFlow, AMailedRevisionOfANameOpensAsItsOwnFileAndTheSameBytesOpenTheFirst) {
  QVHelper* h = QVHelper::instance();
  ASSERT_NO_FATAL_FAILURE(logIn());
  ASSERT_TRUE(h->isApplicationLaunched());

  const QString first = tmp.path() + "/mail1/Plan.pdf";
  const QString second = tmp.path() + "/mail2/Plan.pdf";
  QDir().mkpath(QFileInfo(first).path());
  QDir().mkpath(QFileInfo(second).path());
  ASSERT_TRUE(testsupport::writeDrawnPdf(first, {QSizeF(842, 595)}));
  ASSERT_TRUE(testsupport::writeDrawnPdf(second, {QSizeF(595, 842), QSizeF(595, 842)}));
  QVAppDelegate delegate;
  const QString temporary = h->pathTemporaryFiles();
  auto mail = [&](const QString& file) {
    EXPECT_TRUE(delegate.applicationOpenURL(QVAppDelegate::urlFromArgument(file), QVAppDelegate::kSourceMail));
    testsupport::settle();
    return h->currentfolderInfo()->currentPdfPathFile();
  };
  struct Step {
    QString file, opens;
  };
  // Names clash but contents decide: the second Plan.pdf has other bytes and becomes Plan (2).pdf,
  // and when either is mailed again the file with the same bytes is reused. Four mails therefore
  // leave two files.
  for (const Step& s : {Step{first, "Plan.pdf"}, Step{second, "Plan (2).pdf"}, Step{first, "Plan.pdf"},
                        Step{second, "Plan (2).pdf"}}) {
    const QString opened = mail(s.file);
    EXPECT_EQ(opened, temporary + "/" + s.opens) << s.file.toStdString();
    EXPECT_EQ(files::readAll(opened), files::readAll(s.file)) << "the mailed bytes are what opens";
    EXPECT_EQ(h->currentfolderInfo()->selectedPdfOnList(), QFileInfo(s.opens).completeBaseName());
  }
  // Plan (2).pdf comes first because a blank sorts before a full stop.
  EXPECT_EQ(files::list(temporary), (QStringList{"Plan (2).pdf", "Plan.pdf"}));
}

TEST_F(DrawingFlow, AMailedPdfRememberedAtTheStartOpensBesideAnOlderRevision) {
  QVHelper* h = QVHelper::instance();
  // An earlier revision of "Plan.pdf" mailed in an earlier run.
  const QString temporary = tmp.path() + "/store/ProjectFiles/1001/Pdfs/Temporary Files";
  // Written out by hand, as nobody is logged in yet: 1001 is the user id in the server's account
  // line. After the login the helper's own path is compared with it.
  QDir().mkpath(temporary);
  ASSERT_TRUE(testsupport::writeDrawnPdf(temporary + "/Plan.pdf", {QSizeF(842, 595)}));
  const QString mailed = tmp.path() + "/mail/Plan.pdf";
  QDir().mkpath(QFileInfo(mailed).path());
  ASSERT_TRUE(testsupport::writeDrawnPdf(mailed, {QSizeF(595, 842), QSizeF(595, 842)}));
  QVAppDelegate delegate;
  // Nobody is logged in, so the file is only remembered; logIn below then leads to its opening.
  delegate.applicationOpenURL(QVAppDelegate::urlFromArgument(mailed), QVAppDelegate::kSourceMail);
  ASSERT_EQ(h->appFlowFrom(), APP_FLOW_FROM_MAIL);

  ASSERT_NO_FATAL_FAILURE(logIn());
  ASSERT_EQ(QDir::cleanPath(h->pathTemporaryFiles()), QDir::cleanPath(temporary));
  EXPECT_EQ(h->currentfolderInfo()->currentPdfPathFile(), h->pathTemporaryFiles() + "/Plan (2).pdf");
  EXPECT_EQ(files::readAll(h->pathTemporaryFiles() + "/Plan (2).pdf"), files::readAll(mailed));
  // The older revision must keep its bytes; the new one goes beside it, not over it.
  EXPECT_NE(files::readAll(h->pathTemporaryFiles() + "/Plan.pdf"), files::readAll(mailed));
  EXPECT_EQ(h->currentfolderInfo()->selectedPdfOnList(), "Plan (2)");
}

}  // namespace
