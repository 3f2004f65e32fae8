// The drawing screen's navigation bar, its secondary screens (popovers on
// the tablet, pushed screens on the phone) and the handlers behind the bar
// buttons and several bottom-bar buttons.
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "context/QVLoginCredentialsInfo.h"
#include "context/QVLoginInfo.h"
#include "workspace/QVPdfContainerState.h"
#include "context/QVSymbolAllGroups.h"
#include "document/QVPdfDataFile.h"
#include "document/QVCameraLayer.h"
#include "document/QVPlistPdfLayers.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationStack.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Window.h"
#include "workspace/QVBottomBarManager.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVPdfContainerVC.h"

#include <QMetaMethod>
#include "platform/Wiring.h"
#include "workspace/QVPdfContainerVCCommands.h"
#include "workspace/QVPdfObjectsView.h"

namespace {

// Builds the drawing screen's left and right bar buttons and opens and closes its secondary
// screens. A bar or bottom-bar click ends in openSecondary or a similar path. That path asks the
// maker registered for the kind for a screen, then pushes it on the phone or shows it in a popover
// on the tablet. Tablet popovers stay in their popController fields and are reused until released,
// while the phone leaves those fields empty. Makers must be registered before a kind can open.
// Questions such as remove all and logout go out through the commands object, whose hooks lead
// back here.
QVHelper* helper() { return QVHelper::instance(); }
bool isPhone() { return helper()->isIPhone(); }

// Popovers lie in the window: an anchor outside it cannot be mapped.
bool inWindow(const QWidget* w) { return w && ui::Window::exists() && ui::Window::instance()->isAncestorOf(w); }

// Hangs the popover on the button when that is on show, otherwise on the given rectangle. The
// fallback matters because callers may pass a null anchor, for instance when the bottom bar has
// not been made. The rectangle belongs to inView, which is passed on only when it lies in the
// window itself.
void present(ui::Popover* pop, QWidget* anchor, const QRect& rect, QWidget* inView, int arrows) {
  if (anchor && anchor->isVisible() && inWindow(anchor))
    pop->presentFromWidget(anchor, arrows, true);
  else
    pop->presentFromRect(rect, inWindow(inView) ? inView : nullptr, arrows, true);
}

// The two bar images of the phone in portrait, 24 x 23 points.
QIcon barImage(const QString& name) {
  // The name only selects a drawing and no image file is loaded. Any name other than the bin's
  // gives the symbols picture.
  QPixmap pm(24, 23);
  // A new pixmap holds undefined pixels, so it is cleared before the strokes are drawn.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(30, 30, 30), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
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

// A later maker for the same kind replaces the earlier one. A popover already built from the old
// maker stays in use until it is released.
void QVPdfContainerVC::setSecondaryScreenMaker(int which, std::function<ui::Screen*()> maker) {
  secondaryScreenMakers_[which] = std::move(maker);
}

// Runs the maker on each call, so each call asks for a screen anew. A kind with no entry or with
// an empty function gives null, which callers must check. Using find keeps the lookup from adding
// empty entries to the map.
ui::Screen* QVPdfContainerVC::makeSecondaryScreen(int which) {
  auto it = secondaryScreenMakers_.find(which);
  return it != secondaryScreenMakers_.end() && it->second ? it->second() : nullptr;
}

// ------------------------------------------------------------ bars

void QVPdfContainerVC::wireBarsCommands() {
  // The commands reach the screens of the bars through these; the photo
  // exchange the application hands in (QVApp).
  QVPdfContainerVCCommands::Hooks& c = commands_->hooks();
  // Hooks that are already set are kept, so a hook installed earlier wins and a second call
  // changes nothing. This matters because each rebuild of the bars comes through here.
  if (!c.logout) c.logout = [this] { logout(); };
  if (!c.startCamera) c.startCamera = [this] { startCamera(); };
  if (!c.openLegend) c.openLegend = [this] { btnLegend_click(); };
  if (!c.removeAllCurrentDrawingObjects) c.removeAllCurrentDrawingObjects = [] {
    QVPlistPdfLayers::removeAllCurrentDrawingObjects();
  };
}

// Rebuilds both bars and the bottom bar, and can be called again, since old buttons are dropped
// first. They go through deleteLater because a rebuild may start from one of their own clicks.
void QVPdfContainerVC::addTopAndBottomToolbarItems() {
  wireBarsCommands();
  if (ui::NavigationStack* nav = navigationStack()) nav->setToolbarHidden(false);
  for (QToolButton* b : {btnSymbols_.data(), btnRemoveAll_.data()})
    if (b) b->deleteLater();
  // The same condition guards updateRightBarButtonItemsTextAsPerSelectedLanguage. The two must
  // stay alike, or a language change would put text on image buttons or skip text ones.
  if (isPhone() && QVHelper::isPortraitOrUpsideDownMode()) {
    btnRemoveAll_ = makeBarButton(barImage("barButtonRemoveall.png"), [this] { btnRemoveAll_click(); });
    btnSymbols_ = makeBarButton(barImage("barButtonSymbols.png"), [this] { btnSymbols_click(); });
  } else {
    btnRemoveAll_ = makeBarButton(tr5("00301"), [this] { btnRemoveAll_click(); });
    btnSymbols_ = makeBarButton(tr5("00311"), [this] { btnSymbols_click(); });
  }
  btnRemoveAll_->setObjectName("btnRemoveAll");
  btnSymbols_->setObjectName("btnSymbols");
  updateOpenFileButtonInfo();
  // From the right edge: symbols, then remove all.
  const QVLoginInfo* rights = helper()->loginInfoDB();
  // Without login information the remove-all button is left out, just as when the right is
  // missing.
  if (rights && rights->isShowRemoveAll()) {
    setRightBarItems({btnRemoveAll_, btnSymbols_});
  } else {
    // The button was made above in either case, so it is discarded here. Clearing the pointer at
    // once keeps later text updates from touching a button that is waiting for deletion.
    btnRemoveAll_->deleteLater();
    btnRemoveAll_ = nullptr;
    setRightBarItems({btnSymbols_});
  }
  if (bottomBarManager_) {
    bottomBarManager_->createButtons();
    bottomBarManager_->setDefaultsAndShowButtons();
  }
}

void QVPdfContainerVC::updateOpenFileButtonInfo() {
  for (QToolButton* b : {btnOpenFile_.data(), btnSave_.data(), btnStartStop_.data(), btnBack_.data()})
    if (b) b->deleteLater();
  // Cleared before the early return below, so in the Brunvik flow the other three stay null and
  // the language update passes over them.
  btnOpenFile_ = btnSave_ = btnStartStop_ = btnBack_ = nullptr;
  if (helper()->appFlowFrom() == APP_FLOW_FROM_BRUNVIK) {
    btnBack_ = makeBarButton(QStringLiteral("Export to Tarno server"), [this] { btnBack_click(); });
    btnBack_->setObjectName("btnBack");
    setLeftBarItems({btnBack_});
    return;
  }
  const QVLoginInfo* rights = helper()->loginInfoDB();
  const bool save = rights && rights->isShowSaveButton();
  // Start/stop needs both the right and a tablet. A phone user with both rights gets open and
  // save, a tablet user gets all three, and a user without login information gets open alone.
  const bool startStop = rights && rights->isShowStartStop() && !isPhone();
  QList<QAbstractButton*> items;
  btnOpenFile_ = makeBarButton(tr5("00300"), [this] { btnOpenFile_click(); });
  btnOpenFile_->setObjectName("btnOpenFile");
  items << btnOpenFile_;
  if (save) {
    btnSave_ = makeBarButton(tr5("10015"), [this] { btnSave_click(); });
    btnSave_->setObjectName("btnSave");
    items << btnSave_;
  }
  if (startStop) {
    btnStartStop_ = makeBarButton(rights->startStopTitle(), [this] { btnStartStop_click(); });
    btnStartStop_->setObjectName("btnStartStop");
    items << btnStartStop_;
  }
  setLeftBarItems(items);
}

// Changes the texts of existing buttons in place. It adds and removes none, so a change of rights
// needs addTopAndBottomToolbarItems instead.
void QVPdfContainerVC::updateAllTextsAsPerSelectedLanguage() {
  updateLeftBarButtonItemsTextAsPerSelectedLanguage();
  updateRightBarButtonItemsTextAsPerSelectedLanguage();
  if (bottomBarManager_) bottomBarManager_->updateAllTitlesAsPerLanguage();
}

void QVPdfContainerVC::updateLeftBarButtonItemsTextAsPerSelectedLanguage() {
  if (btnBack_) btnBack_->setText(QStringLiteral("Export to Tarno server"));
  if (btnOpenFile_) btnOpenFile_->setText(tr5("00300"));
  if (btnSave_) btnSave_->setText(tr5("10015"));
  // This title comes from the login information and not from the language table, so it is read
  // again here.
  if (btnStartStop_ && helper()->loginInfoDB()) btnStartStop_->setText(helper()->loginInfoDB()->startStopTitle());
}

void QVPdfContainerVC::updateRightBarButtonItemsTextAsPerSelectedLanguage() {
  if (isPhone() && QVHelper::isPortraitOrUpsideDownMode()) return;  // images
  if (btnRemoveAll_) btnRemoveAll_->setText(tr5("00301"));
  if (btnSymbols_) btnSymbols_->setText(tr5("00311"));
}

// ------------------------------------------------------------ secondary screens

void QVPdfContainerVC::openSecondary(QPointer<ui::Popover>& field, int which, QWidget* anchor,
                                     const QRect& anchorRect, int arrows, bool closeAllFirst) {
  // On the tablet this also dismisses the popover about to be shown, which is then presented
  // afresh below.
  if (closeAllFirst) closeAllPopoverControllers();
  if (isPhone()) {
    ui::Screen* screen = makeSecondaryScreen(which);
    if (screen) QVHelper::navigateToView(screen, this);
    return;
  }
  // Built on first use only, so a reopened popover shows the same screen object as before. The
  // field is a QPointer and turns null if the popover is deleted elsewhere, which leads to a new
  // one here.
  if (!field) {
    ui::Screen* screen = makeSecondaryScreen(which);
    // The field stays null when there is no maker, so a maker registered later takes effect at the
    // next click.
    if (!screen) return;
    auto* stack = new ui::NavigationStack(screen);
    auto* pop = new ui::Popover(stack);
    pop->shouldDismiss = [this](ui::Popover& p) { return popoverControllerShouldDismissPopover(p); };
    field = pop;
  }
  present(field, anchor, anchorRect, this, arrows);
}

// The field counts only on the tablet, where a hidden or unmade popover is left alone and a
// dismissed one is kept for reuse. On the phone any close handler pops whatever screen is on top,
// whichever kind it was written for.
void QVPdfContainerVC::closeSecondary(QPointer<ui::Popover>& field) {
  if (isPhone()) {
    // Pops one screen; nothing while the drawing screen itself is on top.
    ui::NavigationStack* nav = navigationStack();
    if (nav && nav->topScreen() != this) QVHelper::navigateToPreviousView(nav);
    return;
  }
  if (field && field->isPopoverVisible()) field->dismiss(true);
}

bool QVPdfContainerVC::popoverControllerShouldDismissPopover(ui::Popover&) { return true; }

// On the phone each of these calls looks at the stack again, so several screens above the drawing
// can be popped in one go.
void QVPdfContainerVC::closeAllPopoverControllers() {
  btnOpenFileClose_Click();
  btnHelpClose_click();
  btnExportClose_Click();
  btnLegendClose_click();
  btnSymbolsClose_Click();
  TarnoProjectWebViewClose_click();
  btnStartStopClose_click();
}

// Unlike closing, this gives up the popovers together with the screens' state. They are dismissed
// without animation because they are about to be deleted.
void QVPdfContainerVC::releasePopoverControllers() {
  for (QPointer<ui::Popover>* f : {&popControllerPdfs_, &popControllerExport_, &popControllerHelp_,
                                   &popControllerLegend_, &popControllerSymbols_, &popControllerWebView_,
                                   &popControllerStartStop_}) {
    if (*f) {
      (*f)->dismiss(false);
      (*f)->deleteLater();
    }
    *f = nullptr;
  }
}

void QVPdfContainerVC::dropFileBrowserPopover() {
  if (popControllerPdfs_) {
    popControllerPdfs_->dismiss(false);
    popControllerPdfs_->deleteLater();
  }
  // deleteLater acts only when the event loop runs, and until then the QPointer would still point
  // to the old popover. Clearing it now makes an immediate reopen build a new one.
  popControllerPdfs_ = nullptr;
}

// A null canvas or another kind of layer fails the cast, and nothing happens.
void QVPdfContainerVC::acceptSketching() {
  if (auto* c = dynamic_cast<QVPdfObjectsView*>(canvas())) c->acceptSketching();
}

namespace {
// Null when there is no bar or no such button, which sends present to its fallback rectangle.
QWidget* bottomButton(QVBottomBarManager* bar, QVBottomBarManager::Button b) {
  QToolButton* button = bar ? bar->button(b) : nullptr;
  return button;
}
}  // namespace

// The sketch is accepted first, before another drawing can be chosen in the browser.
void QVPdfContainerVC::btnOpenFile_click() {
  acceptSketching();
  // The phone opens the browser without closing anything (nothing is open).
  openSecondary(popControllerPdfs_, SCREEN_FILE_BROWSER, btnOpenFile_, QRect(0, 0, 60, 1), ui::Popover::ArrowUp,
                !isPhone());
}

void QVPdfContainerVC::btnHelp_click() {
  openSecondary(popControllerHelp_, SCREEN_HELP, bottomButton(bottomBarManager_.get(), QVBottomBarManager::Help),
                QRect(0, height() - 1, 60, 1), ui::Popover::ArrowDown, true);
}

// The fallback is a strip one pixel high in the bottom right corner. On a screen of 1024 by 768 it
// starts at x 964 and y 767.
void QVPdfContainerVC::btnExport_click() {
  openSecondary(popControllerExport_, SCREEN_EXPORT,
                bottomButton(bottomBarManager_.get(), QVBottomBarManager::Export),
                QRect(width() - 60, height() - 1, 60, 1), ui::Popover::ArrowDown, !isPhone());
}

void QVPdfContainerVC::btnLegend_click() {
  openSecondary(popControllerLegend_, SCREEN_LEGEND,
                bottomButton(bottomBarManager_.get(), QVBottomBarManager::Legend),
                QRect(0, height() - 1, 60, 1), ui::Popover::ArrowDown, true);
}

// Shares the Export button as its anchor, having no bottom-bar button of its own here.
void QVPdfContainerVC::showTarnoProjectUrlOnWebView() {
  openSecondary(popControllerWebView_, SCREEN_TARNO_PROJECT_WEB,
                bottomButton(bottomBarManager_.get(), QVBottomBarManager::Export),
                QRect(width() - 60, height() - 1, 60, 1), ui::Popover::ArrowDown, true);
}

void QVPdfContainerVC::btnStartStop_click() {
  openSecondary(popControllerStartStop_, SCREEN_START_STOP, btnStartStop_.data(), QRect(120, 0, 60, 1),
                ui::Popover::ArrowUp, true);
}

// Has its own version of openSecondary because the tablet picker gets a close button in its bar
// before it is wrapped in a popover.
void QVPdfContainerVC::btnSymbols_click() {
  const QVSymbolAllGroups* groups = helper()->symbolAllGroups();
  // Leaves before the sketch is accepted or anything is closed, so a click without symbols changes
  // nothing but the message.
  if (!groups || groups->allSymbolsCount() <= 0) {
    commands_->showDoYouWantYourSymbolsHereMessage();
    return;
  }
  acceptSketching();
  closeAllPopoverControllers();
  if (isPhone()) {
    if (ui::Screen* picker = makeSecondaryScreen(SCREEN_SYMBOLS))
      QVHelper::navigateToView(picker, this);
    return;
  }
  if (!popControllerSymbols_) {
    ui::Screen* picker = makeSecondaryScreen(SCREEN_SYMBOLS);
    if (!picker) return;
    QToolButton* close = picker->makeBarButton(tr5("10002"), [this] { btnSymbolsClose_Click(); });
    close->setObjectName("btnSymbolsClose");
    picker->setRightBarItems({close});
    auto* pop = new ui::Popover(new ui::NavigationStack(picker));
    pop->shouldDismiss = [this](ui::Popover& p) { return popoverControllerShouldDismissPopover(p); };
    popControllerSymbols_ = pop;
  }
  present(popControllerSymbols_, btnSymbols_, QRect(width() - 60, 0, 60, 1), this, ui::Popover::ArrowUp);
}

void QVPdfContainerVC::btnOpenFileClose_Click() { closeSecondary(popControllerPdfs_); }
void QVPdfContainerVC::btnHelpClose_click() { closeSecondary(popControllerHelp_); }
void QVPdfContainerVC::btnExportClose_Click() { closeSecondary(popControllerExport_); }
void QVPdfContainerVC::btnLegendClose_click() { closeSecondary(popControllerLegend_); }
void QVPdfContainerVC::btnSymbolsClose_Click() { closeSecondary(popControllerSymbols_); }
void QVPdfContainerVC::TarnoProjectWebViewClose_click() { closeSecondary(popControllerWebView_); }
void QVPdfContainerVC::btnStartStopClose_click() { closeSecondary(popControllerStartStop_); }

void QVPdfContainerVC::btnSettings_click() {
  closeAllPopoverControllers();
  helper()->navigateToSettingsView();
}

void QVPdfContainerVC::btnStartCam_click() { startCamera(); }

// With nothing selected the cast yields null and the camera does not open either.
void QVPdfContainerVC::startCamera() {
  // Only for a selected camera marker; the maker hands it the selection.
  if (!dynamic_cast<QVCameraLayer*>(state_->selectedObject().get())) return;
  if (ui::Screen* camera = makeSecondaryScreen(SCREEN_CAMERA))
    QVHelper::navigateToView(camera, this);
}

void QVPdfContainerVC::takePhotoToConvertPDF() {
  // Skipped on the phone, where closing would pop screens off the stack.
  if (!isPhone()) closeAllPopoverControllers();
  if (ui::Screen* camera = makeSecondaryScreen(SCREEN_PHOTO_TO_PDF))
    QVHelper::navigateToView(camera, this);
}

// ------------------------------------------------------------ commands

void QVPdfContainerVC::askDrawingQuestion(const QString& textKey, int tag) {
  // Answered by the screen's own alert dispatcher.
  helper()->showQuestionMessageYesNo(tr5(textKey), commands_.get(), tag);
}

// Only sends the request, and the upload is done by whatever is connected to the signal. Without a
// connection the name given here is reported through wiring::missing.
void QVPdfContainerVC::btnSave_click() {
  closeAllPopoverControllers();
  emitWired(&QVPdfContainerVC::uploadCurrentDrawingPlistWanted, "drawing data upload");
}

void QVPdfContainerVC::btnBack_click() {
  acceptSketching();
  helper()->showInformationMessage(QStringLiteral("We need to export current drawing to the Tarno server"));
}

// Nothing is removed yet. The question goes to the commands object, and the tag tells its answer
// apart from that of the logout question.
void QVPdfContainerVC::btnRemoveAll_click() {
  closeAllPopoverControllers();
  askDrawingQuestion("00306", DRAWING_ALERT_REMOVE_ALL);
}

void QVPdfContainerVC::btnLogout_click() {
  closeAllPopoverControllers();
  askDrawingQuestion("00303", DRAWING_ALERT_LOGOUT);
}

void QVPdfContainerVC::logout() {
  // The last changes are written before the user goes.
  saveDataIfUpdated();
  // Comes after the save so that it covers what the save has just handed over.
  pdfdata::flush();
  QVHelper* h = helper();
  // Without credentials the logged-out mark is skipped, but the login view still opens.
  if (QVLoginCredentialsInfo* creds = h->loginCredentialsInfo()) {
    creds->setIsLoggedIn(false);
    creds->writePlist();
    if (creds->isFromHandOver()) QVLoginCredentialsInfo::rewriteSourceApplicationPlistForLogoutInfo();
  }
  // Last, because the next login replaces this screen, and by then its data and the logged-out
  // mark must be written.
  h->navigateToLoginView();
}
