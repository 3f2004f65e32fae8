// The launch and the launch-URL branches of the application delegate().
#include <QDir>
#include <QFile>
#include <QUrl>

#include "context/QVFolderInfo.h"
#include "context/QVLoginCredentialsInfo.h"
#include "workspace/QVPdfContainerState.h"
#include "context/QVPlaceholderScreen.h"
#include "platform/CloudLink.h"
#include "platform/Files.h"
#include "platform/Plist.h"
#include "platform/ui/NavigationStack.h"
#include "platform/ui/Popover.h"
#include "screens/QVAppDelegate.h"
#include "screens/ShellFixture.h"
#include "support/Input.h"
#include "support/QtPrint.h"

using namespace shelltest;

namespace {

// Drives the application delegate from outside: a launch with or without a URL, an open-URL call
// with a named sender, and the closing of the window. Results are read from the shared QVHelper
// state, the window's root screen, the recorded openFile and cloud calls, and the counts of login
// requests and local copies. What a URL does depends on whether a drawing is already open: before
// that it mostly changes remembered state, afterwards the open drawing is saved and another opens
// or the application relaunches. openADrawing() brings a test into that second state.
const QString kScheme = "db-abc123def456ghi";

class QVAppDelegateTest : public ShellFixture {
 protected:
  void SetUp() override { ShellFixture::SetUp(); }
  // CloudCallbackTable hands the delegate links that live on its own stack, so the pointer is
  // cleared before the rest of the teardown runs.
  void TearDown() override {
    delegate().setCloudLink(nullptr);
    ShellFixture::TearDown();
  }

  // A logged-in user with a drawing open, as after the first login.
  void openADrawing() {
    logIn();
    QVHelper::navigateToPdfContainerVC(true);
    QVHelper::instance()->setIsApplicationLaunched(true);
    testsupport::waitFor([] { return !QVDataTransfer::instance()->isProgressShown(); }, 5000);
    testsupport::dismissAlerts();
    // A handed-over path that is not there leaves no page open: the start
    // drawing stands in, so there is a page to save.
    if (!drawing->canvas()) drawing->openFile(QVHelper::instance()->getStartupPdfPathFile(), 1, false, true);
    // Opening the start drawing may have been recorded too. Emptying the list here means later
    // checks see only what the URL under test opened.
    calls.openFile.clear();
    // A file browser open, and the page changed: what opening another
    // drawing must drop and save.
    drawing->btnOpenFile_click();
    // Without this mark there would be no change to save, and the tests that expect one local copy
    // rely on it.
    QVPdfContainerState::instance()->setIsPdfDataUpdated(true);
  }
  // Also false when there is no drawing screen, so true means that the screen is still there and
  // only its file browser is gone.
  bool browserDropped() const { return drawing && drawing->popControllerPdfs() == nullptr; }

  // Creates the parent folder first and returns the path, so a call can stand where the path is
  // wanted.
  QString writeFile(const QString& path, const QByteArray& bytes) {
    files::makePath(QFileInfo(path).path());
    files::writeAtomic(path, bytes);
    return path;
  }

  // A sibling's hand-over folder with its credentials file.
  QString handOverFolder(bool loggedIn, const QString& applicationId = "7") {
    // The space forces an escape into the hand-over URL, and a later test swaps that %20 for %FF
    // to get a path that is not UTF-8.
    const QString folder = root.file("share/Sib ling");
    files::makePath(folder);
    // A hand-over is honoured only from a folder closed to others, so the rights are set outright
    // and do not depend on the process's umask.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // ApplicationID ends up as appFlowFrom: "7" gives 7, an empty text gives 0. A second call
    // rewrites the same file, which lets a test change the login state behind an unchanged URL.
    plist::writeXmlFile(folder + "/LoginCredentials.plist",
                        QVariantMap{{"LoggedIn", loggedIn}, {"Username", "sibling"}, {"Password", "pw"},
                                    {"LastUpdateDate", ""}, {"ApplicationID", applicationId}});
    return folder;
  }

