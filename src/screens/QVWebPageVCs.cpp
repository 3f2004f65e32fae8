/*
 * Shows web pages as screens built on one shared base. The base asks the subclass for an address,
 * loads it or an error page in its place, and adds a close button; the subclasses supply address,
 * title and a few settings. The start/stop page can also call back into the application: links
 * with two special schemes are caught before they load and turned into calls of the export or save
 * callback. The newest screen of each kind is remembered, so that instance() can hand it out
 * again.
 */
#include "screens/QVWebPageVCs.h"

#include <QToolButton>
#include <QWebEngineView>

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "context/QVLoginInfo.h"
#include "context/QVWebAddress.h"
#include "exchange/QVServerAddresses.h"
#include "platform/Device.h"
#include "platform/Wiring.h"
#include "platform/ui/NavigationStack.h"
#include "platform/ui/Popover.h"

namespace {

bool isPhone() { return QVHelper::instance()->isIPhone(); }

const char kExportScheme[] = "ExportToPelkoServer";
const char kSaveScheme[] = "Save";
// The export screen's row of the company server.
constexpr int kExportRowServer = 1;

// The screen made last of each kind.
template <typename T>
QPointer<T>& last() {
  // Each T gets a static of its own. The pointer does not own the screen and turns null when the
  // screen is deleted, so instance() then makes a new one instead of returning a dangling pointer.
  static QPointer<T> screen;
  return screen;
}

template <typename T>
T* make() {
  auto* s = new T;
  last<T>() = s;
  return s;
}

template <typename T>
T* lastOrNew() {
  return last<T>() ? last<T>().data() : make<T>();
}

QUrl pageWithUserQuery(const QString& base) {
  // A blank base must stay an empty address; with the user query added it would no longer be
  // blank, and loadPage is to show its error page for it.
  if (base.trimmed().isEmpty()) return {};
  return webaddress::withQuery(base, webaddress::userQuery());
}

// Path and query do not count, so two pages of one site match. Ports are compared as written: an
// address with :443 and one without a port differ, even for https.
bool sameOrigin(const QUrl& a, const QUrl& b) {
  return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(-1) == b.port(-1);
}

}  // namespace

// ------------------------------------------------------------ shared

void QVWebPageVC::loadLayout(bool) { makeWebView(); }

void QVWebPageVC::viewDidLoad() {
  loadPage();
  addTopBarButtons();
}

void QVWebPageVC::loadPage() {
  setIsWebViewDelegate(true);
  // Built anew at each load, so the login or drawing current at that moment decides the address.
  pageUrl_ = buildUrl();
  if (!webaddress::isWebAddress(pageUrl_)) {
    // No address, or one that is no web page: nothing is fetched.
    loadErrorPage(QStringLiteral("This page has no web address."));
    return;
  }
  loadUrl(pageUrl_);
}

void QVWebPageVC::addTopBarButtons() {
  // close_ is looked at when the button is pressed, not here, so it may be set after the buttons
  // are made.
  auto close = [this] {
    if (close_)
      close_();
    else
      wiring::missing("web page screen close");
  };
  if (isPhone()) {
    QToolButton* b = makeBarButton(tr5("10013"), close);
    b->setObjectName("btnClose");
    setLeftBarItems({b});
    setRightBarItems({});
  } else {
    QToolButton* b = makeBarButton(tr5("10002"), close);
    b->setObjectName("btnClose");
    setRightBarItems({b});
  }
}

void QVWebPageVC::updateAllTextsAsPerLanguage() {
  setTitle(titleText());
  const auto right = rightBarItems();
  if (!right.isEmpty()) right.first()->setText(tr5("10002"));
}

void QVWebPageVC::viewWillAppear(bool animated) {
  WebScreen::viewWillAppear(animated);
  updateAllTextsAsPerLanguage();
  updatePopoverSize();
}

void QVWebPageVC::viewDidAppear(bool animated) {
  WebScreen::viewDidAppear(animated);
  if (isPhone()) setZoomRange(0.5, 6.0);
}

void QVWebPageVC::webViewDidFailLoadWithError(const QString& description) {
  WebScreen::webViewDidFailLoadWithError(description);
  loadErrorPage(description);
}

QSizeF QVWebPageVC::preferredContentSize() const {
  // The popover is square: in a parent 700 high it asks for 700 x 700. Without a parent, the
  // height of the device as it is now held is used.
  const double side = parentView_ ? parentView_->height() : device::orientedBounds().height();
  return QSizeF(side, side);
}

