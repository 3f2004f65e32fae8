/*
 * Hosts a web engine view inside a screen and turns the engine's signals into the screen's load
 * hooks. A navigation passes from WebPage to navigationRequested and on to
 * shouldStartLoadWithRequest, while load reports arrive in loadingChanged, which updates loading_
 * and calls the matching hook. The view can vanish on a memory warning, so the methods that use it
 * check webView_ first. The link schemes and the activity flag are shared by all web screens, and
 * schemes must be registered before the first screen is made.
 */
#include "platform/ui/web/WebScreen.h"

#include <QEvent>
#include <QSet>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <QWheelEvent>
#include <algorithm>
#include <unistd.h>

namespace ui {

namespace {

// The engine's own zoom limits.
constexpr double kEngineMinZoom = 0.25;
constexpr double kEngineMaxZoom = 5.0;

bool g_activityVisible = false;
// Chromium's net::ERR_ABORTED.
constexpr int kErrAborted = -3;

// A function-local set is built on first call, so registration works however early it happens.
QSet<QString>& linkSchemes() {
  static QSet<QString> schemes;
  return schemes;
}

// Answers a link scheme's request that got past the screen: nothing loads.
class RefusingHandler : public QWebEngineUrlSchemeHandler {
 public:
  void requestStarted(QWebEngineUrlRequestJob* job) override {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
  }
};

// One handler serves every profile and is left alive on purpose, since profiles keep a pointer to
// it. A scheme that already has a handler is skipped, because views may share a profile and this
// runs for each new view.
void installLinkSchemeHandlers(QWebEngineProfile* profile) {
  static RefusingHandler* handler = new RefusingHandler;
  for (const QString& s : linkSchemes()) {
    const QByteArray name = s.toLatin1();
    if (!profile->urlSchemeHandler(name)) profile->installUrlSchemeHandler(name, handler);
  }
}

}  // namespace

// ------------------------------------------------------------ page

WebPage::WebPage(WebScreen* screen, QObject* parent) : QWebEnginePage(parent), screen_(screen) {}

// For a link scheme the screen is told but its answer is ignored: the result is false, so the page
// stays where it is. For other addresses the screen decides, and if it is already gone the
// navigation goes ahead.
bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  if (linkSchemes().contains(url.scheme().toLower())) {
    if (screen_) screen_->navigationRequested(url, type, isMainFrame);
    return false;
  }
  return screen_ ? screen_->navigationRequested(url, type, isMainFrame) : true;
}

// ------------------------------------------------------------ screen

void WebScreen::registerLinkScheme(const QString& scheme) {
  // Lower case here matches the lower-cased lookup in acceptNavigationRequest; a name given in two
  // spellings is registered once.
  const QString name = scheme.toLower();
  if (linkSchemes().contains(name)) return;
  linkSchemes().insert(name);
  QWebEngineUrlScheme s(name.toLatin1());
  s.setSyntax(QWebEngineUrlScheme::Syntax::Path);
  QWebEngineUrlScheme::registerScheme(s);
}

void WebScreen::prepareEngine() {
  static bool done = false;
  if (done) return;
  done = true;
  // A value already in the environment wins, so whoever starts the process can still choose.
  if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

WebScreen::WebScreen(QWidget* parent) : Screen(parent) { prepareEngine(); }

WebScreen::~WebScreen() {
  // The indicator is one flag for the whole process, so a screen without a load under way must
  // leave it alone.
  if (loading_) setNetworkActivityIndicatorVisible(false);
}

bool WebScreen::isNetworkActivityIndicatorVisible() { return g_activityVisible; }
void WebScreen::setNetworkActivityIndicatorVisible(bool visible) { g_activityVisible = visible; }

QWebEngineView* WebScreen::makeWebView() {
  auto* view = new QWebEngineView(this);
  view->setObjectName("wvwWebView");
  // The page is a child of the view and is deleted with it; the page's pointer back to the screen
  // clears itself if the screen goes first.
  auto* page = new WebPage(this, view);
  installLinkSchemeHandlers(page->profile());
  view->setPage(page);
  connect(page, &QWebEnginePage::loadingChanged, this, &WebScreen::loadingChanged);
  connect(page, &QWebEnginePage::contentsSizeChanged, this, [this] { fitToWidth(); });
  if (!layout()) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
  }
  layout()->addWidget(view);
  view->installEventFilter(this);
  webView_ = view;
  return view;
}

QUrl WebScreen::currentUrl() const { return webView_ ? webView_->url() : QUrl(); }

