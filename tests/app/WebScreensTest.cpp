// The company's pages as the user meets them: help, start/stop, the CAD
// project page and the symbol forms, loaded by Qt WebEngine (offscreen)
// from the local company server, and the symbol picker that arms the
// symbol tool.
#include <QApplication>
#include <QLocale>
#include <QTcpServer>
#include <QTextEdit>
#include <QWebEngineView>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "context/QVLoginInfo.h"
#include "context/QVSettings.h"
#include "context/QVSymbolAllGroups.h"
#include "context/QVSymbolInfo.h"
#include "context/QVWebAddress.h"
#include "document/QVSymbolLayer.h"
#include "exchange/QVDataTransfer.h"
#include "exchange/QVExportOptions.h"
#include "exchange/QVExportVC.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationStack.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Window.h"
#include "screens/QVApp.h"
#include "screens/QVTermsAndConditionsVC.h"
#include "screens/QVWebPageVCs.h"
#include "support/ExchangeFixture.h"
#include "support/Input.h"
#include "support/PdfFixtures.h"
#include "support/TempDir.h"
#include "support/Wait.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVPdfContainerState.h"
#include "workspace/QVPdfContainerVC.h"
#include "workspace/QVPdfObjectsView.h"
#include "workspace/QVSymbolFormVC.h"
#include "workspace/QVSymbolSelectionVC.h"

namespace {

using testsupport::settle;
using testsupport::waitFor;
using Fields = QList<QPair<QString, QString>>;

// The page's text as the engine has it now.
QString pageText(ui::WebScreen *s) {
  // A null screen or one without a web view gives an empty string, so a caller's text check fails
  // instead of the process crashing.
  if (!s || !s->wvwWebView()) return {};
  // The engine answers through a callback, possibly after the five second wait below has run out
  // and this function has returned. The callback shares ownership of the slot, so a late answer
  // still writes to live memory. The optional tells "no answer yet" from a page whose text is
  // empty.
  auto result = std::make_shared<std::optional<QString>>();
  s->wvwWebView()->page()->toPlainText([result](const QString &t) { *result = t; });
  waitFor([&] { return result->has_value(); }, 5000);
  return result->value_or(QString());
}

// Once the load under way has ended.
bool showsText(ui::WebScreen *s, const QString &needle, int ms = 15000) {
  // While a load runs, the first operand ends the check, so text left from the page before cannot
  // satisfy the wait. Each check may itself block up to five seconds inside pageText.
  return waitFor([&] { return !s->isLoading() && pageText(s).contains(needle); }, ms);
}

// Gives the document as the engine serialises it, not the source it was fed. Attribute values come
// back in double quotes, which is why the tests look for color="red" although errorPageHtml writes
// color='red'. The screen must have a web view.
QString pageHtml(ui::WebScreen *s) {
  auto result = std::make_shared<std::optional<QString>>();
  s->wvwWebView()->page()->toHtml([result](const QString &t) { *result = t; });
  waitFor([&] { return result->has_value(); }, 5000);
  return result->value_or(QString());
}

// Returns before the script has run, so a caller has to wait for an effect of the click. The id is
// pasted into a single-quoted script string and must not hold a quote itself.
void clickLink(ui::WebScreen *s, const QString &id) {
  s->wvwWebView()->page()->runJavaScript(QString("document.getElementById('%1').click()").arg(id));
}

// A loopback port where nothing listens.
int closedPort() {
  // Port 0 lets the system pick a free port. The number has to be read before close(), because a
  // QTcpServer that no longer listens reports port 0.
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const int port = probe.serverPort();
  probe.close();
  return port;
}

// Every test on this fixture starts logged in with the drawing screen up. A fatal assertion in
// SetUp keeps the test body from running, so the bodies use vc() without checking it.
class WebScreens : public testsupport::ExchangeFixture {
 protected:
  // The base set-up comes first because its server supplies the address put into the environment
  // here. The sub-folder drawing is put on the server before the login, and openSubFolderDrawing
  // later opens it from the local drawing folder.
  void SetUp() override {
    ExchangeFixture::SetUp();
    qputenv("PELKO_CAD_SERVER_URL", server->rootUrl().toUtf8());
    const QString pdf = tmp.path() + "/drawn.pdf";
    ASSERT_TRUE(testsupport::writeDrawnPdf(pdf, {QSizeF(595, 842)}));
    // The assertion above guards this dereference: without a written PDF there would be no file
    // content to read back.
    serverFile("Office/Floor 1.pdf", *files::readAll(pdf));
    ui::Window *w = ui::Window::instance();
    // Window layout and the phone flag below both come from the current device profile, so a
    // derived fixture has to choose its profile before it calls this SetUp.
    w->applyDeviceProfile();
    w->show();
    QVHelper::instance()->setDeviceTypeAndIsValid();
    QVHelper::instance()->setIsIPhone(device::current().phone);
    // A user whose name and password hold a blank and the query's delimiters.
    ASSERT_TRUE(login("a b", "p&q+r=#%"));
    ASSERT_TRUE(waitForDrawingScreen());
  }
  // The default locale is put back here and not in the test that changes it, because a failed
  // ASSERT leaves a test body early and would carry the locale into the next test. Popovers are
  // released while the drawing screen is still the window's root.
  void TearDown() override {
    QLocale::setDefault(QLocale::c());
    if (QVPdfContainerVC::exists()) vc()->releasePopoverControllers();
    ui::Window::instance()->setRootScreen(nullptr);
    qunsetenv("PELKO_CAD_SERVER_URL");
    ExchangeFixture::TearDown();
  }

