#pragma once
// The cloud transfer: export attachments and the open drawing's data go to
// the linked account's application folder below "/App Exported Files"; the
// file browser's sync copies every PDF of that folder (sub-folders too) into
// the user's "Dropbox Files" folder. It has its own spinner overlay and an
// end-of-download watchdog. Made by the application object with the link;
// main thread only.

#include <QMetaMethod>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <vector>

#include "context/QVProgressView.h"
#include "platform/CloudClient.h"
#include "platform/WiredObject.h"
#include "platform/ui/Alert.h"

class QVMailAttachmentInfo;

namespace cloud {
class Link;
}

enum QVDropboxTask : int {
  DROPBOX_TASK_NONE = 0,
  DROPBOX_TASK_ATTACHMENTS = 1,
  DROPBOX_TASK_DRAWING_PLIST = 2,
};

class QVDropboxDataTransfer : public wiring::WiredObject, public ui::AlertDelegate {
  Q_OBJECT
 public:
  explicit QVDropboxDataTransfer(cloud::Link& link, QObject* parent = nullptr);
  ~QVDropboxDataTransfer() override;

  static constexpr int kWatchdogIntervalMs = 8000;

  void uploadAttachments(const std::vector<QVMailAttachmentInfo>& attachments);
  void uploadCurrentDrawingPlist();
  void downloadAllFiles();
  void downloadAFile(const QString& cloudPath, const QString& localPath);

  void showProgressViewIsWhileDownload(bool isWhileDownload);
  void closeProgressView();
  void showInternetConnectionErrorMessage();
  void startTimer();
  void stopTimer();
  void timerTriggered();
  void updateProgressPosition();

  // The client's answers.
  void dropboxUploadedFile(const QString& destPath, const QString& srcPath, const cloud::Entry& metadata);
  void dropboxUploadFileFailedWithError(const cloud::Failure& error);
  void dropboxLoadedMetadata(const QString& path, const std::vector<cloud::Entry>& children);
  void dropboxLoadMetadataFailedWithError(const cloud::Failure& error);
  void dropboxLoadedFile(const QString& localPath);
  void dropboxLoadFileFailedWithError(const cloud::Failure& error);

  void alertView(ui::Alert& alert, int clickedButtonAtIndex) override;

  // The client, made once an account is linked (none before).
  cloud::Client* dropboxClient();
  QVProgressView* progressView();
  QTimer* timer() const { return timer_; }
  int nFiles() const { return nFiles_; }
  int nthFile() const { return nthFile_; }
  int currentTaskTag() const { return currentTaskTag_; }
  bool isDownloadAllDropboxFiles() const { return isDownloadAllDropboxFiles_; }
  void setIsDownloadAllDropboxFiles(bool v) { isDownloadAllDropboxFiles_ = v; }

  // The overlay as last set (tests, screens).
  bool isProgressShown() const { return isProgressShown_; }
  QString progressTitle() const { return progressTitle_; }
  int connectionAlertsShown() const { return connectionAlertsShown_; }

 signals:
  // Before a download of all files: the drawing screen closes its popovers
  // and forgets its file browser.
  void drawingPopoversCloseWanted();

 private:
  // Starts the uploads of a stage; a run's late answers are told apart by
  // its number.
  void beginStage(int task, int files);
  void uploadOne(const QString& localPath, const QString& cloudPath);
  void stageFailed();
  void listFolder(const QString& path);
  // "Dropbox Files" + the cloud path, or empty when the path would leave it.
  QString localPathFor(const QString& cloudPath) const;
  void showAlert(const QString& title, const QString& message, int tag);

  cloud::Link& link_;
  QPointer<cloud::Client> client_;
  QPointer<QVProgressView> progressView_;
  QTimer* timer_ = nullptr;
  int nFiles_ = 0;
  int nthFile_ = 0;
  int currentTaskTag_ = DROPBOX_TASK_NONE;
  bool isDownloadAllDropboxFiles_ = false;
  int run_ = 0;
  QSet<QString> downloading_;
  bool isProgressShown_ = false;
  QString progressTitle_;
  int connectionAlertsShown_ = 0;
};
