#pragma once
// The drawing file browser: the drawings and sub-folders of the user's
// drawing library in a table; a tap opens a drawing in the drawing screen.
// Its bar starts a synchronisation, a photo drawing and a barcode scan. The
// listing itself is the application context's current folder listing.

#include <QListWidget>
#include <QPointer>
#include <QToolButton>
#include <QSizeF>
#include <functional>

#include "platform/ui/Alert.h"
#include "platform/ui/Screen.h"


enum : int {
  ALERT_TAG_SYNC_SOURCE = 2,
  ALERT_TAG_UPLOAD_BEFORE_OPEN = 15,
  ALERT_TAG_LINK_DROPBOX = 100,
};

class QVPdfContainerVC;

class QVPdfSelectionVC : public ui::Screen, public ui::AlertDelegate {
  Q_OBJECT
 public:
  // A new browser; it becomes the shared one.
  static QVPdfSelectionVC* newInstance();
  // The shared browser, made when there is none.
  static QVPdfSelectionVC* instance();
  // The shared browser when there is one (never makes one).
  static QVPdfSelectionVC* existingInstance();
  // The browser whose upload-before-open is still running, if any.
  static QVPdfSelectionVC* awaitingUpload();
  // What the browser asks of the drawing screen and the cloud transfer;
  // unset links do nothing. Each browser has its own, set by whoever makes
  // it (the drawing screen's maker).
  struct Links {
    std::function<void()> btnOpenFileClose_Click;
    std::function<void()> closeAllPopoverControllers;
    std::function<void()> takePhotoToConvertPDF;
    // A new barcode scan screen pushed onto the drawing screen's stack.
    std::function<void()> showScanBarcode;
    // The drawing screen's view height (for a long listing).
    std::function<double()> drawingViewHeight;
    // The cloud account linking, started from this screen.
    std::function<void()> linkDropbox;
    std::function<void(bool)> setIsDownloadAllDropboxFiles;
    std::function<void()> downloadAllDropboxFiles;
  };
  Links& links() { return links_; }
  // The links to a drawing screen (its bars, popovers and height); nothing
  // once it is gone.
  static Links linksTo(QVPdfContainerVC* drawing);

  void loadFolderInfo(const QString& folderPath);
  void openSelectedPdf();
  void populatePdf();
  void populateFolderName(const QString& folderName);
  void enableDisableBackButton();
  void addTopBarButtons();
  void updateAllTextsAsPerLanguage();

  void btnPdfSelectionBack_Click();
  void btnQRScan_Click();
  void btnPhoto_click();
  void btnSyncPdfs_Click();
  void tableViewDidSelectRow(int row);
  // The disclosure button of a folder row: selects the row, then as a tap.
  void accessoryButtonTapped(int row);
  void alertView(ui::Alert& alert, int clickedButtonAtIndex) override;

  QSizeF preferredContentSize() const;
  QListWidget* tvwPdfs() const { return tvwPdfs_; }
  int selectedRow() const;
  QToolButton* backButton() const { return back_; }

  void loadLayout(bool phone) override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void didReceiveMemoryWarning() override;
  void willRotateToInterfaceOrientation(int toOrientation) override;
  void didRotateFromInterfaceOrientation(int fromOrientation) override;

 private:
  QVPdfSelectionVC();
  void reloadTable();
  void selectRow(int row);
  void selectFirstRowNamed(const QString& name, int type);
  void updatePreferredContentSize();
  // Kept alive (parked when closed) until its upload before opening ends.
  void waitForUpload();
  void stopWaitingForUpload();

  QPointer<QListWidget> tvwPdfs_;
  QPointer<QToolButton> back_, scan_, photo_, close_, sync_;
  bool retainedForUpload_ = false;
  Links links_;
};