  QVPdfContainerVC *vc() const { return QVPdfContainerVC::instance(); }
  QVPdfObjectsView *canvas() const { return vc()->objectsView(); }
  bool idle() const { return !QVDataTransfer::instance()->isProgressShown(); }
  QString subFolderDrawing() const {
    return QVHelper::instance()->pathPelkoZezareFiles() + "/Office/Floor 1.pdf";
  }
  void openSubFolderDrawing() { openDrawingAndWait(subFolderDrawing()); }
  // Turns the recorded request into name and value pairs. A list keeps the order and any repeated
  // name, both of which a map would lose, so whole queries can be compared exactly. A request
  // without "Fields" gives an empty list.
  static Fields fieldsOf(const QVariantMap &last) {
    Fields out;
    for (const QVariant &f : last.value("Fields").toList())
      out << qMakePair(f.toList().value(0).toString(), f.toList().value(1).toString());
    return out;
  }
  // Null when the popover is null, when its content is no navigation stack, or when the top screen
  // is of another type. One ASSERT_NE on the result therefore covers all three cases.
  template <typename T>
  static T *topOf(ui::Popover *pop) {
    auto *stack = pop ? qobject_cast<ui::NavigationStack *>(pop->contentScreen()) : nullptr;
    return stack ? qobject_cast<T *>(stack->topScreen()) : nullptr;
  }
  // Looks at the canvas's direct sublayers only, in their order. The pointers own nothing and hold
  // only as long as the canvas keeps those layers.
  template <typename T>
  std::vector<T *> objects() const {
    std::vector<T *> out;
    for (const auto &l : vc()->canvas()->sublayers())
      if (auto *o = dynamic_cast<T *>(l.get())) out.push_back(o);
    return out;
  }

