// The drawing screen's navigation bar and its secondary screens.
#include "workspace/QVDrawingBars.h"

#include <QPainter>
#include <QPainterPath>

#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "context/QVLoginInfo.h"
#include "platform/ui/NavigationStack.h"
#include "platform/ui/Window.h"
#include "workspace/QVBottomBarManager.h"
#include "workspace/QVPDFScrollView.h"  // QVPdfContainerVC.h holds a QPointer to it
#include "workspace/QVPdfContainerVC.h"

namespace {

QVHelper* helper() { return QVHelper::instance(); }
bool isPhone() { return helper()->isIPhone(); }

// Popovers lie in the window: an anchor outside it cannot be mapped.
bool inWindow(const QWidget* w) {
  return w && ui::Window::exists() && ui::Window::instance()->isAncestorOf(w);
}

void present(ui::Popover* pop, QWidget* anchor, const QRect& rect, QWidget* inView, int arrows) {
  // A hidden button, or one outside the window, cannot carry the arrow; the rectangle then stands
  // in for it, relative to `inView` if that view lies in the window.
  if (anchor && anchor->isVisible() && inWindow(anchor))
    pop->presentFromWidget(anchor, arrows, true);
  else
    pop->presentFromRect(rect, inWindow(inView) ? inView : nullptr, arrows, true);
}

// The two bar images of the phone in portrait, 24 x 23 points.
QIcon barImage(const QString& name) {
  QPixmap pm(24, 23);
  // A new pixmap has undefined contents, so it is cleared before anything is drawn.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(30, 30, 30), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // Only this name gives the bin; any other name gives the symbols image.
  if (name == QLatin1String("barButtonRemoveall.png")) {
    // A bin.
    p.drawLine(QPointF(5, 6), QPointF(19, 6));
    p.drawLine(QPointF(10, 3.5), QPointF(14, 3.5));
    QPainterPath bin;
    bin.moveTo(7, 6);
    bin.lineTo(8, 20);
    bin.lineTo(16, 20);
    bin.lineTo(17, 6);
    p.drawPath(bin);
  } else {
    // Symbols: a circle, a square and a triangle.
    p.drawEllipse(QPointF(7, 7), 4, 4);
    p.drawRect(QRectF(13, 3, 8, 8));
    QPolygonF tri{QPointF(12, 13), QPointF(17, 21), QPointF(7, 21)};
    p.drawPolygon(tri);
  }
  return QIcon(pm);
}

}  // namespace

void QVDrawingBars::setSecondaryScreenMaker(int which, std::function<ui::Screen*()> maker) {
  // A second maker for the same kind replaces the first.
  makers_[which] = std::move(maker);
}

ui::Screen* QVDrawingBars::makeSecondaryScreen(int which) {
  // find() keeps a lookup from adding an empty entry, and the second test covers a kind registered
  // with an empty function, whose call would throw.
  auto it = makers_.find(which);
  return it != makers_.end() && it->second ? it->second() : nullptr;
}

void QVDrawingBars::pushSecondary(int which) {
  if (ui::Screen* screen = makeSecondaryScreen(which)) QVHelper::navigateToView(screen, &screen_);
}

// ------------------------------------------------------------ bars

void QVDrawingBars::addTopAndBottomToolbarItems(QVBottomBarManager* bottomBar) {
  // The click handlers capture the screen, not this object, so taps go straight to its slots.
  QVPdfContainerVC* vc = &screen_;
  if (ui::NavigationStack* nav = screen_.navigationStack()) nav->setToolbarHidden(false);
  // Deletion is deferred because this may run from a click on one of these very buttons. The
  // pointers are overwritten with the new buttons below.
  for (QToolButton* b : {btnSymbols_.data(), btnRemoveAll_.data()})
    if (b) b->deleteLater();
  // This choice is made when the bar is built, so after a phone is turned the bar must be built
  // again to switch between images and titles.
  if (isPhone() && QVHelper::isPortraitOrUpsideDownMode()) {
    btnRemoveAll_ = screen_.makeBarButton(barImage("barButtonRemoveall.png"),
                                          [vc] { vc->btnRemoveAll_click(); });
    btnSymbols_ = screen_.makeBarButton(barImage("barButtonSymbols.png"), [vc] { vc->btnSymbols_click(); });
  } else {
    btnRemoveAll_ = screen_.makeBarButton(tr5("00301"), [vc] { vc->btnRemoveAll_click(); });
    btnSymbols_ = screen_.makeBarButton(tr5("00311"), [vc] { vc->btnSymbols_click(); });
  }
  btnRemoveAll_->setObjectName("btnRemoveAll");
  btnSymbols_->setObjectName("btnSymbols");
  updateOpenFileButtonInfo();
  // From the right edge: symbols, then remove all.
  const QVLoginInfo* rights = helper()->loginInfoDB();
  // Missing login information counts as no right to remove all. The button made above is then
  // discarded and its pointer cleared, so that later retitling passes over it.
  if (rights && rights->isShowRemoveAll()) {
    screen_.setRightBarItems({btnRemoveAll_, btnSymbols_});
  } else {
    btnRemoveAll_->deleteLater();
    btnRemoveAll_ = nullptr;
    screen_.setRightBarItems({btnSymbols_});
  }
  if (bottomBar) {
    // The bottom bar's buttons must exist before their defaults are set and they are shown.
    bottomBar->createButtons();
    bottomBar->setDefaultsAndShowButtons();
  }
}

