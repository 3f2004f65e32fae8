#pragma once
// The screens that show a page of the company's services: the help page,
// the start/stop page (whose two link schemes export or save) and the CAD
// server's project page. The drawing screen opens them through the makers
// the application registers, which hand in the close operation and, for
// the start/stop page, the export and the save.
#include <QPointer>
#include <QSizeF>
#include <functional>

#include "platform/ui/web/WebScreen.h"

// What the three pages share.
class QVWebPageVC : public ui::WebScreen {
  Q_OBJECT
 public:
  // The drawing screen's close operation of this screen.
  void setCloseAction(std::function<void()> close) { close_ = std::move(close); }
  // The view whose height sizes a square popover (the drawing screen's).
  void setParentControllerView(QWidget* view) { parentView_ = view; }

  void loadLayout(bool phone) override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void webViewDidFailLoadWithError(const QString& description) override;

  void addTopBarButtons();
  void updateAllTextsAsPerLanguage();
  virtual QSizeF preferredContentSize() const;
  // The address loaded, as built at the last load.
  QUrl pageUrl() const { return pageUrl_; }

 protected:
  // The address to show and the title; a page without an address of its
  // own (none in the login reply) shows the error page.
  virtual QUrl buildUrl() const = 0;
  virtual QString titleText() const = 0;
  void loadPage();
  void updatePopoverSize();

 private:
  std::function<void()> close_;
  QPointer<QWidget> parentView_;
  QUrl pageUrl_;
};

class QVHelpVC : public QVWebPageVC {
  Q_OBJECT
 public:
  static QVHelpVC* newInstance();
  static QVHelpVC* instance();

 protected:
  QUrl buildUrl() const override;
  QString titleText() const override;
};

class QVTarnoProjectWebVC : public QVWebPageVC {
  Q_OBJECT
 public:
  static QVTarnoProjectWebVC* newInstance();
  static QVTarnoProjectWebVC* instance();

 protected:
  QUrl buildUrl() const override;
  QString titleText() const override;
};

class QVStartStopVC : public QVWebPageVC {
  Q_OBJECT
 public:
  static QVStartStopVC* newInstance();
  static QVStartStopVC* instance();
  // The page's two link schemes, told to the web engine once.
  static void registerLinkSchemes();

  // The export to the company server (row, isFromExportVC) and the drawing
  // screen's save, as the application hands them in.
  void setExportAction(std::function<void(int row, bool isFromExportVC)> startExport) {
    startExport_ = std::move(startExport);
  }
  void setSaveAction(std::function<void()> save) { save_ = std::move(save); }

  void viewDidAppear(bool animated) override;
  bool shouldStartLoadWithRequest(const QUrl& url, QWebEnginePage::NavigationType type) override;
  QSizeF preferredContentSize() const override { return getViewContentSize(); }
  static QSizeF getViewContentSize() { return QSizeF(450, 250); }

 protected:
  QUrl buildUrl() const override;
  QString titleText() const override;

 private:
  std::function<void(int, bool)> startExport_;
  std::function<void()> save_;
};
