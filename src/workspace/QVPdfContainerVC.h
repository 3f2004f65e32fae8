#pragma once
// The drawing screen: one page of one drawing in a page view, with the
// toolbox, the bottom bar and the save timer. A process-wide singleton that
// a login replaces (newInstance); its scales, counters, selection and flags
// live in the QVPdfContainerState it installs.
//
// The server exchange above it is reached through signals that the
// application object connects; the objects' store is QVPlistPdfLayers.

#include <QLineEdit>
#include <QMetaMethod>
#include <QPointer>
#include <QTimer>
#include <QTransform>
#include <functional>
#include <map>
#include <memory>

#include <QToolButton>

#include "platform/Wiring.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Screen.h"
#include "workspace/QVPdfContainerVCCommands.h"

class Layer;
class QVBottomBarManager;
class QVDrawingCanvases;
class QVPDFScrollView;
class QVPdfContainerState;
class QVPdfObjectsView;
class QVRoomsOverlay;
class QVSubSymbolsLayer;
class QVToolBarVC;

// The tools, selection and object commands are the members it takes from
// QVPdfContainerVCCommands.
class QVPdfContainerVC : public ui::Screen {
  Q_OBJECT
 public:

  // Asks for the server copy of the open drawing's data; the application
  // object connects it to the exchange, whose end of the download comes
  // back as drawingDataDownloadEnded.
  Q_SIGNAL void drawingDataWanted();
  // Asks whether to upload the photos still waiting (the exchange's
  // uploadedNonUploadedPhotos with NO).
  Q_SIGNAL void pendingPhotosOfferWanted();
  // openFile was asked for (before it checks the file).
  Q_SIGNAL void fileOpenAsked(const QString& path, long showPageNo, bool isDownloadPlist, bool isInitPageData);
  // The save button: the drawing's data goes to the company server.
  Q_SIGNAL void uploadCurrentDrawingPlistWanted();

  // The screen; made through newInstance when there is none.
  static QVPdfContainerVC* instance();
  static bool exists();
  // A fresh screen with a fresh state. The one it replaces saves once when
  // changed and stops its timer, and is released.
  static QVPdfContainerVC* newInstance();
  // The application's end: the screen saves once when changed, its file is
  // on disk, and it goes; there is none until the next one is made.
  static void releaseInstance();

  ~QVPdfContainerVC() override;

  QVPdfContainerState* state() const { return state_.get(); }
  // The tools, selection and object commands of this screen.
  QVPdfContainerVCCommands& commands() const { return *commands_; }
  QVPdfObjectsView* objectsView() const { return commands_->objectsView(); }
  QVPDFScrollView* pdfScrollView() const { return pdfScrollView_; }
  // Makes each page view's annotation canvas, handed these commands.
  QVDrawingCanvases* canvasMaker();
  QVBottomBarManager* bottomBarManager() const { return bottomBarManager_.get(); }
  QVToolBarVC* toolBarVC() const { return toolBarVC_; }
  QVRoomsOverlay* roomsOverlay() const { return rooms_.get(); }
  QLineEdit* tempTextField() const { return tempTextField_; }
  const std::shared_ptr<QVSubSymbolsLayer>& subSymbolsLayer() const { return subSymbolsLayer_; }
  QTimer& timerSaveData() { return timerSaveData_; }
  // The canvas of the open page (the page view's), or null.
  Layer* canvas() const;

  // Screen events.
  void loadLayout(bool phone) override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void didReceiveMemoryWarning() override;
  void willRotateToInterfaceOrientation(int toOrientation) override;
  void didRotateFromInterfaceOrientation(int fromOrientation) override;