void QVDrawingBars::updateOpenFileButtonInfo() {
  QVPdfContainerVC* vc = &screen_;
  for (QToolButton* b : {btnOpenFile_.data(), btnSave_.data(), btnStartStop_.data(), btnBack_.data()})
    if (b) b->deleteLater();
  // deleteLater() leaves the old buttons alive until the event loop runs, so the pointers are
  // cleared at once. Buttons that are not made again below stay null, and the retitling method
  // relies on that.
  btnOpenFile_ = btnSave_ = btnStartStop_ = btnBack_ = nullptr;
  // In this flow the export button is the only one on the left, whatever the user's rights; the
  // file, save and start/stop buttons stay null.
  if (helper()->appFlowFrom() == APP_FLOW_FROM_BRUNVIK) {
    btnBack_ = screen_.makeBarButton(QStringLiteral("Export to Tarno server"), [vc] { vc->btnBack_click(); });
    btnBack_->setObjectName("btnBack");
    screen_.setLeftBarItems({btnBack_});
    return;
  }
  const QVLoginInfo* rights = helper()->loginInfoDB();
  const bool save = rights && rights->isShowSaveButton();
  // The start/stop button needs the right and a tablet; a phone does not get it.
  const bool startStop = rights && rights->isShowStartStop() && !isPhone();
  QList<QAbstractButton*> items;
  btnOpenFile_ = screen_.makeBarButton(tr5("00300"), [vc] { vc->btnOpenFile_click(); });
  btnOpenFile_->setObjectName("btnOpenFile");
  items << btnOpenFile_;
  if (save) {
    btnSave_ = screen_.makeBarButton(tr5("10015"), [vc] { vc->btnSave_click(); });
    btnSave_->setObjectName("btnSave");
    items << btnSave_;
  }
  if (startStop) {
    // `rights` cannot be null here, since `startStop` is only true with login information.
    btnStartStop_ = screen_.makeBarButton(rights->startStopTitle(), [vc] { vc->btnStartStop_click(); });
    btnStartStop_->setObjectName("btnStartStop");
    items << btnStartStop_;
  }
  screen_.setLeftBarItems(items);
}

// Changes titles in place without rebuilding the bar, so a change of rights does not show until
// updateOpenFileButtonInfo() runs. The texts must match the ones used there.
void QVDrawingBars::updateLeftBarButtonItemsTextAsPerSelectedLanguage() {
  if (btnBack_) btnBack_->setText(QStringLiteral("Export to Tarno server"));
  if (btnOpenFile_) btnOpenFile_->setText(tr5("00300"));
  if (btnSave_) btnSave_->setText(tr5("10015"));
  if (btnStartStop_ && helper()->loginInfoDB())
    btnStartStop_->setText(helper()->loginInfoDB()->startStopTitle());
}

void QVDrawingBars::updateRightBarButtonItemsTextAsPerSelectedLanguage() {
  if (isPhone() && QVHelper::isPortraitOrUpsideDownMode()) return;  // images
  if (btnRemoveAll_) btnRemoveAll_->setText(tr5("00301"));
  if (btnSymbols_) btnSymbols_->setText(tr5("00311"));
}

// ------------------------------------------------------------ secondary screens

void QVDrawingBars::openSecondary(QPointer<ui::Popover>& field, int which, QWidget* anchor,
                                  const QRect& anchorRect, int arrows, bool closeAllFirst) {
  // Happens before the maker is looked up, so other popovers close even if the requested kind
  // turns out to have no maker.
  if (closeAllFirst) screen_.closeAllPopoverControllers();
  if (isPhone()) {
    pushSecondary(which);
    return;
  }
  // `field` refers to one of the popover members. While it is set, the same popover and its screen
  // are presented again, so the screen keeps its state between openings.
  if (!field) {
    ui::Screen* screen = makeSecondaryScreen(which);
    if (!screen) return;
    auto* stack = new ui::NavigationStack(screen);
    auto* pop = new ui::Popover(stack);
    QVPdfContainerVC* vc = &screen_;
    // The drawing screen decides whether the popover may be dismissed.
    pop->shouldDismiss = [vc](ui::Popover& p) { return vc->popoverControllerShouldDismissPopover(p); };
    field = pop;
  }
  present(field, anchor, anchorRect, &screen_, arrows);
}

