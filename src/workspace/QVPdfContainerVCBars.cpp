// The drawing screen's bar buttons and secondary screens, answered by its
// bars object (QVDrawingBars), and the handlers behind the bar buttons that
// ask the commands.
#include <QToolButton>

#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "context/QVLoginCredentialsInfo.h"
#include "context/QVSymbolAllGroups.h"
#include "document/QVCameraLayer.h"
#include "document/QVPdfDataFile.h"
#include "platform/Wiring.h"
#include "workspace/QVBottomBarManager.h"
#include "workspace/QVDrawingBars.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVPdfContainerState.h"
#include "workspace/QVPdfContainerVC.h"
#include "workspace/QVPdfContainerVCCommands.h"
#include "workspace/QVPdfObjectsView.h"

namespace {

QVHelper* helper() { return QVHelper::instance(); }
bool isPhone() { return helper()->isIPhone(); }

QWidget* bottomButton(QVBottomBarManager* bar, QVBottomBarManager::Button b) {
  QToolButton* button = bar ? bar->button(b) : nullptr;
  return button;
}

}  // namespace

void QVPdfContainerVC::setSecondaryScreenMaker(int which, std::function<ui::Screen*()> maker) {
  bars_->setSecondaryScreenMaker(which, std::move(maker));
}

ui::Screen* QVPdfContainerVC::makeSecondaryScreen(int which) { return bars_->makeSecondaryScreen(which); }

void QVPdfContainerVC::openSecondary(QPointer<ui::Popover>& field, int which, QWidget* anchor,
                                     const QRect& anchorRect, int arrows, bool closeAllFirst) {
  bars_->openSecondary(field, which, anchor, anchorRect, arrows, closeAllFirst);
}

void QVPdfContainerVC::closeSecondary(QPointer<ui::Popover>& field) { bars_->closeSecondary(field); }

// ------------------------------------------------------------ bars

void QVPdfContainerVC::addTopAndBottomToolbarItems() {
  bars_->addTopAndBottomToolbarItems(bottomBarManager_.get());
}

void QVPdfContainerVC::updateOpenFileButtonInfo() { bars_->updateOpenFileButtonInfo(); }

void QVPdfContainerVC::updateAllTextsAsPerSelectedLanguage() {
  updateLeftBarButtonItemsTextAsPerSelectedLanguage();
  updateRightBarButtonItemsTextAsPerSelectedLanguage();
  if (bottomBarManager_) bottomBarManager_->updateAllTitlesAsPerLanguage();
}

void QVPdfContainerVC::updateLeftBarButtonItemsTextAsPerSelectedLanguage() {
  bars_->updateLeftBarButtonItemsTextAsPerSelectedLanguage();
}

void QVPdfContainerVC::updateRightBarButtonItemsTextAsPerSelectedLanguage() {
  bars_->updateRightBarButtonItemsTextAsPerSelectedLanguage();
}

// ------------------------------------------------------------ secondary screens

bool QVPdfContainerVC::popoverControllerShouldDismissPopover(ui::Popover&) { return true; }

void QVPdfContainerVC::closeAllPopoverControllers() {
  btnOpenFileClose_Click();
  btnHelpClose_click();
  btnExportClose_Click();
  btnLegendClose_click();
  btnSymbolsClose_Click();
  TarnoProjectWebViewClose_click();
  btnStartStopClose_click();
}

void QVPdfContainerVC::releasePopoverControllers() { bars_->releasePopoverControllers(); }

void QVPdfContainerVC::dropFileBrowserPopover() { bars_->dropFileBrowserPopover(); }

ui::Popover* QVPdfContainerVC::popControllerPdfs() const { return bars_->popControllerPdfs(); }
ui::Popover* QVPdfContainerVC::popControllerExport() const { return bars_->popControllerExport(); }
ui::Popover* QVPdfContainerVC::popControllerHelp() const { return bars_->popControllerHelp(); }
ui::Popover* QVPdfContainerVC::popControllerLegend() const { return bars_->popControllerLegend(); }
ui::Popover* QVPdfContainerVC::popControllerSymbols() const { return bars_->popControllerSymbols(); }
ui::Popover* QVPdfContainerVC::popControllerWebView() const { return bars_->popControllerWebView(); }
ui::Popover* QVPdfContainerVC::popControllerStartStop() const { return bars_->popControllerStartStop(); }