void QVWebPageVC::updatePopoverSize() { ui::fitEnclosingPopover(this, preferredContentSize()); }

// ------------------------------------------------------------ help

QVHelpVC* QVHelpVC::newInstance() {
  auto* s = make<QVHelpVC>();
  s->setScalesPageToFit(true);
  return s;
}
// Goes through newInstance() and not lastOrNew(), which would make the screen without setting
// scalesPageToFit.
QVHelpVC* QVHelpVC::instance() { return last<QVHelpVC>() ? last<QVHelpVC>().data() : newInstance(); }

QUrl QVHelpVC::buildUrl() const {
  const QVLoginInfo* login = QVHelper::instance()->loginInfoDB();
  // Without a login the base is empty, and the screen ends up on the error page.
  return pageWithUserQuery(login ? login->helpFileURL() : QString());
}

QString QVHelpVC::titleText() const { return tr5("10008"); }

// ------------------------------------------------------------ CAD project page

QVTarnoProjectWebVC* QVTarnoProjectWebVC::newInstance() {
  auto* s = make<QVTarnoProjectWebVC>();
  s->setScalesPageToFit(true);
  return s;
}
QVTarnoProjectWebVC* QVTarnoProjectWebVC::instance() {
  return last<QVTarnoProjectWebVC>() ? last<QVTarnoProjectWebVC>().data() : newInstance();
}

QUrl QVTarnoProjectWebVC::buildUrl() const {
  QVHelper* h = QVHelper::instance();
  const QVFolderInfo* folder = h->currentfolderInfo();
  const QString partial = h->getDrawingPartialPath(folder ? folder->currentPdfPathFile() : QString());
  // Unlike the other two pages, no user query is added here. Tolerant parsing accepts characters
  // such as a bare space in the drawing's path and encodes them.
  return QUrl(QVServerAddresses::current().getUrlStringUploadFileForTarnoServer(partial), QUrl::TolerantMode);
}

QString QVTarnoProjectWebVC::titleText() const { return tr5("01600"); }

// ------------------------------------------------------------ start/stop

QVStartStopVC* QVStartStopVC::newInstance() { return make<QVStartStopVC>(); }
// lastOrNew() is enough here, since newInstance() sets nothing beyond what make() does.
QVStartStopVC* QVStartStopVC::instance() { return lastOrNew<QVStartStopVC>(); }

void QVStartStopVC::registerLinkSchemes() {
  registerLinkScheme(QString::fromLatin1(kExportScheme));
  registerLinkScheme(QString::fromLatin1(kSaveScheme));
}

QUrl QVStartStopVC::buildUrl() const {
  const QVLoginInfo* login = QVHelper::instance()->loginInfoDB();
  return pageWithUserQuery(login ? login->startStopURL() : QString());
}

QString QVStartStopVC::titleText() const {
  const QVLoginInfo* login = QVHelper::instance()->loginInfoDB();
  return login ? login->startStopTitle() : QString();
}

void QVStartStopVC::viewDidAppear(bool animated) {
  // Reloaded at every appearance; this replaces a load still under way.
  loadPage();
  addTopBarButtons();
  QVWebPageVC::viewDidAppear(animated);
}

bool QVStartStopVC::shouldStartLoadWithRequest(const QUrl& url, QWebEnginePage::NavigationType) {
  // QUrl keeps schemes in lower case, so a link "Save:" arrives as "save"; the constants are
  // lowered too, or they would not match.
  const QString scheme = url.scheme().toLower();
  const bool isExport = scheme == QString::fromLatin1(kExportScheme).toLower();
  const bool isSave = scheme == QString::fromLatin1(kSaveScheme).toLower();
  if (!isExport && !isSave) return true;
  // Only the start/stop page itself may ask; a page it led to may not.
  const QUrl shown = wvwWebView() ? wvwWebView()->page()->url() : QUrl();
  // Judged by the page now shown, not by the link, and before either callback runs.
  if (!sameOrigin(shown, pageUrl())) return false;
  if (isExport) {
    if (startExport_)
      startExport_(kExportRowServer, false);
    else
      wiring::missing("start/stop export");
  } else {
    if (save_)
      save_();
    else
      wiring::missing("start/stop save");
  }
  // The link is a command and not a page, so the web view must not follow it, even when no
  // callback is set.
  return false;
}