  // Both lambdas look up the canvas again when they are called, so a tap uses the gesture host and
  // transform of that moment. Points given to the finger are in the canvas layer's coordinates,
  // which is why a layer's position() can be tapped directly.
  testsupport::Finger finger{[this] { return canvas()->gestureHost(); },
                             [this](QPointF p) { return canvas()->layer()->sceneTransform().map(p); }};
};

// Checks the address twice: as the fields the server decoded, and in its encoded form, where a
// badly escaped blank or slash would show.
TEST_F(WebScreens, HelpAndCadPagesCarryTheUserAndTheDrawing) {
  // The start drawing is open after the login.
  vc()->btnHelp_click();
  QVHelpVC *help = topOf<QVHelpVC>(vc()->popControllerHelp());
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(showsText(help, "drawingpath=startup.pdf"));
  EXPECT_EQ(fieldsOf(server->last("pages")),
            (Fields{{"companyid", "42"}, {"username", "a b"}, {"drawingpath", "startup.pdf"}}));
  EXPECT_EQ(help->title(), "Help");
  // A square popover as high as the drawing screen.
  EXPECT_EQ(help->preferredContentSize(), QSizeF(vc()->height(), vc()->height()));
  ASSERT_FALSE(help->rightBarItems().isEmpty());
  // Inside a popover the closing item is on the right; the phone tests below find it on the left.
  help->rightBarItems().first()->click();
  EXPECT_FALSE(vc()->popControllerHelp()->isPopoverVisible());

  // A drawing in a sub-folder: its path below the drawing folder, the blank
  // encoded with the rest of the address.
  openSubFolderDrawing();
  vc()->releasePopoverControllers();
  vc()->btnHelp_click();
  // Looked up again because the popover that held the earlier help screen has been released.
  help = topOf<QVHelpVC>(vc()->popControllerHelp());
  ASSERT_NE(help, nullptr);
  // The fully encoded form is needed, since QUrl's default string form shows %20 as a blank. The
  // slashes within the drawing's path must arrive as %2F, so "Office/Floor 1.pdf" ends up as
  // Office%2FFloor%201.pdf.
  EXPECT_TRUE(help->pageUrl()
                  .toString(QUrl::FullyEncoded)
                  .endsWith("?companyid=42&username=a%20b&drawingpath=Pelko%"
                            "20Zezare%20Files%2FOffice%2FFloor%201.pdf"))
      << help->pageUrl().toString(QUrl::FullyEncoded).toStdString();
  ASSERT_TRUE(showsText(help, "drawingpath=Pelko Zezare Files/Office/Floor 1.pdf"));

  // The CAD project page after an export of that kind.
  emit QVDataTransfer::instance()->showTarnoProjectUrlOnWebViewWanted();
  // No wait stands between the signal and this lookup, so the slot has to put the page into the
  // popover before the emit returns.
  QVTarnoProjectWebVC *cad = topOf<QVTarnoProjectWebVC>(vc()->popControllerWebView());
  ASSERT_NE(cad, nullptr);
  ASSERT_TRUE(showsText(cad, "path="));
  const Fields cadFields = fieldsOf(server->last("cad"));
  // Fatal, so that the indexes below stay in range.
  ASSERT_EQ(cadFields.size(), 4);
  EXPECT_EQ(cadFields[0], qMakePair(QString("companyid"), QString("42")));
  EXPECT_EQ(cadFields[1], qMakePair(QString("userid"), QString("1003")));
  // Unlike the help page's query, this one carries the drawing's path without ".pdf".
  EXPECT_EQ(cadFields[2].second, "Pelko Zezare Files/Office/Floor 1");
  EXPECT_EQ(cad->title(), "CAD project");
}

TEST_F(WebScreens, AnUnreachablePageShowsTheRedErrorText) {
  // Replaced before the click, so that the help page loads from a port that refuses the
  // connection.
  QVHelper::instance()->loginInfoDB()->setHelpFileURL(
      QString("http://127.0.0.1:%1/help.html").arg(closedPort()));
  vc()->btnHelp_click();
  QVHelpVC *help = topOf<QVHelpVC>(vc()->popControllerHelp());
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(waitFor([&] { return pageHtml(help).contains("color=\"red\""); }));
  EXPECT_TRUE(pageText(help).contains("ERR_CONNECTION_REFUSED"));
  // A failed load has to switch the indicator off just as a finished one does.
  EXPECT_FALSE(ui::WebScreen::isNetworkActivityIndicatorVisible());

  // A description goes into the page as text, never as markup.
  EXPECT_EQ(ui::WebScreen::errorPageHtml("<img src=x onerror=alert(1)> & co"),
            "<html><center><font size=+3.5 color='red'><br>&lt;img src=x "
            "onerror=alert(1)&gt; &amp; "
            "co</font></center></html>");
}

// The page's links do not all navigate: two of them start work in the app. The test checks that
// this works on the page's own origin, still works after the page is reopened, and stops once the
// view has moved to another origin.
TEST_F(WebScreens, StartStopLinksExportOrSaveOnlyFromItsOwnPage) {
  vc()->btnStartStop_click();
  QVStartStopVC *page = topOf<QVStartStopVC>(vc()->popControllerStartStop());
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(showsText(page, "Export the drawing"));
  EXPECT_EQ(page->title(), "Start/Stop");
  EXPECT_EQ(page->preferredContentSize(), QSizeF(450, 250));
  // Kept for two later checks: the export link must leave this address unchanged, and the move to
  // the second server is recognised by a port that differs from it.
  const QUrl shown = page->wvwWebView()->url();

  // "exporttopelkoserver:" in lower case: the export to the company server
  // starts (it asks what to send), the page stays.
  clickLink(page, "export");
  ASSERT_TRUE(
      waitFor([&] { return QVExportVC::instance() && QVExportVC::instance()->alertViewExportOptions(); }));
  EXPECT_EQ(QVDataTransfer::instance()->exportOptionOrder1(), EXPORT_DESTINATION_SERVER);
  // Gives a wrongly started navigation time to show itself; compared at once, the address would
  // still be the old one and the check would prove nothing.
  settle();
  EXPECT_EQ(page->wvwWebView()->url(), shown);
  testsupport::dismissAlerts();

  // "SAVE:" in capitals: the drawing's data goes to the server.
  const int uploads = server->count("HTTPPOST_ReceiveFile.php");
  clickLink(page, "save");
  // Waits for the upload to reach the server and also for the transfer to end, so that none is
  // still running when the page is opened again.
  ASSERT_TRUE(waitFor([&] { return server->count("HTTPPOST_ReceiveFile.php") > uploads && idle(); }, 15000));

  // Reopened, it loads again; an ordinary link is followed.
  vc()->btnStartStop_click();
  ASSERT_TRUE(showsText(page, "Export the drawing"));
  clickLink(page, "next");
  ASSERT_TRUE(showsText(page, "No entries yet."));

  // The same links on a page of another origin do nothing.
  testsupport::TempDir otherData;
  QDir().mkpath(otherData.path() + "/7");
  // An origin is made up of scheme, host and port, so a second server on its own port is foreign
  // to the page even on the same machine. The folder made above bears the number in the record's
  // fourth tab-separated field.
  testsupport::LocalServer other(otherData.path(), {"x\ty\t1\t7\tPelko Zezare"});
  ASSERT_TRUE(other.isRunning());
  page->wvwWebView()->page()->runJavaScript(
      QString("location.href = '%1/pages/startstop.html'").arg(other.rootUrl()));
  // The script only starts the navigation. Without this wait, showsText could be satisfied by a
  // page of the first server.
  const bool moved = waitFor([&] { return page->wvwWebView()->url().port() != shown.port(); });
  ASSERT_TRUE(moved) << page->wvwWebView()->url().toString().toStdString() << " "
                     << pageText(page).toStdString();
  // The links exist only once the foreign page has loaded. Clicking earlier would do nothing for
  // the wrong reason.
  ASSERT_TRUE(showsText(page, "Export the drawing"));
  const int before = server->count("HTTPPOST_ReceiveFile.php");
  // Clears alerts left from earlier steps, so that the check for an empty list below speaks only
  // of the two clicks that follow.
  testsupport::dismissAlerts();
  clickLink(page, "export");
  clickLink(page, "save");
  // That nothing happens cannot be waited for, so a fixed pause gives an alert or an upload time
  // to appear.
  settle(300);
  EXPECT_TRUE(ui::Alert::openAlerts().isEmpty());
  EXPECT_EQ(server->count("HTTPPOST_ReceiveFile.php"), before);
  // Still on the second server's port: the two links did not lead back to the first server either.
  EXPECT_EQ(page->wvwWebView()->url().port(), QUrl(other.rootUrl()).port());
}

// Replacing a load aborts it, and the engine reports an abort as a load that failed. The test
// makes sure that such a report neither paints the error page nor disturbs the indicator of the
// load that took over.
TEST_F(WebScreens, AStartStopLoadReplacedByTheNextAppearanceShowsNoError) {
  vc()->btnStartStop_click();
  QVStartStopVC *page = topOf<QVStartStopVC>(vc()->popControllerStartStop());
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(showsText(page, "Export the drawing"));
  // An appearance's load stalls at the server; the next appearance's load
  // replaces it while it is still under way.
  server->fault("startstop.html", "stall", 500, 2000, 1);
  // Taken before the appearance, so that the wait below can tell the new request from earlier
  // ones.
  const int asked = server->count("pages");
  page->dispatchDidAppear(false);
  // Only when the request has reached the server is the first load certainly under way. A second
  // appearance before that might not replace anything.
  ASSERT_TRUE(waitFor([&] { return server->count("pages") > asked; }));
  EXPECT_TRUE(ui::WebScreen::isNetworkActivityIndicatorVisible());
  page->dispatchDidAppear(false);
  ASSERT_TRUE(showsText(page, "Export the drawing"));
  // Leaves time for a late report from the aborted load, which could otherwise put up the error
  // page after the checks.
  settle(300);
  EXPECT_FALSE(pageHtml(page).contains("color=\"red\""));
  EXPECT_FALSE(ui::WebScreen::isNetworkActivityIndicatorVisible());

  // Leaving stops a load under way and hides the indicator.
  server->fault("startstop.html", "stall", 500, 2000, 1);
  page->dispatchDidAppear(false);
  ASSERT_TRUE(waitFor([&] { return ui::WebScreen::isNetworkActivityIndicatorVisible(); }));
  vc()->btnStartStopClose_click();
  // Checked without waiting: closing has to stop the load before the click handler returns.
  EXPECT_FALSE(page->isLoading());
  EXPECT_FALSE(ui::WebScreen::isNetworkActivityIndicatorVisible());
}

// Follows one symbol from the picker to its web form: picking arms the tool, a tap places the
// symbol, a tap on it selects it, and the form command works on the selected object.
TEST_F(WebScreens, PickedSymbolIsPlacedByOneTapAndItsFormShowsItsPlace) {
  // The picker lists the login reply's catalogue (Safety: Fire, First aid).
  vc()->btnSymbols_click();
  QVSymbolSelectionVC *picker = topOf<QVSymbolSelectionVC>(vc()->popControllerSymbols());
  ASSERT_NE(picker, nullptr);
  ASSERT_EQ(picker->numberOfSectionsInTableView(), 1);
  ASSERT_EQ(picker->tvwPlacemarks()->topLevelItem(0)->childCount(), 2);
  EXPECT_EQ(picker->tvwPlacemarks()->topLevelItem(0)->text(0), "Safety");
  EXPECT_FALSE(picker->tvwPlacemarks()->topLevelItem(0)->child(0)->icon(0).isNull());
  QTreeWidgetItem *row = picker->tvwPlacemarks()->topLevelItem(0)->child(0);
  // Copied before the pick, since the row belongs to the picker, which the pick closes.
  const QString name = row->text(0);
  emit picker->tvwPlacemarks()->itemClicked(row, 0);
  EXPECT_FALSE(vc()->popControllerSymbols()->isPopoverVisible());
  EXPECT_EQ(QVHelper::instance()->settings()->currentCommand(), COMMAND_PLACE_SYMBOL);

  // One tap places one symbol; the second tap selects, nothing more.
  finger.tap({300, 300});
  ASSERT_EQ(objects<QVSymbolLayer>().size(), 1u);
  // A tap on a bare spot. Had the tool stayed armed, it would place a second symbol here and the
  // count of one below would fail.
  finger.tap({500, 500});
  finger.tap(objects<QVSymbolLayer>()[0]->position());
  ASSERT_EQ(objects<QVSymbolLayer>().size(), 1u);
  // The canvas owns the layer, and nothing below removes it, so the plain pointer stays good to
  // the end of the test.
  QVSymbolLayer *symbol = objects<QVSymbolLayer>()[0];
  EXPECT_EQ(vc()->state()->selectedObject().get(), symbol);
  EXPECT_EQ(symbol->symbolInfo->symbolName(), name);

  // Its form opens from the go-to-form command, pushed onto the stack.
  symbol->setPosition(QPointF(120.5, 80));
  // Swedish writes a decimal comma. The query must still hold 120.500000 with a point, so number
  // formatting that follows the default locale would fail the checks below. TearDown restores the
  // locale.
  QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
  vc()->btnGoToForm_click();
  auto *form = qobject_cast<QVSymbolFormVC *>(vc()->navigationStack()->topScreen());
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(showsText(form, "x_position=120.500000"));
  // Compares names, values and order in one go. Coordinates carry six decimals, so 80 arrives as
  // 80.000000. There are nine fields here, against eight in the next test, whose form address has
  // no query of its own and yields no leading "form" field.
  EXPECT_EQ(fieldsOf(server->last("forms")), (Fields{{"form", symbol->symbolInfo->symbolId()},
                                                     {"companyid", "42"},
                                                     {"number", symbol->captionText()},
                                                     {"username", "a b"},
                                                     {"symbol", name},
                                                     {"symbolId", symbol->symbolInfo->symbolId()},
                                                     {"drawingpath", "startup.pdf"},
                                                     {"x_position", "120.500000"},
                                                     {"y_position", "80.000000"}}));
  EXPECT_TRUE(vc()->navigationStack()->isToolbarHidden());
  form->btnBack_Click();
  // Going back may finish only after the call has returned, so the toolbar is checked once the
  // drawing screen is on top again.
  ASSERT_TRUE(waitFor([&] { return vc()->navigationStack()->topScreen() == vc(); }));
  EXPECT_FALSE(vc()->navigationStack()->isToolbarHidden());
}

TEST_F(WebScreens, FormQueryKeepsEachValueWholeOnEveryDrawing) {
  openSubFolderDrawing();
  auto info = std::make_shared<QVSymbolInfo>();
  // These values hold what a query gives a meaning to: an unescaped & would start a new field, =
  // would split name from value, # would cut the rest off, and + could be read as a blank.
  info->setSymbolId("S&1=2");
  info->setSymbolName("Fire & smoke #2 +");
  info->setFormURL(server->rootUrl() + "/forms/symbol.html");
  auto symbol = QVSymbolLayer::initWithPosition(vc()->state()->objects(), QPointF(10, 20), *info, "7");
  auto *layer = symbol.get();
  vc()->canvas()->addSublayer(symbol);
  // The form command takes no argument and uses the selected object, so the new layer has to be
  // selected by a tap first.
  finger.tap(layer->position());
  ASSERT_EQ(vc()->state()->selectedObject().get(), layer);
  vc()->btnGoToForm_click();
  auto *form = qobject_cast<QVSymbolFormVC *>(vc()->navigationStack()->topScreen());
  ASSERT_NE(form, nullptr);
  // y_position is the last field, so seeing it means the query arrived to its end.
  ASSERT_TRUE(showsText(form, "y_position=20.000000"));
  const Fields got = fieldsOf(server->last("forms"));
  // An unescaped & in the name or id would raise this count, and a # would lower it.
  ASSERT_EQ(got.size(), 8);
  EXPECT_EQ(got[3], qMakePair(QString("symbol"), QString("Fire & smoke #2 +")));
  EXPECT_EQ(got[4], qMakePair(QString("symbolId"), QString("S&1=2")));
  EXPECT_EQ(got[5], qMakePair(QString("drawingpath"), QString("Pelko Zezare Files/Office/Floor 1.pdf")));
  // A drawing from outside the drawing folder (a mail attachment) is named
  // by its file name, never by where it lies on the device.
  QVFolderInfo *folder = QVHelper::instance()->currentfolderInfo();
  // Only the path in the shared folder info is swapped, and no such file is created. The real path
  // is put back before the test goes on, as later queries are built from it.
  const QString open = folder->currentPdfPathFile();
  folder->setCurrentPdfPathFile(tmp.path() + "/mail/Plan B.pdf");
  EXPECT_EQ(webaddress::drawingPathForQuery(), "Plan B.pdf");
  folder->setCurrentPdfPathFile(open);
  form->btnBack_Click();
  ASSERT_TRUE(waitFor([&] { return vc()->navigationStack()->topScreen() == vc(); }));

  // A form address that is no web page is not opened.
  const int forms = server->count("forms");
  for (const QString &address : {QString("file:///etc/passwd"), QString("javascript:alert(1)"), QString()}) {
    // Changes the symbol held by the placed layer, not the info object built at the top of the
    // test.
    layer->symbolInfo->setFormURL(address);
    EXPECT_FALSE(QVSymbolFormVC::formUrl(*layer).isValid()) << address.toStdString();
  }
  layer->symbolInfo->setFormURL("file:///etc/passwd");
  // Taps only if the selection was lost while the form was open.
  if (vc()->state()->selectedObject().get() != layer) finger.tap(layer->position());
  vc()->btnGoToForm_click();
  form = qobject_cast<QVSymbolFormVC *>(vc()->navigationStack()->topScreen());
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(showsText(form, "no web form"));
  // The form screen still opens and shows a message, but no request for a form has reached the
  // server.
  EXPECT_EQ(server->count("forms"), forms);
}

// A presentation asked for from the form is put off until the caller has returned to the event
// loop, so code after the call still finds the form on top.
TEST_F(WebScreens, APresentationFromTheFormHappensAfterTheCallerReturned) {
  auto info = std::make_shared<QVSymbolInfo>();
  info->setFormURL(server->rootUrl() + "/forms/symbol.html");
  auto symbol = QVSymbolLayer::initWithPosition(vc()->state()->objects(), QPointF(10, 20), *info, "7");
  vc()->canvas()->addSublayer(symbol);
  finger.tap(symbol->position());
  vc()->btnGoToForm_click();
  auto *form = qobject_cast<QVSymbolFormVC *>(vc()->navigationStack()->topScreen());
  ASSERT_NE(form, nullptr);
  auto *next = QVApp::newTermsScreen();
  bool completed = false;
  // The completion writes to a local variable through a reference, so the test has to stay in this
  // scope until it has run.
  form->presentViewController(next, true, [&] { completed = true; });
  // Both checks come before any event is processed. A presentation carried out inside the call
  // would fail them.
  EXPECT_EQ(vc()->navigationStack()->topScreen(), form);
  EXPECT_FALSE(completed);
  ASSERT_TRUE(waitFor([&] { return completed; }));
  EXPECT_EQ(vc()->navigationStack()->topScreen(), next);

  // The terms screen: the fixed text, read only, and back.
  auto *terms = qobject_cast<QVTermsAndConditionsVC *>(next);
  ASSERT_NE(terms, nullptr);
  EXPECT_EQ(terms->title(), "Terms and conditions");
  EXPECT_EQ(terms->txtViwContent()->toPlainText(), QVHelper::getTermsAndConditionsInfo());
  EXPECT_TRUE(terms->txtViwContent()->isReadOnly());
  terms->leftBarItems().first()->click();
  ASSERT_TRUE(waitFor([&] { return vc()->navigationStack()->topScreen() == form; }));
}

// On the phone the screens are pushed, their close item is the left one.
class WebScreensOnPhone : public WebScreens {
 protected:
  // The profile goes first because the base SetUp lays out the window and sets the phone flag from
  // it.
  void SetUp() override {
    device::setCurrent(*device::profileNamed("phone"));
    WebScreens::SetUp();
  }
  // The base clears its screens while the phone profile still holds. Then the tablet profile is
  // set and applied to the window, a single instance that later tests share.
  void TearDown() override {
    WebScreens::TearDown();
    device::setCurrent(*device::profileNamed("tablet"));
    ui::Window::instance()->applyDeviceProfile();
  }
};

TEST_F(WebScreensOnPhone, PagesAndThePickerArePushedAndCloseOnTheLeft) {
  ASSERT_TRUE(QVHelper::instance()->isIPhone());
  ui::NavigationStack *nav = vc()->navigationStack();
  vc()->btnHelp_click();
  auto *help = qobject_cast<QVHelpVC *>(nav->topScreen());
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(showsText(help, "drawingpath=startup.pdf"));
  // Ctrl and the wheel zoom, within the phone's range (the engine stops at 5).
  QWidget *input = help->wvwWebView()->focusProxy() ? help->wvwWebView()->focusProxy() : help->wvwWebView();
  // Events go to the web view's focus proxy where there is one, since that child widget takes the
  // input for the view. A delta of 120 is one notch of a common mouse wheel.
  auto wheel = [&](int steps, int delta) {
    for (int i = 0; i < steps; ++i) {
      QWheelEvent e(QPointF(20, 20), input->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, delta),
                    Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(input, &e);
    }
  };
  // Forty notches are more than the range needs, so the scale has to stop at its lower limit of
  // 0.5. The same number upwards then has to stop at 5.0.
  wheel(40, -120);
  EXPECT_NEAR(help->zoomScale(), 0.5, 1e-6);
  wheel(40, 120);
  EXPECT_NEAR(help->zoomScale(), 5.0, 1e-6);
  ASSERT_EQ(help->leftBarItems().size(), 1);
  EXPECT_EQ(help->leftBarItems().first()->text(), "Back");
  help->leftBarItems().first()->click();
  ASSERT_TRUE(waitFor([&] { return nav->topScreen() == vc(); }));

  vc()->btnSymbols_click();
  auto *picker = qobject_cast<QVSymbolSelectionVC *>(nav->topScreen());
  ASSERT_NE(picker, nullptr);
  // The picker has no item on the right when it is pushed, so the left one is the only way back
  // without picking.
  EXPECT_TRUE(picker->rightBarItems().isEmpty());
  ASSERT_EQ(picker->leftBarItems().size(), 1);
  QTreeWidgetItem *row = picker->tvwPlacemarks()->topLevelItem(0)->child(1);
  emit picker->tvwPlacemarks()->itemClicked(row, 0);
  ASSERT_TRUE(waitFor([&] { return nav->topScreen() == vc(); }));
  EXPECT_EQ(QVHelper::instance()->settings()->currentCommand(), COMMAND_PLACE_SYMBOL);
}

// Runs without the fixture, so there is no server and no login: the catalogue is built by hand and
// handed to the shared helper.
TEST(SymbolPicker, PopoverSizeFollowsTheCatalogue) {
  // 2 groups, 7 symbols, the longest name 20 characters: 270 x 408.
  QVariantMap groups;
  // Builds one group as a map from "0", "1" and so on to a symbol's fields, with the name doubling
  // as the id.
  auto symbolsOf = [](const QStringList &names) {
    QVariantMap m;
    for (int i = 0; i < names.size(); ++i)
      m[QString::number(i)] = QVariantMap{
          {"SymbolID", names[i]}, {"SymbolName", names[i]}, {"FormIcon", ""}, {"FormURL", ""}};
    return m;
  };
  // "Fire door 60 minutes" is the name of 20 characters, and three symbols here plus four in the
  // next group make the seven.
  groups["Doors"] = symbolsOf({"Door", "Fire door 60 minutes", "Gate"});
  groups["Signs"] = symbolsOf({"Exit", "Fire", "Aid", "Stairs"});
  auto catalogue = QVSymbolAllGroups::initWithDictionary(groups);
  // The counts asserted below are taken after this separate step, which reads the dictionary
  // handed over above.
  catalogue->readGroupsAndSymbols();
  ASSERT_EQ(catalogue->groupsCount(), 2);
  ASSERT_EQ(catalogue->allSymbolsCount(), 7);
  ASSERT_EQ(catalogue->nMaxCharacters(), 20);
  // Has to come before the picker is made, which is given no catalogue and takes it from here.
  QVHelper::instance()->setSymbolAllGroups(catalogue);
  std::unique_ptr<QVSymbolSelectionVC> picker(QVSymbolSelectionVC::newInstance(nullptr));
  // Checked before the view is loaded, so the size has to follow from the catalogue alone and not
  // from laid-out rows.
  EXPECT_EQ(picker->preferredContentSize(), QSizeF(270, 408));
  picker->loadViewIfNeeded();
  EXPECT_EQ(picker->tvwPlacemarks()->topLevelItemCount(), 2);
  EXPECT_FALSE(picker->canEditRowAtIndexPath(0, 0));
  // Always reached, because only EXPECTs follow the call that set the catalogue. Later tests thus
  // do not find it in the shared helper.
  QVHelper::instance()->setSymbolAllGroups(nullptr);
}

}  // namespace
