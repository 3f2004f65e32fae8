#pragma once
// The web form of a placed symbol: its catalogue entry's form address with
// who asks, which symbol, where it stands and on which drawing. Every
// screen presented from it is shown on a later turn of the event loop.
#include <QPointer>
#include <functional>
#include <memory>

#include "platform/ui/web/WebScreen.h"

class QVSymbolLayer;
class QVPdfContainerVC;

class QVSymbolFormVC : public ui::WebScreen {
  Q_OBJECT
 public:
  // A new form for the drawing screen's selected symbol, kept as the one
  // instance() returns.
  static QVSymbolFormVC* newInstance(QVPdfContainerVC* drawing);
  static QVSymbolFormVC* instance();

  // The form's address for a symbol (its form address and query); invalid
  // when the symbol has no http or https form.
  static QUrl formUrl(const QVSymbolLayer& symbol);
  QUrl pageUrl() const { return pageUrl_; }

  void loadLayout(bool phone) override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void webViewDidFailLoadWithError(const QString& description) override;
  void addTopBarButtons();
  void btnBack_Click();

  // Deferred: the screen is pushed after the caller has returned.
  void presentViewController(ui::Screen* screen, bool animated, std::function<void()> completion = {});

 private:
  explicit QVSymbolFormVC(QVPdfContainerVC* drawing) : drawing_(drawing) {}
  QPointer<QVPdfContainerVC> drawing_;
  QUrl pageUrl_;
};