void QVPdfContainerVC::acceptSketching() {
  if (auto* c = dynamic_cast<QVPdfObjectsView*>(canvas())) c->acceptSketching();
}

void QVPdfContainerVC::btnOpenFile_click() {
  acceptSketching();
  bars_->openFileBrowser();
}

void QVPdfContainerVC::btnHelp_click() {
  bars_->openHelp(bottomButton(bottomBarManager_.get(), QVBottomBarManager::Help));
}

void QVPdfContainerVC::btnExport_click() {
  bars_->openExport(bottomButton(bottomBarManager_.get(), QVBottomBarManager::Export));
}

void QVPdfContainerVC::btnLegend_click() {
  bars_->openLegend(bottomButton(bottomBarManager_.get(), QVBottomBarManager::Legend));
}

void QVPdfContainerVC::showTarnoProjectUrlOnWebView() {
  bars_->openTarnoProjectWebView(bottomButton(bottomBarManager_.get(), QVBottomBarManager::Export));
}

void QVPdfContainerVC::btnStartStop_click() { bars_->openStartStop(); }

void QVPdfContainerVC::btnSymbols_click() {
  const QVSymbolAllGroups* groups = helper()->symbolAllGroups();
  if (!groups || groups->allSymbolsCount() <= 0) {
    commands_->showDoYouWantYourSymbolsHereMessage();
    return;
  }
  acceptSketching();
  bars_->openSymbols();
}

void QVPdfContainerVC::btnOpenFileClose_Click() { bars_->closeFileBrowser(); }
void QVPdfContainerVC::btnHelpClose_click() { bars_->closeHelp(); }
void QVPdfContainerVC::btnExportClose_Click() { bars_->closeExport(); }
void QVPdfContainerVC::btnLegendClose_click() { bars_->closeLegend(); }
void QVPdfContainerVC::btnSymbolsClose_Click() { bars_->closeSymbols(); }
void QVPdfContainerVC::TarnoProjectWebViewClose_click() { bars_->closeTarnoProjectWebView(); }
void QVPdfContainerVC::btnStartStopClose_click() { bars_->closeStartStop(); }

void QVPdfContainerVC::btnSettings_click() {
  closeAllPopoverControllers();
  helper()->navigateToSettingsView();
}

void QVPdfContainerVC::btnStartCam_click() { startCamera(); }

void QVPdfContainerVC::startCamera() {
  // Only for a selected camera marker; the maker hands it the selection.
  if (!dynamic_cast<QVCameraLayer*>(state_->selectedObject().get())) return;
  bars_->pushSecondary(SCREEN_CAMERA);
}

void QVPdfContainerVC::takePhotoToConvertPDF() {
  if (!isPhone()) closeAllPopoverControllers();
  bars_->pushSecondary(SCREEN_PHOTO_TO_PDF);
}

// ------------------------------------------------------------ commands

void QVPdfContainerVC::askDrawingQuestion(const QString& textKey, int tag) {
  // Answered by the screen's own alert dispatcher.
  helper()->showQuestionMessageYesNo(tr5(textKey), commands_.get(), tag);
}

void QVPdfContainerVC::btnSave_click() {
  closeAllPopoverControllers();
  emitWired(&QVPdfContainerVC::uploadCurrentDrawingPlistWanted, "drawing data upload");
}

void QVPdfContainerVC::btnBack_click() {
  acceptSketching();
  helper()->showInformationMessage(QStringLiteral("We need to export current drawing to the Tarno server"));
}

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
  pdfdata::flush();
  QVHelper* h = helper();
  if (QVLoginCredentialsInfo* creds = h->loginCredentialsInfo()) {
    creds->setIsLoggedIn(false);
    creds->writePlist();
    if (creds->isFromHandOver()) QVLoginCredentialsInfo::rewriteSourceApplicationPlistForLogoutInfo();
  }
  h->navigateToLoginView();
}
