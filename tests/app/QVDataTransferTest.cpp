/*
 * Runs the login chain against a local server and checks what it leaves on disk, on screen and in
 * the server's record. A login stores the reply and credentials, fetches the catalogue, then the
 * drawings that aren't current, then the icons, and ends at the drawing screen; a sync goes the
 * same way but ends by asking for a reload of the list. Faults set on the server break one link at
 * a time to show whether the chain stops or goes on. Sign-up, catalogue paths and address encoding
 * are tested beside it. Counters such as drawingScreens add up across logins, so tests reset them
 * between runs.
 */
#include "exchange/QVDataTransfer.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "context/QVLoginCredentialsInfo.h"
#include "context/QVLoginInfo.h"
#include "exchange/QVPlistPdfInfo.h"
#include "exchange/QVProjectCatalogue.h"
#include "exchange/QVServerAddresses.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/Plist.h"
#include "platform/ui/Alert.h"
#include "support/Input.h"
#include "support/ExchangeFixture.h"
#include "support/FileFixtures.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVPdfContainerVC.h"
#include "support/QtPrint.h"
#include "support/Wait.h"

namespace {

using testsupport::waitFor;

// Expected texts are looked up by key, so the tests hold whatever language the strings are in.
QString tr(const char* key) { return QVLocalizationSystem::sharedLocalSystem()->localizedStringForKey(key); }

// Read back by an independent reader.
QString plistutilXml(const QString& path) {
  QProcess p;
  p.start("plistutil", {"-i", path, "-f", "xml"});
  if (!p.waitForFinished(5000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

class QVDataTransferTest : public testsupport::ExchangeFixture {
 protected:
  QVHelper* h() { return QVHelper::instance(); }
  // Fetched anew on each call, because some tests release the instance and a kept pointer would
  // then be stale.
  QVDataTransfer* dt() { return QVDataTransfer::instance(); }
  QString pzf() { return h()->pathPelkoZezareFiles(); }
};

TEST_F(QVDataTransferTest, AValidLoginStoresEverythingAndOpensTheDrawingScreen) {
  // The blank in the name and the &, +, =, # and % in the password each have a meaning in a form
  // body or a query, so they reach the server intact only if they are encoded.
  ASSERT_TRUE(login("a b", "p&q+r=#%"));
  EXPECT_EQ(drawingScreens, 1);
  EXPECT_TRUE(loginErrors.isEmpty());
  EXPECT_EQ(dt()->connectionAlertsShown(), 0);
  EXPECT_FALSE(dt()->isProgressShown());

  // The reply, as the server sent it.
  const QString reply = plistutilXml(h()->pathFileLoginPlist());
  // The user's number belongs in the stored reply, and it also names the user's folder below. The
  // credentials file must not carry it.
  EXPECT_TRUE(reply.contains("<string>1003</string>")) << reply.toStdString();
  // The credentials: logged in, the name, no identifiers.
  const auto creds = plist::readDictFile(h()->pathFileLoginCredentialsPlist());
  ASSERT_TRUE(creds);
  EXPECT_TRUE(plist::boolean(*creds, "LoggedIn"));
  EXPECT_EQ(plist::string(*creds, "Username"), "a b");
  EXPECT_FALSE(creds->contains("UserID"));
  EXPECT_EQ(h()->pathCurrentUser(), store() + "/ProjectFiles/1003");
  for (const QString& f : {h()->pathSymbols(), h()->pathPhotos(), h()->pathPdfDataPlists()})
    EXPECT_TRUE(files::isDir(f)) << f.toStdString();

  // Catalogue, drawings and icons.
  EXPECT_TRUE(plistutilXml(h()->pathFileProjectPdfsPlist()).contains("Office/Floor 2.pdf"));
  EXPECT_EQ(files::readAll(pzf() + "/Office/Floor 1.pdf").value_or(""), serverBytes("Office/Floor 1.pdf"));
  EXPECT_EQ(files::readAll(pzf() + "/Office/Floor 2.pdf").value_or(""), serverBytes("Office/Floor 2.pdf"));
  EXPECT_EQ(files::readAll(h()->pathSymbols() + "/Fire.png").value_or(""), serverBytes("symbols/Safety/Fire.png"));
  EXPECT_EQ(files::readAll(h()->pathSymbols() + "/First aid.png").value_or(""),
            serverBytes("symbols/Safety/First aid.png"));
  EXPECT_EQ(h()->plistPdfsInfoArray().size(), 2u);

  // The values reached the server intact, the GET-with-credentials too.
  const QVariantList fields = server->last("HTTPPOST_getLoginInfo.php").value("Fields").toList();
  ASSERT_EQ(fields.size(), 2);
  EXPECT_EQ(fields[0].toList(), (QVariantList{"username", "a b"}));
  EXPECT_EQ(fields[1].toList(), (QVariantList{"password", "p&q+r=#%"}));
  // One request for each of the two drawings in the catalogue.
  EXPECT_EQ(server->count("HTTPGET_SingleFile.php"), 2);

  // A second login finds both drawings current: nothing is fetched again.
  drawingScreens = 0;
  server->clear();
  ASSERT_TRUE(login("a b", "p&q+r=#%"));
  EXPECT_EQ(drawingScreens, 1);
  EXPECT_EQ(server->count("HTTPGET_SingleFile.php"), 0);
}

TEST_F(QVDataTransferTest, RefusalsShowTheirTextOnTheLoginScreen) {
  struct Case {
    const char* user;
    const char* password;
    const char* key;
  };
  // A wrong password and an unknown name give the same text, 00104, so the screen doesn't tell
  // which of the two was wrong; 00108 is another kind of refusal.
  for (const Case& c : {Case{"sorel", "pw12", "00108"}, Case{"a b", "wrong", "00104"},
                        Case{"nobody", "x", "00104"}}) {
    SCOPED_TRACE(c.user);
    loginErrors.clear();
    // login() returns true here although the server refuses: it tells that the run came to its
    // end, not that the user got in.
    ASSERT_TRUE(login(c.user, c.password));
    EXPECT_EQ(loginErrors, QStringList{tr(c.key)});
    EXPECT_EQ(drawingScreens, 0);
    EXPECT_EQ(dt()->connectionAlertsShown(), 0);
    EXPECT_FALSE(dt()->isProgressShown());
    // No user folder is chosen after a refusal, so nothing can be stored under one.
    EXPECT_TRUE(h()->pathCurrentUser().isEmpty());
  }
  // The server isn't cleared between the rounds, so this zero covers all three refusals.
  EXPECT_EQ(server->count("HTTPGET_CatalogStructure.php"), 0);
}

TEST_F(QVDataTransferTest, ARefusedAutomaticLoginLeadsToTheLoginScreen) {
  ASSERT_TRUE(login("a b", "changed", /*fromLoginView=*/false));
  EXPECT_EQ(drawingScreens, 0);
  EXPECT_EQ(loginScreens, 1);
  EXPECT_EQ(loginErrors, QStringList{tr("00104")});
  // The login began as an automatic one; the refusal turns it into one made from the login screen,
  // so the user's next try is treated as such.
  EXPECT_TRUE(dt()->isRequestFromLoginView());
}

TEST_F(QVDataTransferTest, FailedLoginRequestsShowOneConnectionAlert) {
  for (const char* mode : {"notplist", "drop", "status"}) {
    SCOPED_TRACE(mode);
    // A new instance counts its alerts from zero, which lets each round expect exactly one.
    QVDataTransfer::releaseInstance();
    server->clear();
    server->fault("getLoginInfo", mode);
    ASSERT_TRUE(login("a b", "p&q+r=#%"));
    EXPECT_EQ(dt()->connectionAlertsShown(), 1);
    EXPECT_EQ(drawingScreens, 0);
    EXPECT_TRUE(loginErrors.isEmpty());
    EXPECT_FALSE(dt()->isProgressShown());
    EXPECT_EQ(server->count("HTTPGET_CatalogStructure.php"), 0);
  }
  ASSERT_TRUE(ui::Alert::topAlert());
  EXPECT_EQ(ui::Alert::topAlert()->tag(), ALERT_TAG_CONNECTION_ERROR);
}

TEST_F(QVDataTransferTest, ALoginThatTimesOutFails) {
  // The client gives up after 300 ms while the server holds the reply for 3000 ms, so the timeout
  // comes first by a wide margin.
  http::setDefaultTimeoutMs(300);
  server->fault("getLoginInfo", "stall", 0, 3000);
  ASSERT_TRUE(login("a b", "p&q+r=#%"));
  EXPECT_EQ(dt()->connectionAlertsShown(), 1);
  EXPECT_EQ(drawingScreens, 0);
}

TEST_F(QVDataTransferTest, AQueueOfSixWithOneFailureShowsOneAlertAndGoesOn) {
  // Floors 3 to 6 join the two drawings already on the server, which makes the queue of six.
  for (int i = 3; i <= 6; ++i)
    serverFile(QString("Office/Floor %1.pdf").arg(i), testsupport::drawingBytes(i));
  // Stalled replies keep downloads open side by side, so the limit on concurrent requests is
  // really put to use.
  server->fault("SingleFile", "stall", 0, 250, 4);
  server->fault("Floor 5.pdf", "drop");
  ASSERT_TRUE(login("a b", "p&q+r=#%"));
  EXPECT_EQ(dt()->connectionAlertsShown(), 1);
  EXPECT_EQ(drawingScreens, 1);  // icons, then the drawing screen
  // If the server reports no figure the default of 99 fails the check, so a missing value can't
  // pass for a low one.
  EXPECT_LE(plist::integer(server->stats(), "MaxConcurrent", 99), 4);
  EXPECT_FALSE(files::exists(pzf() + "/Office/Floor 5.pdf"));
  for (const QString& name : files::list(pzf() + "/Office")) {
    // A leftover of the dropped download under some temporary name would show up here.
    EXPECT_TRUE(name.endsWith(".pdf")) << name.toStdString();
    const QByteArray got = files::readAll(pzf() + "/Office/" + name).value_or("");
    // The two fallbacks differ on purpose: with the same one, a file unreadable on both sides
    // would compare as equal.
    EXPECT_EQ(got, files::readAll(data() + "/42/Office/" + name).value_or("?")) << name.toStdString();
  }
  EXPECT_EQ(files::readAll(h()->pathSymbols() + "/Fire.png").value_or(""), serverBytes("symbols/Safety/Fire.png"));
}

TEST_F(QVDataTransferTest, AnErrorStatusForADrawingKeepsTheOldFileAndIsReportedOnce) {
  ASSERT_TRUE(login("a b", "p&q+r=#%"));
  const QByteArray oldDrawing = serverBytes("Office/Floor 1.pdf");
  const QByteArray oldIcon = serverBytes("symbols/Safety/Fire.png");
  // The server's copy becomes newer; its script then answers with an error.
  const QString local = pzf() + "/Office/Floor 1.pdf";
  {
    QFile f(local);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Two days back makes the local copy older than the server's, so the next login asks for it
    // again. The file must be open for its time to be set, and the block closes it before that
    // login.
    f.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime);
  }
  server->clear();
  server->fault("Floor 1.pdf", "status", 500);
  server->fault("Fire.png", "status", 404);
  drawingScreens = 0;
  ASSERT_TRUE(login("a b", "p&q+r=#%"));
  ASSERT_TRUE(waitFor([&] { return drawingScreens > 0; }));
  EXPECT_EQ(drawingScreens, 1);
  // One alert for the drawings, one for the icons: each queue is a run.
  EXPECT_EQ(dt()->connectionAlertsShown(), 2);
  // The old bytes are still there, so an error reply never replaced them, not even with an empty
  // file.
  EXPECT_EQ(files::readAll(local).value_or(""), oldDrawing);
  EXPECT_EQ(files::readAll(h()->pathSymbols() + "/Fire.png").value_or(""), oldIcon);
  // The other icon of the queue still came.
  EXPECT_EQ(server->count("icons"), 2);
}

TEST_F(QVDataTransferTest, ANonCatalogueReplyDeletesNothing) {
  ASSERT_TRUE(login("a b", "p&q+r=#%"));
  // This file isn't in the catalogue, so a real one would prune it. That it survives shows that a
  // bad reply isn't taken for an empty catalogue.
  files::writeAtomic(pzf() + "/Office/local only.pdf", "mine");
  for (const char* mode : {"notplist", "status"}) {
    SCOPED_TRACE(mode);
    // A new start: the count of alerts is the run's own.
    app.reset();
    startApplication();
    server->clear();
    server->fault("CatalogStructure", mode);
    drawingScreens = 0;
    ASSERT_TRUE(login("a b", "p&q+r=#%"));
    // Told once; the chain goes on with the icons.
    ASSERT_TRUE(waitFor([&] { return drawingScreens > 0; }));
    EXPECT_EQ(drawingScreens, 1);
    EXPECT_EQ(dt()->connectionAlertsShown(), 1);
    EXPECT_TRUE(files::exists(pzf() + "/Office/local only.pdf"));
    EXPECT_TRUE(files::exists(pzf() + "/Office/Floor 1.pdf"));
  }
  // A real catalogue prunes it.
  server->clear();
  // The clear above lifted the last fault as well, so this login gets a true catalogue.
  drawingScreens = 0;
  ASSERT_TRUE(login("a b", "p&q+r=#%"));
  EXPECT_FALSE(files::exists(pzf() + "/Office/local only.pdf"));
}

TEST_F(QVDataTransferTest, AFailedCatalogueRequestStopsTheChain) {
  // A dropped connection ends the chain, unlike an error status or a reply that isn't a catalogue,
  // after which the icons are still fetched and the drawing screen opens.
  server->fault("CatalogStructure", "drop");
  ASSERT_TRUE(login("a b", "p&q+r=#%"));
  EXPECT_EQ(dt()->connectionAlertsShown(), 1);
  EXPECT_EQ(drawingScreens, 0);
  EXPECT_EQ(server->count("HTTPGET_SingleFile.php"), 0);
}

TEST_F(QVDataTransferTest, UnsafeCataloguePathsWriteAndDeleteNothingOutside) {
  ASSERT_TRUE(login("a b", "p&q+r=#%"));
  const QString outside = h()->pathPdfs() + "/outside.pdf";
  files::writeAtomic(outside, "keep");
  QVariantMap items;
  int n = 0;
  // The first five paths must be refused: one climbs out at the start, one is absolute, one climbs
  // out from the middle ("Office/../.." ends above the root), one begins with "./" and one is
  // empty. Only the sixth may stay.
  for (const char* p : {"../outside.pdf", "/tmp/evil.pdf", "Office/../../x.pdf", "./a.pdf", "",
                        "Office/Floor 1.pdf"})
    items[QString::number(n++)] = QVariantMap{{"FilePath", QString(p)}, {"Date", "2099-01-01 00:00:00"}};
  ASSERT_TRUE(plist::writeXmlFile(h()->pathFileProjectPdfsPlist(), QVariantMap{{"Items", items}}));
  // Called directly on the file written above, so no server reply comes between the paths and
  // their check.
  QVProjectCatalogue::readProjectPdfsPlist();
  ASSERT_EQ(h()->plistPdfsInfoArray().size(), 1u);
  EXPECT_EQ(h()->plistPdfsInfoArray()[0]->partialPathFile(), "Office/Floor 1.pdf");
  EXPECT_EQ(files::readAll(outside).value_or(""), "keep");
  EXPECT_FALSE(files::exists(pzf() + "/Office/Floor 2.pdf"));  // unlisted: pruned
}

TEST_F(QVDataTransferTest, CatalogueSizeFromContentDisposition) {
  // Read through the transfer's header handler with a real reply; taken as
  // the downloads hand over to the drawing screen, whose own requests follow.
  qint64 expected = -1, received = -1;
  QObject::connect(app.get(), &QVApp::drawingScreenMade, &listening, [&] {
    expected = dt()->totalBytesExpected();
    received = dt()->totalBytesReceived();
  });
  ASSERT_TRUE(login("a b", "p&q+r=#%"));
  EXPECT_GT(expected, 0);
  EXPECT_EQ(expected, received);
}

TEST_F(QVDataTransferTest, SignUpAnswersByAlert) {
  struct Case {
    const char* mode;
    bool thanks;
  };
  for (const Case& c : {Case{"", true}, Case{"status", false}, Case{"drop", false}}) {
    SCOPED_TRACE(c.mode);
    QVDataTransfer::releaseInstance();
    // Alerts of the round before are closed first, as the wait below takes whatever alert is on
    // top for this round's answer.
    testsupport::dismissAlerts();
    server->clear();
    // An empty mode means no fault, which is the round that ends in thanks.
    if (*c.mode) server->fault("addclient", c.mode);
    QVRegisterDetails d;
    d.company = "Acme & Co";
    d.name = "Ann Example";
    d.email = "ann@example.com";
    d.password = "p+w";
    dt()->uploadRegisterDetails(d);
    EXPECT_TRUE(dt()->isProgressShown());
    ASSERT_TRUE(waitFor([] { return ui::Alert::topAlert() != nullptr; }));
    EXPECT_FALSE(dt()->isProgressShown());
    ui::Alert* a = ui::Alert::topAlert();
    EXPECT_EQ(a->tag(), c.thanks ? ALERT_TAG_REGISTER_DONE : ALERT_TAG_CONNECTION_ERROR);
    EXPECT_EQ(a->message(), tr(c.thanks ? "00103" : "00107"));
    // Reset just before the click, so the count shows what the button does: it leads to the login
    // screen after thanks and nowhere after an error.
    loginScreens = 0;
    a->clickButton(0);
    EXPECT_EQ(loginScreens, c.thanks ? 1 : 0);
  }
  // This is the form of the third round, since each round clears the record. The server keeps it
  // although that round's connection was dropped.
  const QVariantList fields = server->last("addclient_fromipad.php").value("Fields").toList();
  ASSERT_EQ(fields.size(), 5);
  EXPECT_EQ(fields[0].toList(), (QVariantList{"company", "Acme & Co"}));
  EXPECT_EQ(fields[2].toList(), (QVariantList{"emailid", "ann@example.com"}));
  EXPECT_EQ(fields[4].toList(), (QVariantList{"app", "Pelko Zezare"}));
}

TEST_F(QVDataTransferTest, AddressesEncodeEveryValue) {
  auto* c = h()->loginCredentialsInfo();
  c->setUserName("a b");
  c->setPassword("p&q+r=#%");
  const QString base = server->scriptsUrl();
  // The + has to become %2B, because a bare + in a query is commonly read as a blank.
  EXPECT_EQ(QVServerAddresses::current().getUrlStringProjectPdfsPlist(),
            base + "HTTPGET_CatalogStructure.php?username=a%20b&password=p%26q%2Br%3D%23%25");
  // The slash inside the path value is encoded too, and the letter outside ASCII becomes the
  // percent form of its two UTF-8 bytes, %C3%A5.
  EXPECT_EQ(
      QVServerAddresses::current().getUrlStringDownloadPdfs(QString::fromUtf8("A/Pl\xC3\xA5n 1.pdf")),
      base + "HTTPGET_SingleFile.php?path=A%2FPl%C3%A5n%201.pdf&username=a%20b&password=p%26q%2Br%3D%23%25");
  c->setUserName(QString::fromUtf8("\xC3\x85sa"));
  // For photos the letter is replaced by _AAA_ and not percent-encoded, in the user name as well
  // as in the file name. Folder and file are joined by a slash before encoding, hence the %2F.
  EXPECT_EQ(
      QVServerAddresses::current().getUrlStringDownloadPhoto("Hus 1", QString::fromUtf8("Bild \xC3\x85.jpg")),
      base +
          "HTTPGET_Photo.php?username=_AAA_sa&password=p%26q%2Br%3D%23%25&path=Hus%201%2FBild%20_AAA_.jpg");
}

}  // namespace

namespace {

TEST_F(QVDataTransferTest, ASyncRefreshesDrawingsAndListsThemInsteadOfOpeningTheDrawingScreen) {
  ASSERT_TRUE(login("a b", "p&q+r=#%"));
  int reloads = 0;
  QObject::connect(QVDataTransfer::instance(), &QVDataTransfer::pdfsReloadWanted, [&] { ++reloads; });
  struct Case {
    bool newDrawing;
    int downloads;
  };
  // The first round adds a drawing and fetches just that one. In the second it is already stored
  // and current, so nothing is fetched, yet the list is still reloaded once.
  for (const Case& c : {Case{true, 1}, Case{false, 0}}) {
    SCOPED_TRACE(c.newDrawing);
    if (c.newDrawing) serverFile("Annex/Plan.pdf", testsupport::drawingBytes(9));
    server->clear();
    drawingScreens = 0;
    reloads = 0;
    // The test shows the progress itself before it starts the transfer, and the end of the sync
    // has to hide it.
    dt()->showProgressWithTitle("00105");
    // Set again in each round before the catalogue request; it decides that the chain ends with
    // the reload signal and leaves out the icons and the drawing screen.
    dt()->setIsDataTransferWhileSync(true);
    dt()->downloadProjectPdfsPlist();
    ASSERT_TRUE(waitFor([&] { return reloads > 0; }));
    testsupport::settle();
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(drawingScreens, 0);
    EXPECT_FALSE(dt()->isProgressShown());
    EXPECT_EQ(server->count("HTTPGET_SingleFile.php"), c.downloads);
    EXPECT_EQ(server->count("icons"), 0);
  }
  EXPECT_EQ(files::readAll(pzf() + "/Annex/Plan.pdf").value_or(""), serverBytes("Annex/Plan.pdf"));
}

}  // namespace
