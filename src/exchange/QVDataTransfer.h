#pragma once
// The one object through which the application talks HTTP: the company
// server's scripts, the symbol icons and the barcode look-up. It builds the
// requests, moves the shared progress overlay, stores the replies and starts
// the step that follows each reply. Main thread only.

#include <QByteArray>
#include <QMetaMethod>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <vector>

#include "context/QVProgressView.h"
#include "platform/Http.h"
#include "platform/WiredObject.h"
#include "platform/ui/Alert.h"

class QVMailAttachmentInfo;
class QVObjectsContext;

enum QVRequestTag : int {
  DT_TAG_LOGIN_PLIST = 1,
  DT_TAG_PROJECT_PDFS_PLIST = 2,
  DT_TAG_DOWNLOAD_PDF = 3,
  DT_TAG_UPLOAD_FILE = 4,
  DT_TAG_UPLOAD_REGISTER_DETAILS = 7,
  DT_TAG_DOWNLOAD_CURRENT_DRAWING_PLIST = 8,
  DT_TAG_DOWNLOAD_BARCODE_PDF = 9,
  DT_TAG_DOWNLOAD_SYMBOL = 10,
  DT_TAG_UPLOAD_CURRENT_DRAWING_PLIST = 11,
  DT_TAG_UPLOAD_ATTACHMENTS = 12,
  DT_TAG_DOWNLOAD_CURRENT_DRAWING_PHOTOS_PLIST = 13,
  DT_TAG_DOWNLOAD_PHOTO = 14,
};

enum : int {
  ALERT_TAG_CONNECTION_ERROR = 6,
  ALERT_TAG_REGISTER_DONE = 7,
};

enum QVUploadTask : int { UPLOAD_TASK_NORMAL = 0, UPLOAD_TASK_PENDING_PHOTOS = 1 };

// What the sign-up screen hands over.
struct QVRegisterDetails {
  static QVRegisterDetails initWithValues() { return {}; }
  QString company{""};
  QString name{""};
  QString email{""};
  QString password{""};
};

class QVDataTransfer : public wiring::WiredObject, public ui::AlertDelegate {
  Q_OBJECT
 public:
  static QVDataTransfer* instance();
  // The instance goes with whatever it has in flight (the application object
  // ends it; the next instance() makes a fresh one).
  static void releaseInstance();

  // The objects context of the open page (its canvas, values and files) that
  // uploads and the photo ledger read; the application hands in where it is.
  // Null: no page open.
  void setOpenObjects(std::function<QVObjectsContext*()> openObjects) {
    openObjects_ = std::move(openObjects);
  }
  QVObjectsContext* openObjects() const { return openObjects_ ? openObjects_() : nullptr; }

 signals:
  // What the layers above take from the exchange; the application object
  // connects them. An emission nothing receives is a wiring fault.
  // A refused login: the login screen's error line.
  void showLoginErrorMessage(const QString& text);
  // The file browser lists the drawing folder again.
  void pdfsReloadWanted();
  // The drawing-data download ended: with the server copy stored, or kept
  // as it was (another body, an error status), or failed (no connection).
  void currentDrawingPlistDownloaded();
  void currentDrawingPlistDownloadFailed();
  void photoDownloaded(const QString& photoFileName);
  // The upload before another drawing opens is done: the file browser opens it.
  void openSelectedPdfWanted();
  void showTarnoProjectUrlOnWebViewWanted();
  void showPhotosDoesNotExistMessageWanted(bool isNewPhotos);
  // A drawing for a scanned barcode was stored at path: it opens at page 1
  // without the data download and page data.
  void barcodePdfDownloaded(const QString& path);

 public:
  // ---- starters ----
  void downloadLoginInfo();
  void downloadProjectPdfsPlist();
  void downloadPdfs();
  void downloadSymbols();
  // Runs under the modal overlay; the answer comes as an alert.
  void uploadRegisterDetails(const QVRegisterDetails& details);
  void uploadFile(const QString& pathFile, const QString& uploadPath);
  // The open drawing's server copy, then its photo list.
  void downloadCurrentDrawingPlist();
  void downloadCurrentDrawingPhotosPlist();
  // The photo named by photoFileName.
  void downloadPhoto();

  void validateLoginInfo(const QVariantMap& reply);

  // ---- drawing data upload, attachments, barcode drawing
  //      (QVDataTransferDrawingData.cpp) ----
  void uploadCurrentDrawingPlist();
  void uploadAttachments(const std::vector<QVMailAttachmentInfo>& attachments);
  void uploadAttachmentsWithProgressBar(const QString& pathFile, const QString& uploadPath);
  // The address the barcode screen built (QVScanBarcodeVC::barcodeUrl).
  void downloadBarcodePdf(const QString& barcodeUrl);
  // Replies and failures of those requests; false for any other tag.
  bool drawingDataRequestFinished(http::Request* request);
  bool drawingDataRequestFailed(http::Request* request);
  // The local copy could not be written before an upload: says so, sends
  // nothing, and the drawing stays not uploaded.
  void localWriteFailed();

  // ---- overlay and alerts ----
  QVProgressView* progressView();
  void showProgressWithTitle(const QString& textKey);
  void closeProgressView();
  // Re-centres the overlay (rotation).
  void updateProgressPosition();
  void showInternetConnectionErrorMessage();
  void reloadPdfs();