void WebScreen::loadUrl(const QUrl& url) {
  if (!webView_) return;
  // Under way from now on, before the engine reports its start.
  loading_ = true;
  webView_->load(url);
}

QString WebScreen::errorPageHtml(const QString& description) {
  return QStringLiteral("<html><center><font size=+3.5 color='red'><br>%1</font></center></html>")
      .arg(description.toHtmlEscaped());
}

void WebScreen::loadErrorPage(const QString& description) {
  if (!webView_) return;
  loading_ = true;
  webView_->setHtml(errorPageHtml(description), QUrl());
}

// Clears loading_ directly instead of waiting for the engine's stopped report, which
// loadingChanged drops once the delegate is off.
void WebScreen::stopLoading() {
  if (webView_ && loading_) webView_->stop();
  loading_ = false;
}

// Narrows the range to what the engine accepts: 0.1 to 8 becomes 0.25 to 5. The resulting minimum
// must not exceed the maximum, because zoomBy hands both to std::clamp.
void WebScreen::setZoomRange(double minimum, double maximum) {
  minZoom_ = std::max(minimum, kEngineMinZoom);
  maxZoom_ = std::min(maximum, kEngineMaxZoom);
}

double WebScreen::zoomScale() const { return webView_ ? webView_->zoomFactor() : 1.0; }

void WebScreen::zoomBy(double factor) {
  if (!webView_) return;
  webView_->setZoomFactor(std::clamp(webView_->zoomFactor() * factor, minZoom_, maxZoom_));
}

bool WebScreen::eventFilter(QObject* watched, QEvent* event) {
  // The engine's render widget, made later, takes the input: watch it too.
  if (event->type() == QEvent::ChildAdded && watched == webView_) {
    if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
      child->installEventFilter(this);
  }
  if (event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    // A wheel turn with Ctrl is consumed here, so the page does not scroll as well. From 1.0 one
    // step up gives 1.1, and one step down returns to 1.0.
    if (wheel->modifiers() & Qt::ControlModifier) {
      zoomBy(wheel->angleDelta().y() > 0 ? 1.1 : 1.0 / 1.1);
      return true;
    }
  }
  return Screen::eventFilter(watched, event);
}

// Runs whenever the page's contents change size and only ever zooms out. At zoom 1.0 a 320 wide
// view with 980 wide contents gets 320 / 980, about 0.33. The spare pixel in the test keeps
// rounding from causing another zoom, and the engine's limits apply here, not the user's range.
void WebScreen::fitToWidth() {
  if (!scalesPageToFit_ || !webView_ || webView_->width() <= 0) return;
  const double contents = webView_->page()->contentsSize().width();
  if (contents <= webView_->width() + 1) return;
  const double zoom = webView_->zoomFactor() * webView_->width() / contents;
  webView_->setZoomFactor(std::clamp(zoom, kEngineMinZoom, kEngineMaxZoom));
}

bool WebScreen::navigationRequested(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame) {
  (void)isMainFrame;
  return shouldStartLoadWithRequest(url, type);
}

// loading_ changes before the hook runs, so a hook that calls isLoading gets the new state. With
// the delegate off, reports change nothing.
void WebScreen::loadingChanged(const QWebEngineLoadingInfo& info) {
  if (!isDelegate_) return;
  switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
      loading_ = true;
      webViewDidStartLoad();
      break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
      loading_ = false;
      webViewDidFinishLoad();
      break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
      // Stopped, replaced by the next load, or a link the screen took.
      loading_ = false;
      setNetworkActivityIndicatorVisible(false);
      break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
      loading_ = false;
      // A load replaced by a newer one ends as aborted: not the user's failure.
      if (info.errorCode() == kErrAborted) {
        setNetworkActivityIndicatorVisible(false);
        break;
      }
      webViewDidFailLoadWithError(info.errorString());
      break;
  }
}

// Turning the delegate off keeps late reports from lighting the indicator again for a hidden
// screen. It stays off until setIsWebViewDelegate(true) is called.
void WebScreen::viewWillDisappear(bool animated) {
  Screen::viewWillDisappear(animated);
  stopLoading();
  setIsWebViewDelegate(false);
  setNetworkActivityIndicatorVisible(false);
}

void WebScreen::didReceiveMemoryWarning() {
  Screen::didReceiveMemoryWarning();
  // Deletion waits for the event loop, but the pointer is cleared at once, so loadUrl and zoomBy
  // do nothing until makeWebView is called again.
  if (webView_) webView_->deleteLater();
  webView_ = nullptr;
}

}  // namespace ui