  QString getPdfPathFile();
  void openFile(const QString& path, long showPageNo, bool isDownloadPlist, bool isInitPageData);
  void startTimer();
  void timerSaveDataTriggered();
  // Writes the open page when changed; false when a write failed.
  bool saveDataIfUpdated();
  void updateTitle();
  // The rotation of the page view for an interface orientation.
  static QTransform getRotationFromInterfaceOrientation(int orientation);
  QTransform getRotationFromInterfaceOrientation() const;
  QTransform pageViewRotation() const { return pageViewRotation_; }
  void scaleDownAllSymbols();
  // The drawing-data download ended, however (stored, another body, an error
  // status, no connection): the page's objects are loaded once from the copy
  // the settings choose, and the page counts as unchanged. Nothing happens
  // when no download of this page was asked for.
  void drawingDataDownloadEnded();
  void downloadCurrentDrawingPlistFailed() { drawingDataDownloadEnded(); }
  bool isAwaitingDrawingData() const { return isAwaitingDrawingData_; }
  // The page's objects from the copy the settings choose.
  void loadPageObjects();
  // Logout or replacement: saves once when changed and stops the timer.
  void shutDown();
  bool isShutDown() const { return shutDown_; }

 public slots:
  // The object commands' buttons, answered by the commands.
  void btnAdjustPolygons_click() { commands_->btnAdjustPolygons_click(); }
  void btnAccept_click() { commands_->btnAccept_click(); }
  void btnReject_click() { commands_->btnReject_click(); }
  void btnOrthoOnOff_click() { commands_->btnOrthoOnOff_click(); }
  void btnLinearOnOff_click() { commands_->btnLinearOnOff_click(); }
  void btnContinue_click() { commands_->btnContinue_click(); }
  void btnUndo_click() { commands_->btnUndo_click(); }
  void btnRedo_click() { commands_->btnRedo_click(); }
  void btnHighlightNext_click() { commands_->btnHighlightNext_click(); }
  void btnStopHighlight_click() { commands_->btnStopHighlight_click(); }
  void btnCopy_click() { commands_->btnCopy_click(); }
  void btnDelete_click() { commands_->btnDelete_click(); }
  void btnLockUnlock_click() { commands_->btnLockUnlock_click(); }
  void btnShowHideArea_click() { commands_->btnShowHideArea_click(); }
  void btnGoToForm_click() { commands_->btnGoToForm_click(); }
  void btnSetScale_click() { commands_->btnSetScale_click(); }
  void btnChangeValue_click() { commands_->btnChangeValue_click(); }

  void btnPrevPage_click();
  void btnNextPage_click();
  void btnZoomExtents_click();

  // ---- bars, popovers and navigation (QVPdfContainerVCBars.cpp) ----
 public:
  // The secondary screens the drawing screen opens.
  enum SecondaryScreen {
    SCREEN_FILE_BROWSER, SCREEN_HELP, SCREEN_EXPORT, SCREEN_LEGEND, SCREEN_SYMBOLS,
    SCREEN_TARNO_PROJECT_WEB, SCREEN_START_STOP, SCREEN_CAMERA, SCREEN_PHOTO_TO_PDF
  };
  // How a new secondary screen of a kind is made, as the application hands
  // it in; a kind without one is not built yet and does not open.
  void setSecondaryScreenMaker(int which, std::function<ui::Screen*()> maker);
  void addTopAndBottomToolbarItems();
  void updateOpenFileButtonInfo();
  void updateAllTextsAsPerSelectedLanguage();
  void updateLeftBarButtonItemsTextAsPerSelectedLanguage();
  void updateRightBarButtonItemsTextAsPerSelectedLanguage();
  void closeAllPopoverControllers();
  // Drops the seven popovers (memory warning); each is made again when next
  // opened.
  void releasePopoverControllers();
  // popControllerPdfs := none, so the next Open builds a fresh browser.
  void dropFileBrowserPopover();
  bool popoverControllerShouldDismissPopover(ui::Popover& popover);
  void startCamera();
  void takePhotoToConvertPDF();
  void showTarnoProjectUrlOnWebView();
  // Yes to the logout question.
  void logout();
  ui::Popover* popControllerPdfs() const { return popControllerPdfs_; }
  ui::Popover* popControllerExport() const { return popControllerExport_; }
  ui::Popover* popControllerHelp() const { return popControllerHelp_; }
  ui::Popover* popControllerLegend() const { return popControllerLegend_; }
  ui::Popover* popControllerSymbols() const { return popControllerSymbols_; }
  ui::Popover* popControllerWebView() const { return popControllerWebView_; }
  ui::Popover* popControllerStartStop() const { return popControllerStartStop_; }