  // ---- building blocks ----
  http::Request* downloadPlist(const QString& url, int tag);
  void addRequest(const QString& url, int tag, const QString& downloadFile);
  void createNetworkQueue();
  void releaseInitDownloadedData();
  void showProgressPercentageAsPerTotalBytes(qint64 length);
  http::Queue* networkQueue() const { return networkQueue_; }

  // ---- reply handlers (main thread) ----
  void formRequestFinished(http::Request* request);
  void formRequestFailed(http::Request* request);
  void plainRequestFinished(http::Request* request);
  void plainRequestFailed(http::Request* request);
  void queueFinished(http::Queue* queue);
  void request(http::Request* request, const QByteArray& didReceiveData);
  void request(http::Request* request);  // response headers
  void alertView(ui::Alert& alert, int clickedButtonAtIndex) override;

  // ---- state ----
  qint64 totalBytesExpected() const { return totalBytesExpected_; }
  void setTotalBytesExpected(qint64 v) { totalBytesExpected_ = v; }
  qint64 totalBytesReceived() const { return totalBytesReceived_; }
  bool isErrorDisplayed() const { return isErrorDisplayed_; }
  void setIsErrorDisplayed(bool v) { isErrorDisplayed_ = v; }
  bool isSuccess() const { return isSuccess_; }
  void setIsSuccess(bool v) { isSuccess_ = v; }
  bool isDataTransferWhileSync() const { return isDataTransferWhileSync_; }
  void setIsDataTransferWhileSync(bool v) { isDataTransferWhileSync_ = v; }
  bool isRequestFromLoginView() const { return isRequestFromLoginView_; }
  void setIsRequestFromLoginView(bool v) { isRequestFromLoginView_ = v; }
  QString photoFileName() const { return photoFileName_; }
  void setPhotoFileName(const QString& v) { photoFileName_ = v; }
  qint64 nTotalAttachmentsToUpload() const { return nTotalAttachmentsToUpload_; }
  qint64 nAttachmentsUploaded() const { return nAttachmentsUploaded_; }
  bool isShowMessageNoPhotosToUpload() const { return isShowMessageNoPhotosToUpload_; }
  void setIsShowMessageNoPhotosToUpload(bool v) { isShowMessageNoPhotosToUpload_ = v; }
  bool isExportOptionOrder1ForTarnoProject() const { return isExportOptionOrder1ForTarnoProject_; }
  void setIsExportOptionOrder1ForTarnoProject(bool v) { isExportOptionOrder1ForTarnoProject_ = v; }
  bool isOpenTarnoProjectWebView() const { return isOpenTarnoProjectWebView_; }
  void setIsOpenTarnoProjectWebView(bool v) { isOpenTarnoProjectWebView_ = v; }
  bool isUploadPlistWhileOpenFile() const { return isUploadPlistWhileOpenFile_; }
  void setIsUploadPlistWhileOpenFile(bool v) { isUploadPlistWhileOpenFile_ = v; }
  int exportOptionOrder1() const { return exportOptionOrder1_; }
  void setExportOptionOrder1(int v) { exportOptionOrder1_ = v; }
  int exportOptionOrder2() const { return exportOptionOrder2_; }
  void setExportOptionOrder2(int v) { exportOptionOrder2_ = v; }
  int exportPhotosOption() const { return exportPhotosOption_; }
  void setExportPhotosOption(int v) { exportPhotosOption_ = v; }
  int currentTask() const { return currentTask_; }
  void setCurrentTask(int v) { currentTask_ = v; }

  // The overlay as the transfer last set it (tests, screens).
  bool isProgressShown() const { return isProgressShown_; }
  QString progressTitle() const { return progressTitle_; }
  double progressValue() const { return progress_; }

  // Connection alerts shown so far (tests).
  int connectionAlertsShown() const { return connectionAlertsShown_; }

  static QString queueNamePdfs() { return QStringLiteral("PDFS_TAG"); }
  static QString queueNameSymbols() { return QStringLiteral("SYMBOLS_TAG"); }

 private:
  QVDataTransfer();
  http::Request* newFormRequest(const QString& url, int tag);
  void startRun();
  void showAlert(const QString& title, const QString& text, int tag);
  void setProgress(double value);
  void overlayMessage(const QString& text);
  void refusedLogin();

  QPointer<QVProgressView> progressView_;
  std::function<QVObjectsContext*()> openObjects_;
  http::Queue* networkQueue_ = nullptr;
  QString photoFileName_{""};
  qint64 totalBytesExpected_ = 0;
  qint64 totalBytesReceived_ = 0;
  qint64 nTotalAttachmentsToUpload_ = 0;
  qint64 nAttachmentsUploaded_ = 0;
  bool isErrorDisplayed_ = false;
  bool isSuccess_ = false;
  bool isDataTransferWhileSync_ = false;
  bool isRequestFromLoginView_ = true;
  bool isShowMessageNoPhotosToUpload_ = false;
  bool isExportOptionOrder1ForTarnoProject_ = false;
  bool isOpenTarnoProjectWebView_ = false;
  bool isUploadPlistWhileOpenFile_ = false;
  int exportOptionOrder1_ = 0;
  int exportOptionOrder2_ = 0;
  int exportPhotosOption_ = 0;
  int currentTask_ = UPLOAD_TASK_NORMAL;
  int connectionAlertsShown_ = 0;
  bool isProgressShown_ = false;
  QString progressTitle_;
  double progress_ = 0;
};
