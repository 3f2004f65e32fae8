/*
 * Turns the drawing's selected symbol into a web address and loads it, or shows an error page when
 * there is no usable address or the load fails. The selection is read once, in viewDidLoad, so a
 * later change of selection does not alter a form that is already loaded. The drawing screen and
 * the latest form are both held by weak pointers, so neither is kept alive from here.
 */
#include "workspace/QVSymbolFormVC.h"

#include <QToolButton>

#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "context/QVLoginCredentialsInfo.h"
#include "context/QVSymbolInfo.h"
#include "context/QVWebAddress.h"
#include "document/QVSymbolLayer.h"
#include "platform/ui/NavigationStack.h"
#include "workspace/QVPdfContainerState.h"
#include "workspace/QVPDFScrollView.h"  // QVPdfContainerVC.h holds a QPointer to it
#include "workspace/QVPdfContainerVC.h"

namespace {

QPointer<QVSymbolFormVC>& kept() {
  static QPointer<QVSymbolFormVC> form;
  return form;
}

// Six decimals, never with the locale's decimal comma.
QString sixDecimals(double v) { return QString::number(v, 'f', 6); }

}  // namespace

// A second call only moves the kept pointer to the new form; the earlier form is not deleted here.
QVSymbolFormVC* QVSymbolFormVC::newInstance(QVPdfContainerVC* drawing) {
  kept() = new QVSymbolFormVC(drawing);
  return kept();
}

// With no drawing screen the form gets a null drawing, and viewDidLoad then ends on the error
// page.
QVSymbolFormVC* QVSymbolFormVC::instance() {
  return kept() ? kept().data()
                : newInstance(QVPdfContainerVC::exists() ? QVPdfContainerVC::instance() : nullptr);
}

// Without a catalogue entry the result is an empty, invalid QUrl. Without credentials the query is
// still built, with companyid and username empty. An x position of 12.5 goes out as 12.500000.
QUrl QVSymbolFormVC::formUrl(const QVSymbolLayer& symbol) {
  const QVSymbolInfo* info = symbol.symbolInfo.get();
  if (!info) return {};
  const QVLoginCredentialsInfo* c = QVHelper::instance()->loginCredentialsInfo();
  const QUrl url = webaddress::withQuery(info->formURL(),
                                         {
                                             {"companyid", c ? c->companyId() : QString()},
                                             {"number", symbol.captionText()},
                                             {"username", c ? c->userName() : QString()},
                                             {"symbol", info->symbolName()},
                                             {"symbolId", info->symbolId()},
                                             {"drawingpath", webaddress::drawingPathForQuery()},
                                             {"x_position", sixDecimals(symbol.position().x())},
                                             {"y_position", sixDecimals(symbol.position().y())},
                                         });
  // The address comes from a drawing file or the catalogue: only web pages.
  return webaddress::isWebAddress(url) ? url : QUrl();
}

void QVSymbolFormVC::loadLayout(bool) { makeWebView(); }

void QVSymbolFormVC::viewDidLoad() {
  auto* state = drawing_ ? drawing_->state() : nullptr;
  // Each link here may be null: no drawing, nothing selected, or a selected object that is not a
  // QVSymbolLayer. They all lead to an invalid address, so the one isValid() test below covers
  // them together with a rejected address.
  auto* symbol = state ? dynamic_cast<QVSymbolLayer*>(state->selectedObject().get()) : nullptr;
  pageUrl_ = symbol ? formUrl(*symbol) : QUrl();
  if (pageUrl_.isValid())
    loadUrl(pageUrl_);
  else
    loadErrorPage(QStringLiteral("This symbol has no web form."));
  if (QVHelper::instance()->isIPhone()) setScalesPageToFit(true);
  addTopBarButtons();
}

void QVSymbolFormVC::addTopBarButtons() {
  QToolButton* back = makeBarButton(tr5("10013"), [this] { btnBack_Click(); });
  back->setObjectName("btnBack");
  setLeftBarItems({back});
}

void QVSymbolFormVC::btnBack_Click() { QVHelper::navigateToPreviousView(navigationStack()); }

void QVSymbolFormVC::viewWillAppear(bool animated) {
  WebScreen::viewWillAppear(animated);
  setIsWebViewDelegate(true);
  if (ui::NavigationStack* nav = navigationStack()) nav->setToolbarHidden(true);
}

void QVSymbolFormVC::viewWillDisappear(bool animated) {
  if (ui::NavigationStack* nav = navigationStack()) nav->setToolbarHidden(false);
  WebScreen::viewWillDisappear(animated);
}

void QVSymbolFormVC::webViewDidFailLoadWithError(const QString& description) {
  WebScreen::webViewDidFailLoadWithError(description);
  loadErrorPage(description);
}

void QVSymbolFormVC::presentViewController(ui::Screen* screen, bool, std::function<void()> completion) {
  QPointer<ui::Screen> target = screen;
  // Passing this as the context drops the queued call, completion included, if the form is
  // destroyed first. The target may also be deleted while waiting; the weak pointer then skips the
  // navigation, but completion still runs.
  QMetaObject::invokeMethod(
      this,
      [this, target, completion = std::move(completion)] {
        if (target) QVHelper::navigateToView(target, this);
        if (completion) completion();
      },
      Qt::QueuedConnection);
}