 public slots:
  void btnOpenFile_click();
  void btnSave_click();
  void btnStartStop_click();
  void btnBack_click();
  void btnSymbols_click();
  void btnRemoveAll_click();
  void btnLogout_click();
  void btnHelp_click();
  void btnSettings_click();
  void btnStartCam_click();
  void btnExport_click();
  void btnLegend_click();
  void btnOpenFileClose_Click();
  void btnHelpClose_click();
  void btnExportClose_Click();
  void btnLegendClose_click();
  void btnSymbolsClose_Click();
  void TarnoProjectWebViewClose_click();
  void btnStartStopClose_click();

 private:
  void openSecondary(QPointer<ui::Popover>& field, int which, QWidget* anchor, const QRect& anchorRect,
                     int arrows, bool closeAllFirst);
  void closeSecondary(QPointer<ui::Popover>& field);
  void askDrawingQuestion(const QString& textKey, int tag);
  void acceptSketching();
  void wireBarsCommands();
  ui::Screen* makeSecondaryScreen(int which);
  // First of the members, so the bottom bar's target and the alerts still
  // find it while the rest goes.
  std::unique_ptr<QVPdfContainerVCCommands> commands_;
  std::map<int, std::function<ui::Screen*()>> secondaryScreenMakers_;
  QPointer<ui::Popover> popControllerPdfs_, popControllerExport_, popControllerHelp_, popControllerLegend_,
      popControllerSymbols_, popControllerWebView_, popControllerStartStop_;
  QPointer<QToolButton> btnOpenFile_, btnSave_, btnStartStop_, btnBack_, btnSymbols_, btnRemoveAll_;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QVPdfContainerVC();
  void changePage(long pageNo);
  void onZoomEnded(float pdfScale);
  void clearSelection();
  QRectF pageFrame() const;
  // A save of the drawing failed: the user is told once per drawing.
  void showSaveFailure(const QString& drawing);
  QString saveFailureShownFor_;

  std::shared_ptr<QVPdfContainerState> state_;
  QPointer<QVPDFScrollView> pdfScrollView_;
  std::unique_ptr<QVBottomBarManager> bottomBarManager_;
  QVToolBarVC* toolBarVC_ = nullptr;  // a child of the screen
  QPointer<QLineEdit> tempTextField_;
  std::shared_ptr<QVSubSymbolsLayer> subSymbolsLayer_;
  QTimer timerSaveData_;
  QTransform pageViewRotation_;
  bool shutDown_ = false;
  bool isAwaitingDrawingData_ = false;
  // Emits a signal of this screen that the application must have connected.
  template <typename Signal>
  void emitWired(Signal signal, const char* name) {
    if (!isSignalConnected(QMetaMethod::fromSignal(signal))) {
      wiring::missing(name);
      return;
    }
    (this->*signal)();
  }

  // ---- object commands: canvas, toolbox, colour panel and bottom bar
  // wired to the command part (QVPdfContainerVCWiring.cpp) ----
  void wireObjectCommands();
  std::unique_ptr<QVDrawingCanvases> canvasMaker_;
  std::unique_ptr<QVBottomBarPort> bottomBarPort_;

  // ---- the rooms overlay, its legend and room information
  // (rooms/QVPdfContainerVCRooms.cpp) ----
  void wireRoomsOverlay();
  std::unique_ptr<QVRoomsOverlay> rooms_;
};