void QVDrawingBars::closeSecondary(QPointer<ui::Popover>& field) {
  if (isPhone()) {
    // Pops one screen; nothing while the drawing screen itself is on top.
    ui::NavigationStack* nav = screen_.navigationStack();
    // The phone ignores `field` and pops whichever screen is on top, so a close call should come
    // while the secondary screen is still there.
    if (nav && nav->topScreen() != &screen_) QVHelper::navigateToPreviousView(nav);
    return;
  }
  // Only dismisses; the field keeps its popover for the next opening.
  if (field && field->isPopoverVisible()) field->dismiss(true);
}

void QVDrawingBars::releasePopoverControllers() {
  // A new popover member has to be added to this list, or it survives the release.
  for (QPointer<ui::Popover>* f : {&pdfs_, &export_, &help_, &legend_, &symbols_, &webView_, &startStop_}) {
    // Dismissed without animation because it is about to be deleted. Clearing the field at once
    // makes an opening before the deferred deletion build a new popover instead of reusing the
    // dying one.
    if (*f) {
      (*f)->dismiss(false);
      (*f)->deleteLater();
    }
    *f = nullptr;
  }
}

void QVDrawingBars::dropFileBrowserPopover() {
  if (pdfs_) {
    pdfs_->dismiss(false);
    pdfs_->deleteLater();
  }
  pdfs_ = nullptr;
}

void QVDrawingBars::openFileBrowser() {
  // The phone opens the browser without closing anything (nothing is open).
  openSecondary(pdfs_, QVPdfContainerVC::SCREEN_FILE_BROWSER, btnOpenFile_, QRect(0, 0, 60, 1),
                ui::Popover::ArrowUp, !isPhone());
}

void QVDrawingBars::openHelp(QWidget* anchor) {
  // The fallback is a strip of 60 by 1 at the bottom left, with the arrow pointing down to it.
  // Export and the project web view use the bottom right instead: on a screen of 1024 by 768 the
  // strip starts at (964, 767).
  openSecondary(help_, QVPdfContainerVC::SCREEN_HELP, anchor, QRect(0, screen_.height() - 1, 60, 1),
                ui::Popover::ArrowDown, true);
}

void QVDrawingBars::openExport(QWidget* anchor) {
  openSecondary(export_, QVPdfContainerVC::SCREEN_EXPORT, anchor,
                QRect(screen_.width() - 60, screen_.height() - 1, 60, 1), ui::Popover::ArrowDown, !isPhone());
}

void QVDrawingBars::openLegend(QWidget* anchor) {
  openSecondary(legend_, QVPdfContainerVC::SCREEN_LEGEND, anchor, QRect(0, screen_.height() - 1, 60, 1),
                ui::Popover::ArrowDown, true);
}

void QVDrawingBars::openTarnoProjectWebView(QWidget* anchor) {
  openSecondary(webView_, QVPdfContainerVC::SCREEN_TARNO_PROJECT_WEB, anchor,
                QRect(screen_.width() - 60, screen_.height() - 1, 60, 1), ui::Popover::ArrowDown, true);
}

void QVDrawingBars::openStartStop() {
  openSecondary(startStop_, QVPdfContainerVC::SCREEN_START_STOP, btnStartStop_.data(), QRect(120, 0, 60, 1),
                ui::Popover::ArrowUp, true);
}

void QVDrawingBars::openSymbols() {
  // Everything open is closed first on the phone as well, unlike for the file browser and the
  // export screen.
  screen_.closeAllPopoverControllers();
  if (isPhone()) {
    pushSecondary(QVPdfContainerVC::SCREEN_SYMBOLS);
    return;
  }
  // Does not go through openSecondary(), because the picker needs its own close button before it
  // is wrapped in a stack and popover. The button is added once, with the popover; a picker pushed
  // on the phone does not get one here.
  if (!symbols_) {
    ui::Screen* picker = makeSecondaryScreen(QVPdfContainerVC::SCREEN_SYMBOLS);
    if (!picker) return;
    QVPdfContainerVC* vc = &screen_;
    QToolButton* close = picker->makeBarButton(tr5("10002"), [vc] { vc->btnSymbolsClose_Click(); });
    close->setObjectName("btnSymbolsClose");
    picker->setRightBarItems({close});
    auto* pop = new ui::Popover(new ui::NavigationStack(picker));
    pop->shouldDismiss = [vc](ui::Popover& p) { return vc->popoverControllerShouldDismissPopover(p); };
    symbols_ = pop;
  }
  // Without a usable symbols button the arrow points up at the top right corner, where that
  // button's bar side is.
  present(symbols_, btnSymbols_, QRect(screen_.width() - 60, 0, 60, 1), &screen_, ui::Popover::ArrowUp);
}
