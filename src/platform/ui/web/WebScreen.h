#pragma once
// A screen that shows one web page (Qt WebEngine): load started, finished
// and failed hooks, the links the screen acts on instead of following them,
// the shared network activity indicator, the error page, fit-to-width and a
// zoom range. Only the libraries whose screens show pages link this one.

#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "platform/ui/Screen.h"

class QWebEngineLoadingInfo;

namespace ui {

class WebScreen;

// The page of a web screen; its navigation requests go to the screen first.
class WebPage : public QWebEnginePage {
  Q_OBJECT
 public:
  WebPage(WebScreen* screen, QObject* parent);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

 private:
  QPointer<WebScreen> screen_;
};

class WebScreen : public Screen {
  Q_OBJECT
 public:
  explicit WebScreen(QWidget* parent = nullptr);
  ~WebScreen() override;

  // Link schemes a page may use to ask the application for something: its
  // requests reach shouldStartLoadWithRequest and are never loaded. Call
  // before the first web screen is made (the engine takes them once).
  static void registerLinkScheme(const QString& scheme);

  // The sandbox stays on, except for a process running as root (containers,
  // CI), where Chromium cannot start with it. Called before the first page.
  static void prepareEngine();

  // Made by the screen's layout (makeWebView); null after a memory warning.
  QWebEngineView* wvwWebView() const { return webView_; }
  // The page shown (the address of the load under way or the last one).
  QUrl currentUrl() const;
  bool isLoading() const { return loading_; }

  void loadUrl(const QUrl& url);
  // The red error page with the (escaped) description, without base address.
  void loadErrorPage(const QString& description);
  static QString errorPageHtml(const QString& description);
  void stopLoading();

  // Pages wider than the view are zoomed out to its width.
  void setScalesPageToFit(bool fit) { scalesPageToFit_ = fit; }
  bool scalesPageToFit() const { return scalesPageToFit_; }
  // The range of the user's zoom (pinch, Ctrl and the wheel); the engine
  // itself stops at 0.25 and 5.
  void setZoomRange(double minimum, double maximum);
  double minimumZoomScale() const { return minZoom_; }
  double maximumZoomScale() const { return maxZoom_; }
  void zoomBy(double factor);
  double zoomScale() const;

  // While a web screen shows a load under way; the window may draw it.
  static bool isNetworkActivityIndicatorVisible();
  static void setNetworkActivityIndicatorVisible(bool visible);

  // The screen's part in a load. A load that another replaced or that was
  // stopped does not count as failed.
  virtual void webViewDidStartLoad() { setNetworkActivityIndicatorVisible(true); }
  virtual void webViewDidFinishLoad() { setNetworkActivityIndicatorVisible(false); }
  virtual void webViewDidFailLoadWithError(const QString& description) {
    (void)description;
    setNetworkActivityIndicatorVisible(false);
  }
  // False keeps the page where it is; link schemes end here either way.
  virtual bool shouldStartLoadWithRequest(const QUrl& url, QWebEnginePage::NavigationType type) {
    (void)url;
    (void)type;
    return true;
  }

  void viewWillDisappear(bool animated) override;
  void didReceiveMemoryWarning() override;

 protected:
  // Puts a web view filling the screen (a layout's part).
  QWebEngineView* makeWebView();
  // Stops being told about the page's loads (as when it goes off screen).
  void setIsWebViewDelegate(bool delegate) { isDelegate_ = delegate; }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class WebPage;
  bool navigationRequested(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame);
  void loadingChanged(const QWebEngineLoadingInfo& info);
  void fitToWidth();

  QPointer<QWebEngineView> webView_;
  bool scalesPageToFit_ = false;
  bool isDelegate_ = true;
  bool loading_ = false;
  double minZoom_ = 0.25, maxZoom_ = 5.0;
};

}  // namespace ui