  static QString handOverUrl(const QString& folder) {
    return kScheme + "://" + QString::fromLatin1(QUrl::toPercentEncoding(folder, "/"));
  }

};

// The scheme is looked at first: file means mail, and a foreign scheme gives an empty sender.
// Within the own scheme an absolute path means a hand-over, the connect and token forms mean the
// cloud service, and a relative path means the archive.
TEST_F(QVAppDelegateTest, SenderIsInferredFromTheFormOfTheUrl) {
  const struct {
    QString url, sender;
  } cases[] = {
      {"file:///tmp/plan.pdf", QVAppDelegate::kSourceMail},
      {kScheme + ":///home/user/share/Sibling", QVAppDelegate::kSourceHandOver},
      {kScheme + "://Folder%20A/plan.pdf", QVAppDelegate::kSourceArchive},
      {kScheme + "://1/connect?oauth_token=x&uid=1", QVAppDelegate::kSourceCloud},
      {kScheme + "://2/token#access_token=x", QVAppDelegate::kSourceCloud},
      {"db-otherkey00000://x.pdf", ""},
      {"https://example.org/plan.pdf", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(QVAppDelegate::inferSourceApplication(c.url), c.sender) << c.url.toStdString();
  // A plain path becomes a file URL with its UTF-8 bytes escaped, so the umlaut turns into %C3%A4
  // and the space into %20. An argument that is already a URL passes through unchanged.
  EXPECT_EQ(QVAppDelegate::urlFromArgument("/tmp/K\u00e4rta 1.pdf"), "file:///tmp/K%C3%A4rta%201.pdf");
  EXPECT_EQ(QVAppDelegate::urlFromArgument(kScheme + "://a.pdf"), kScheme + "://a.pdf");
}

TEST_F(QVAppDelegateTest, LaunchWithoutUrlShowsSplashThenLoginInADeviceSizedWindow) {
  // The login screen replaces the splash before the launch call returns, so the window alone would
  // show only the last of the two. The signal records both in order.
  QList<QString> roots;
  // Declared after roots and so destroyed before it, which ends the connection while the list it
  // writes to still exists.
  QObject listening;
  QObject::connect(window, &ui::Window::rootScreenChanged, &listening, [&](ui::Screen* s) {
    if (!kindOf(s).isEmpty()) roots << kindOf(s);
  });
  EXPECT_TRUE(delegate().applicationDidFinishLaunchingWithOptions({}));
  EXPECT_EQ(roots, QList<QString>({"splash", "login"}));
  EXPECT_EQ(QVAppDelegate::getWindow(), window);
  EXPECT_EQ(window->size(), QSize(768, 1024));
  EXPECT_TRUE(window->isVisible());
  QVHelper* h = QVHelper::instance();
  EXPECT_EQ(h->appFlowFrom(), 0);
  EXPECT_EQ(h->loginCredentialsInfo()->applicationID(), "0");
  EXPECT_FALSE(h->loginCredentialsInfo()->isLoggedIn());
  EXPECT_EQ(loginRequests(), 0);
  ASSERT_NE(delegate().cloudLink(), nullptr) << "the cloud link is handed to the delegate";
}

TEST_F(QVAppDelegateTest, LaunchWithAHandOverUrlLogsInAsTheSibling) {
  server->fault("getLoginInfo", "stall", 0, 10000);  // the reply does not come while we look
  const QString url = handOverUrl(handOverFolder(true));
  delegate().applicationDidFinishLaunchingWithOptions({{QVAppDelegate::kLaunchOptionsUrlKey, url}});
  QVHelper* h = QVHelper::instance();
  EXPECT_EQ(h->appFlowFrom(), 7);
  EXPECT_EQ(h->loginCredentialsInfo()->userName(), "sibling");
  EXPECT_EQ(loginRequests(), 1) << "the sibling's stored login is sent at once";
  // The open-URL call that follows the launch reads the hand-over again and
  // launches nothing more.
  EXPECT_TRUE(delegate().applicationOpenURL(url, QVAppDelegate::inferSourceApplication(url)));
  EXPECT_EQ(loginRequests(), 1);
  // The stalled reply keeps the login unfinished, so nothing has replaced the splash yet.
  EXPECT_EQ(kindOf(window->rootScreen()), "splash");
}

// The launch and the open-URL call share the work. After the launch appFlowFrom is still 0, and
// only the call that follows sets the mail flow and stores the path.
TEST_F(QVAppDelegateTest, LaunchWithAPdfRemembersItForTheFirstDrawing) {
  const QString source = writeFile(root.file("mail/plan.pdf"), "%PDF-1.4 mail");
  const QString url = QVAppDelegate::urlFromArgument(source);
  delegate().applicationDidFinishLaunchingWithOptions({{QVAppDelegate::kLaunchOptionsUrlKey, url}});
  QVHelper* h = QVHelper::instance();
  EXPECT_EQ(h->appFlowFrom(), 0) << "a file is no hand-over folder";
  EXPECT_TRUE(delegate().applicationOpenURL(url, QVAppDelegate::inferSourceApplication(url)));
  EXPECT_EQ(h->appFlowFrom(), APP_FLOW_FROM_MAIL);
  EXPECT_EQ(h->drawingPathFileToOpen(), source);
}

TEST_F(QVAppDelegateTest, MailFileBeforeADrawingIsOpenIsOnlyRemembered) {
  const QString source = writeFile(root.file("mail/K\u00e4rta.pdf"), "%PDF-1.4 mail");
  const QString url = QVAppDelegate::urlFromArgument(source);
  EXPECT_TRUE(delegate().applicationOpenURL(url, QVAppDelegate::kSourceMail));
  QVHelper* h = QVHelper::instance();
  EXPECT_EQ(h->appFlowFrom(), APP_FLOW_FROM_MAIL);
  // The stored path is the decoded one and still points at the source. Copying and folding of the
  // name happen only when a drawing is open.
  EXPECT_EQ(h->drawingPathFileToOpen(), source);
  EXPECT_TRUE(calls.openFile.isEmpty());

  // Logged out after a drawing was shown: still only remembered.
  openADrawing();
  // An open drawing is not enough for a file to be opened at once; the user must be logged in as
  // well.
  h->loginCredentialsInfo()->setIsLoggedIn(false);
  // Emptied so that the check below cannot pass on the path left by the first call.
  h->setDrawingPathFileToOpen("");
  EXPECT_TRUE(delegate().applicationOpenURL(url, QVAppDelegate::kSourceMail));
  EXPECT_EQ(h->drawingPathFileToOpen(), source);
  EXPECT_TRUE(calls.openFile.isEmpty());
}

TEST_F(QVAppDelegateTest, MailFileWhileADrawingIsOpenIsCopiedFoldedAndOpened) {
  openADrawing();
  QVHelper* h = QVHelper::instance();
  const QString source = writeFile(root.file("mail/K\u00e4rta \u00c5.pdf"), "%PDF-1.4 mail");
  EXPECT_TRUE(delegate().applicationOpenURL(QVAppDelegate::urlFromArgument(source), QVAppDelegate::kSourceMail));
  // Accents are folded for the copy in the temporary folder, so the source name with its two
  // umlauts arrives as "Karta A.pdf".
  const QString target = h->pathTemporaryFiles() + "/Karta A.pdf";
  EXPECT_EQ(h->drawingPathFileToOpen(), target);
  EXPECT_EQ(files::readAll(target).value_or(""), "%PDF-1.4 mail");
  EXPECT_EQ(h->currentfolderInfo()->path(), h->pathTemporaryFiles());
  EXPECT_EQ(h->currentfolderInfo()->selectedPdfOnList(), "Karta A");
  // Each recorded call is the path followed by three further values, joined with bars.
  EXPECT_EQ(calls.openFile, QStringList({target + "|1|1|1"}));
  EXPECT_TRUE(browserDropped());
  EXPECT_EQ(localCopies(), 1) << "the open drawing is saved before another opens";

  // A second attachment of that name with other bytes: the file already
  // there stays, the new one opens beside it.
  const QString other = writeFile(root.file("mail2/K\u00e4rta \u00c5.pdf"), "%PDF-1.4 other");
  delegate().applicationOpenURL(QVAppDelegate::urlFromArgument(other), QVAppDelegate::kSourceMail);
  EXPECT_EQ(files::readAll(target).value_or(""), "%PDF-1.4 mail");
  const QString beside = h->pathTemporaryFiles() + "/Karta A (2).pdf";
  EXPECT_EQ(files::readAll(beside).value_or(""), "%PDF-1.4 other");
  ASSERT_EQ(calls.openFile.size(), 2);
  EXPECT_EQ(calls.openFile.last(), beside + "|1|1|1");
  EXPECT_EQ(h->currentfolderInfo()->selectedPdfOnList(), "Karta A (2)");
  // The first bytes again open the first file.
  delegate().applicationOpenURL(QVAppDelegate::urlFromArgument(source), QVAppDelegate::kSourceMail);
  // Name and bytes both match the existing copy, so reopening an attachment leads back to that
  // copy and not to another numbered one.
  EXPECT_EQ(calls.openFile.last(), target + "|1|1|1");
}

TEST_F(QVAppDelegateTest, MailUrlThatIsNoFileOrNoUtf8IsIgnored) {
  QVHelper* h = QVHelper::instance();
  // The first URL names no local file. In the second, the bytes FF and FE cannot occur in UTF-8,
  // so there is no path to decode.
  for (const QString& url : {QString("https://example.org/plan.pdf"), QString("file:///tmp/%FF%FE.pdf")}) {
    // Ignored mail URLs are answered with true as well, so only the untouched state shows that
    // nothing was taken.
    EXPECT_TRUE(delegate().applicationOpenURL(url, QVAppDelegate::kSourceMail)) << url.toStdString();
    EXPECT_EQ(h->appFlowFrom(), 0);
    EXPECT_EQ(h->drawingPathFileToOpen(), "");
  }
}

// The archive branch answers false even when it has acted on the URL, so the state must be checked
// and not the return value. Before a drawing is open the decoded path is kept relative; afterwards
// it is resolved below pathPdfs() and opened.
TEST_F(QVAppDelegateTest, ArchivePathWithEscapesBeforeAndAfterTheFirstDrawing) {
  QVHelper* h = QVHelper::instance();
  const QString url = kScheme + "://Folder%20A/plan%20%C3%A4.pdf";
  EXPECT_FALSE(delegate().applicationOpenURL(url, QVAppDelegate::kSourceArchive));
  EXPECT_EQ(h->appFlowFrom(), APP_FLOW_FROM_BRUNVIK);
  EXPECT_EQ(h->drawingPathFileToOpen(), "Folder A/plan \u00e4.pdf");
  EXPECT_TRUE(calls.openFile.isEmpty());

  openADrawing();
  h->setAppFlowFrom(APP_FLOW_FROM_NONE);
  EXPECT_FALSE(delegate().applicationOpenURL(url, QVAppDelegate::kSourceArchive));
  // The drawing screen's bar now offers the way back to the archive.
  ASSERT_FALSE(drawing->leftBarItems().isEmpty());
  EXPECT_EQ(drawing->leftBarItems().first()->objectName(), "btnBack");
  const QString target = h->pathPdfs() + "/Folder A/plan \u00e4.pdf";
  EXPECT_EQ(h->drawingPathFileToOpen(), target);
  EXPECT_EQ(h->currentfolderInfo()->path(), h->pathPdfs() + "/Folder A");
  EXPECT_EQ(h->currentfolderInfo()->selectedPdfOnList(), "plan \u00e4");
  EXPECT_EQ(calls.openFile, QStringList({target + "|1|1|1"}));
  EXPECT_TRUE(browserDropped());
  EXPECT_EQ(localCopies(), 1);
}

TEST_F(QVAppDelegateTest, ArchivePathLeavingThePdfsFolderIsIgnored) {
  openADrawing();
  QVHelper* h = QVHelper::instance();
  // The first path climbs out directly, the second enters a folder and then climbs two levels, and
  // the third hides its slashes as %2F, so the check has to work on the decoded path. The last two
  // are a byte that is not UTF-8 and no path at all.
  for (const QString& rel : {QString("../../x.pdf"), QString("a/../../x.pdf"), QString("..%2F..%2Fx.pdf"),
                             QString("%FF.pdf"), QString("")}) {
    EXPECT_FALSE(delegate().applicationOpenURL(kScheme + "://" + rel, QVAppDelegate::kSourceArchive));
    // The flow must stay 0 too, which shows that a path is refused before any state is set.
    EXPECT_EQ(h->appFlowFrom(), 0) << rel.toStdString();
    EXPECT_EQ(h->drawingPathFileToOpen(), "");
  }
  EXPECT_TRUE(calls.openFile.isEmpty());
  // Cleaning that stays inside is fine.
  delegate().applicationOpenURL(kScheme + "://a/../b.pdf", QVAppDelegate::kSourceArchive);
  // a/../b.pdf enters a folder and leaves it again, so it cleans to b.pdf directly below the PDFs
  // folder.
  EXPECT_EQ(h->drawingPathFileToOpen(), h->pathPdfs() + "/b.pdf");
}

TEST_F(QVAppDelegateTest, HandOverBeforeTheFirstDrawingOnlyReplacesTheState) {
  QVHelper* h = QVHelper::instance();
  const QString folder = handOverFolder(true);
  // A plain screen serves as a marker: a relaunch would put a splash in its place, and the pointer
  // comparison below would notice.
  window->setRootScreen(new ui::Screen);
  ui::Screen* before = window->rootScreen();
  EXPECT_TRUE(delegate().applicationOpenURL(handOverUrl(folder), QVAppDelegate::kSourceHandOver));
  EXPECT_EQ(h->appFlowFrom(), 7);
  EXPECT_EQ(h->sourceApplicationProjectFilesPath(), folder);
  EXPECT_EQ(h->loginCredentialsInfo()->userName(), "sibling");
  EXPECT_EQ(window->rootScreen(), before) << "no relaunch";
  EXPECT_EQ(loginRequests(), 0);
}

TEST_F(QVAppDelegateTest, HandOverAfterTheFirstDrawingRelaunchesWithTheSibling) {
  openADrawing();
  server->fault("getLoginInfo", "stall", 0, 10000);  // the reply does not come while we look
  QVHelper* h = QVHelper::instance();
  const QString folder = handOverFolder(true);
  QList<QString> roots;
  QObject listening;
  QObject::connect(window, &ui::Window::rootScreenChanged, &listening, [&](ui::Screen* s) {
    if (!kindOf(s).isEmpty()) roots << kindOf(s);
  });
  EXPECT_TRUE(delegate().applicationOpenURL(handOverUrl(folder), QVAppDelegate::kSourceHandOver));
  // The changed drawing is saved before the relaunch takes its screen away.
  EXPECT_EQ(localCopies(), 1);
  EXPECT_EQ(roots, QList<QString>({"splash"})) << "the splash stays while the sibling's login runs";
  // The request reaches the stalling server in its own time on a busy machine.
  testsupport::waitFor([this] { return server->count("HTTPPOST_getLoginInfo.php") > 0; });
  EXPECT_EQ(loginRequests(), 1);
  EXPECT_EQ(h->loginCredentialsInfo()->userName(), "sibling");
  EXPECT_EQ(h->appFlowFrom(), 7);

  // A sibling that is not logged in leads to the login screen.
  roots.clear();
  // Rewrites the credentials in the same folder, so the same URL now describes a sibling without a
  // login.
  handOverFolder(false);
  delegate().applicationOpenURL(handOverUrl(folder), QVAppDelegate::kSourceHandOver);
  EXPECT_EQ(kindOf(window->rootScreen()), "login");
}

TEST_F(QVAppDelegateTest, ARelaunchClosesWhatTheDrawingScreenShowedAboveItself) {
  delegate().applicationDidFinishLaunchingWithOptions({});
  openADrawing();
  // Two different things lie above the drawing screen, a popover and an alert, and the relaunch
  // has to clear both.
  auto* popover = new ui::Popover(new ui::NavigationStack(new ui::Screen));
  popover->setPopoverContentSize(QSize(500, 300));
  // At 500 by 300 below the window's top edge, the popover covers the point (250, 100) that is
  // probed after the relaunch.
  popover->presentFromRect(QRect(0, 0, 60, 1), window, ui::Popover::ArrowUp, false);
  auto* question = new ui::Alert("Pelko Zezare", "Do you want to log out?");
  int answered = 0;
  // Counts answers of either kind. Closing the alert from code must not run this handler, or a
  // relaunch could act on a question nobody answered.
  question->setHandler([&](ui::Alert&, int) { ++answered; });
  question->addButton("Yes");
  question->open();
  ASSERT_TRUE(popover->isPopoverVisible());

  delegate().applicationOpenURL(handOverUrl(handOverFolder(true)), QVAppDelegate::kSourceHandOver);
  ui::Screen* splash = window->rootScreen();
  ASSERT_EQ(kindOf(splash), "splash");
  EXPECT_FALSE(popover->isPopoverVisible());
  EXPECT_FALSE(popover->isVisible());
  EXPECT_TRUE(ui::Alert::openAlerts().isEmpty());
  EXPECT_EQ(answered, 0) << "closed without an answer";
  // A tap where the popover stood reaches the splash.
  QWidget* hit = window->childAt(QPoint(250, 100));
  // childAt gives the deepest widget at the point, which may be a child of the splash, so both
  // cases count as a hit.
  EXPECT_TRUE(hit == splash || splash->isAncestorOf(hit));
  // The relaunch hides the popover without deleting it, so the test still has to free it.
  delete popover;
}

TEST_F(QVAppDelegateTest, HandOverFolderOthersCanWriteIsIgnored) {
  QVHelper* h = QVHelper::instance();
  const QString folder = handOverFolder(true);
  // Group rights are added to the owner's rights, not put in their place. The test can still use
  // the folder, and the sharing alone makes the difference.
  QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::WriteGroup | QFileDevice::ReadGroup |
                                    QFileDevice::ExeGroup);
  EXPECT_TRUE(delegate().applicationOpenURL(handOverUrl(folder), QVAppDelegate::kSourceHandOver));
  EXPECT_EQ(h->appFlowFrom(), 0);
  EXPECT_EQ(h->sourceApplicationProjectFilesPath(), "");
  EXPECT_NE(h->loginCredentialsInfo()->userName(), "sibling");
  // A path that is no folder at all, or no UTF-8, changes nothing either.
  for (const QString& url : {kScheme + ":///nonexistent/x", handOverUrl(folder).replace("Sib%20ling", "Sib%FFling")}) {
    // A refused hand-over is answered with true just like an accepted one, so appFlowFrom tells
    // them apart.
    EXPECT_TRUE(delegate().applicationOpenURL(url, QVAppDelegate::kSourceHandOver));
    EXPECT_EQ(h->appFlowFrom(), 0) << url.toStdString();
  }
  // The same folder made private is honoured.
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  delegate().applicationOpenURL(handOverUrl(folder), QVAppDelegate::kSourceHandOver);
  EXPECT_EQ(h->appFlowFrom(), 7);
}

// An empty ApplicationID gives flow 0, the same value a launch without a URL leaves.
TEST_F(QVAppDelegateTest, HandOverWithoutApplicationIdBehavesLikeAnOwnStart) {
  const QString folder = handOverFolder(true, "");
  delegate().applicationOpenURL(handOverUrl(folder), QVAppDelegate::kSourceHandOver);
  EXPECT_EQ(QVHelper::instance()->appFlowFrom(), 0);
}

// A link that takes a callback (or not) and is linked at once or later.
class TestLink : public cloud::Link {
 public:
  TestLink(bool accepts, bool links) : accepts_(accepts), links_(links) {}
  // The linked state is settled before the return, so the delegate can ask isLinked() right after
  // an accepted callback. (true, true) accepts and links, (true, false) accepts and leaves the
  // link open, and a refusing link never becomes linked here.
  bool handleOpenURL(const QString&) override {
    linked_ = accepts_ && links_;
    return accepts_;
  }
  bool isLinked() const override { return linked_; }
  void link(QWidget*) override {}
  void unlink() override { linked_ = false; }
  // The state changes before the signal, because a directly connected receiver runs inside the
  // emit and may ask isLinked() there.
  void linkLater() {
    linked_ = true;
    emit linkChanged();
  }

 private:
  // accepts_ is the answer to a callback, links_ says whether accepting links at once, and linked_
  // is the current state.
  bool accepts_, links_, linked_ = false;
};

TEST_F(QVAppDelegateTest, CloudCallbackTable) {
  const QString url = kScheme + "://1/connect?oauth_token=t&uid=9";
  // The application's own link takes no callback it did not ask for.
  delegate().AddDropboxDetails();
  EXPECT_FALSE(delegate().applicationOpenURL(url, QVAppDelegate::kSourceCloud));
  // Refused by the link: answered with NO.
  TestLink refusing(false, false);
  delegate().setCloudLink(&refusing);
  EXPECT_FALSE(delegate().applicationOpenURL(url, QVAppDelegate::kSourceCloud));
  // Accepted but no account linked: nothing changes.
  TestLink unlinked(true, false);
  delegate().setCloudLink(&unlinked);
  EXPECT_TRUE(delegate().applicationOpenURL(url, QVAppDelegate::kSourceCloud));
  EXPECT_EQ(calls.cloudLinked, 0);
  // Linked: the settings screen refreshes; the download starts when asked for.
  TestLink linking(true, true);
  delegate().setCloudLink(&linking);
  EXPECT_TRUE(delegate().applicationOpenURL(url, QVAppDelegate::kSourceCloud));
  EXPECT_EQ(calls.cloudLinked, 1);
  // A fresh link starts out unlinked, so the step from 1 to 2 comes from its own callback.
  TestLink again(true, true);
  delegate().setCloudLink(&again);
  EXPECT_TRUE(delegate().applicationOpenURL(url, QVAppDelegate::kSourceCloud));
  EXPECT_EQ(calls.cloudLinked, 2);
  // Linked once the code has been exchanged, after the callback returned.
  TestLink later(true, false);
  delegate().setCloudLink(&later);
  EXPECT_TRUE(delegate().applicationOpenURL(url, QVAppDelegate::kSourceCloud));
  // The callback was accepted but isLinked() is still false, so the count stays at 2 until the
  // link reports a change.
  EXPECT_EQ(calls.cloudLinked, 2);
  later.linkLater();
  EXPECT_EQ(calls.cloudLinked, 3);
  // The first signal used up the waiting callback. A further one without a new callback must leave
  // the count at 3.
  later.linkLater();
  EXPECT_EQ(calls.cloudLinked, 3) << "one callback, one link";
}

// The sender has to fit the URL as well. This form would be taken from the archive, which answers
// false, while a mismatched sender gets true and leaves the state alone.
TEST_F(QVAppDelegateTest, OwnSchemeFromAnotherSenderIsIgnoredWithYes) {
  QVHelper* h = QVHelper::instance();
  EXPECT_TRUE(delegate().applicationOpenURL(kScheme + "://Folder/plan.pdf", "com.example.other"));
  EXPECT_TRUE(delegate().applicationOpenURL(kScheme + "://Folder/plan.pdf", QVAppDelegate::kSourceMail));
  EXPECT_EQ(h->appFlowFrom(), 0);
  EXPECT_EQ(h->drawingPathFileToOpen(), "");
  // The drawing screen must not even have been created as a side effect.
  EXPECT_FALSE(QVPdfContainerVC::exists());
}

TEST_F(QVAppDelegateTest, ClosingTheWindowSavesTheOpenDrawing) {
  delegate().applicationDidFinishLaunchingWithOptions({});
  window->close();
  EXPECT_EQ(localCopies(), 0) << "nothing open, nothing to save";
  // Shown again so that the second close acts on a visible window, this time with a changed
  // drawing in it.
  window->show();
  openADrawing();
  window->close();
  EXPECT_EQ(localCopies(), 1);
  // Saving also clears the changed mark that openADrawing() had set.
  EXPECT_FALSE(QVPdfContainerState::instance()->isPdfDataUpdated());
  window->show();
}

}  // namespace
