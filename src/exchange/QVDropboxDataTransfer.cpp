/*
 * Sends export files to the linked cloud account in two stages and copies the account's PDFs to
 * the local folder. An upload starts with the attachments; once as many answers as files have come
 * in, it goes on to the drawing's data, and after that to the ledger's final tasks. The counters
 * and the run number are shared by both stages, and a failure raises the run number so that later
 * answers are dropped. A download walks the folders listing by listing and has no completion
 * count: a watchdog timer takes the overlay away when no file has arrived for a while.
 */
#include "exchange/QVDropboxDataTransfer.h"

#include <QApplication>
#include <QFileInfo>
#include <QtDebug>

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "document/QVObjectsContext.h"
#include "document/QVPdfDataFile.h"
#include "document/QVPlistPdfLayers.h"
#include "exchange/QVDataTransfer.h"
#include "exchange/QVExportOptions.h"
#include "exchange/QVMailAttachmentInfo.h"
#include "exchange/QVPhotoLedger.h"
#include "platform/CloudLink.h"
#include "platform/Files.h"

namespace {

QString text(const QString& key) {
  return QVLocalizationSystem::sharedLocalSystem()->localizedStringForKey(key);
}

// Trailing slashes are cut first, so "/a/b/" gives "b" and not an empty name. Without a slash
// lastIndexOf returns -1, and mid(0) keeps the whole text.
QString lastComponent(const QString& path) {
  QString p = path;
  while (p.endsWith('/')) p.chop(1);
  return p.mid(p.lastIndexOf('/') + 1);
}

// False under a plain QCoreApplication, where no widget may be created.
bool hasScreen() {
  return QCoreApplication::instance() && qobject_cast<QApplication*>(QCoreApplication::instance());
}

}  // namespace

QVDropboxDataTransfer::QVDropboxDataTransfer(cloud::Link& link, QObject* parent)
    : WiredObject(parent), link_(link), timer_(new QTimer(this)) {
  timer_->setInterval(kWatchdogIntervalMs);
  connect(timer_, &QTimer::timeout, this, &QVDropboxDataTransfer::timerTriggered);
  // A first try only: without a linked account this makes nothing, and later calls to
  // dropboxClient() try again.
  dropboxClient();
}

QVDropboxDataTransfer::~QVDropboxDataTransfer() {
  // The box lies in the window, which outlives this transfer.
  if (progressView_) {
    // The QPointer is null if the window has already deleted the box, so it is not deleted a
    // second time here.
    progressView_->removeFromCurrentViewAndEnable();
    delete progressView_.data();
  }
}

cloud::Client* QVDropboxDataTransfer::dropboxClient() {
  // Made once an account is linked, also when that happens after this
  // object was first used.
  if (!client_ && link_.isLinked()) client_ = new cloud::Client(link_, this);
  return client_;
}

// May return null when there is no widget application, so callers test the result. If the window
// took the box down with it, the next call builds a new one.
QVProgressView* QVDropboxDataTransfer::progressView() {
  if (!progressView_ && hasScreen()) progressView_ = QVProgressView::initWithIsShowActivityIndicator(true);
  return progressView_;
}

// ------------------------------------------------------------ uploads

void QVDropboxDataTransfer::beginStage(int task, int files) {
  // Uploads remember the number valid at their start. Raising it before the counters are reset
  // keeps answers of an earlier stage from being counted in this one.
  ++run_;
  currentTaskTag_ = task;
  nthFile_ = 0;
  nFiles_ = files;
  showProgressViewIsWhileDownload(false);
}

void QVDropboxDataTransfer::uploadAttachments(const std::vector<QVMailAttachmentInfo>& attachments) {
  currentTaskTag_ = DROPBOX_TASK_ATTACHMENTS;
  // With no files no answer would ever come to start the second stage, so it is started directly.
  if (attachments.empty()) {
    uploadCurrentDrawingPlist();
    return;
  }
  // The file count must be set before the first upload starts, since the answers are compared with
  // it.
  beginStage(DROPBOX_TASK_ATTACHMENTS, int(attachments.size()));
  const QString root = QVHelper::instance()->pathAppUploadedFilesToDropbox();
  for (const auto& a : attachments) {
    const QString folder = root + "/" + lastComponent(a.uploadPath);
    uploadOne(a.originalPathFile, folder + "/" + lastComponent(a.originalPathFile));
  }
}

void QVDropboxDataTransfer::uploadCurrentDrawingPlist() {
  beginStage(DROPBOX_TASK_DRAWING_PLIST, 1);
  QVHelper* h = QVHelper::instance();
  // The open page goes into the local copy first; a copy that could not be
  // written is not sent, or the cloud would get an older one.
  pdfdata::flush();
  QVObjectsContext* o = QVDataTransfer::instance()->openObjects();
  // Without an open canvas there is nothing to write, and the local copy already on disk counts as
  // good.
  bool written = !(o && o->canvasLayer()) || QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(*o);
  // flush() stands on the left so that it runs even when the write before it failed.
  written = pdfdata::flush() && written;
  QVPhotoLedger::saveNotUploadedPhotosInfoToPlist(QVPhotoLedger::getNonUploadedPhotosArray());
  const QString local = h->currentDrawingDataPathFile(pdfdata::localFileName(h->currentDrawingName()));
  if (!written || local.isEmpty() || !files::exists(local)) {
    // beginStage has already shown the overlay and set the task, so both are undone before the
    // message. The ledger's final tasks are not reached on this path.
    stageFailed();
    closeProgressView();
    h->showInformationMessage(text("00112"));
    return;
  }
  const QString folder = h->pathAppUploadedFilesToDropbox() + "/" + h->currentDrawingPartialPath();
  uploadOne(local, folder + "/" + QFileInfo(local).fileName());
}

void QVDropboxDataTransfer::uploadOne(const QString& localPath, const QString& cloudPath) {
  cloud::Client* client = dropboxClient();
  const int run = run_;
  if (!client) {
    // The failure is posted rather than raised at once, so the loop in uploadAttachments finishes
    // first. With three attachments started in run 5, three calls are queued; the first fails the
    // stage and moves run_ to 6, and the other two see 5 != 6 and do nothing. The user gets one
    // alert, not three.
    QTimer::singleShot(0, this, [this, run] {
      if (run == run_) dropboxUploadFileFailedWithError({401, "not linked"});
    });
    return;
  }
  QPointer<QVDropboxDataTransfer> self(this);
  client->upload(localPath, cloudPath,
                 [self, run, localPath, cloudPath](std::optional<cloud::Entry> e, const cloud::Failure& f) {
                   // Answers of a run that already failed change nothing.
                   if (!self || run != self->run_) return;
                   if (e)
                     self->dropboxUploadedFile(cloudPath, localPath, *e);
                   else
                     self->dropboxUploadFileFailedWithError(f);
                 });
}

// Counts successes alone; which file was stored does not matter. With three attachments the third
// answer starts the drawing's data, and that stage's single answer ends the export.
void QVDropboxDataTransfer::dropboxUploadedFile(const QString&, const QString&, const cloud::Entry&) {
  ++nthFile_;
  if (nthFile_ != nFiles_) return;
  if (currentTaskTag_ == DROPBOX_TASK_ATTACHMENTS) {
    uploadCurrentDrawingPlist();
  } else if (currentTaskTag_ == DROPBOX_TASK_DRAWING_PLIST) {
    ++run_;  // the stage is complete
    closeProgressView();
    QVPhotoLedger::doUploadFinalTasks();
  }
}

void QVDropboxDataTransfer::stageFailed() {
  // The run is over: neither its stage nor the export's choices may steer
  // a later one.
  ++run_;
  currentTaskTag_ = DROPBOX_TASK_NONE;
  nthFile_ = 0;
  nFiles_ = 0;
  QVDataTransfer* dt = QVDataTransfer::instance();
  // The choices live in the shared QVDataTransfer, so they outlast this export unless they are
  // reset here.
  dt->setCurrentTask(UPLOAD_TASK_NORMAL);
  dt->setExportPhotosOption(EXPORT_PHOTOS_NOT_ASKED);
  dt->setIsShowMessageNoPhotosToUpload(false);
  dt->setIsExportOptionOrder1ForTarnoProject(false);
  dt->setIsOpenTarnoProjectWebView(true);
}

void QVDropboxDataTransfer::dropboxUploadFileFailedWithError(const cloud::Failure& error) {
  qDebug() << "cloud upload failed:" << error.status << error.summary;
  // One alert for the stage: the other uploads of the run are dropped.
  stageFailed();
  showInternetConnectionErrorMessage();
}

// ------------------------------------------------------------ downloads

void QVDropboxDataTransfer::downloadAllFiles() {
  emitWired(&QVDropboxDataTransfer::drawingPopoversCloseWanted, "close the drawing screen's popovers");
  QVHelper* h = QVHelper::instance();
  if (QVFolderInfo* f = h->currentfolderInfo()) f->setPath(h->pathPdfs());
  // The watchdog runs from before the first listing, so the overlay also goes away if the folder
  // holds no PDF to fetch.
  startTimer();
  showProgressViewIsWhileDownload(true);
  listFolder("/");
  // Cleared once the root listing has been asked for, not when the files have arrived.
  isDownloadAllDropboxFiles_ = false;
}

void QVDropboxDataTransfer::listFolder(const QString& path) {
  cloud::Client* client = dropboxClient();
  if (!client) {
    QTimer::singleShot(0, this, [this] { dropboxLoadMetadataFailedWithError({401, "not linked"}); });
    return;
  }
  QPointer<QVDropboxDataTransfer> self(this);
  client->listFolder(path,
                     [self, path](std::optional<std::vector<cloud::Entry>> entries, const cloud::Failure& f) {
                       if (!self) return;
                       if (entries)
                         self->dropboxLoadedMetadata(path, *entries);
                       else
                         self->dropboxLoadMetadataFailedWithError(f);
                     });
}

// Maps "/Plans/a.pdf" to "Plans/a.pdf" below the local root. An empty result means "do not touch
// this entry", and dropboxLoadedMetadata skips it.
QString QVDropboxDataTransfer::localPathFor(const QString& cloudPath) const {
  const QString root = QVHelper::instance()->pathDropboxFiles();
  if (root.isEmpty() || !cloudPath.startsWith('/')) return {};
  // Every component is checked: "..", ".", empty ones and NUL never reach
  // the file system.
  return files::joinInside(root, cloudPath.mid(1));
}

// Each sub-folder triggers a listing of its own whose answer comes back here, so the tree is
// walked without a list of open folders.
void QVDropboxDataTransfer::dropboxLoadedMetadata(const QString&, const std::vector<cloud::Entry>& children) {
  for (const cloud::Entry& child : children) {
    const QString local = localPathFor(child.path);
    if (local.isEmpty()) {
      qDebug() << "cloud listing: skipped an entry outside the folder:" << child.path;
      continue;
    }
    if (!child.isFolder && QFileInfo(child.name).suffix().toUpper() == "PDF") {
      // Existing files are never replaced, whatever their age.
      if (!files::exists(local) && !downloading_.contains(local)) downloadAFile(child.path, local);
    } else if (child.isFolder) {
      // The local folder is made even if no PDF turns up in it.
      files::makePath(local);
      listFolder(child.path);
    }
  }
}

void QVDropboxDataTransfer::downloadAFile(const QString& cloudPath, const QString& localPath) {
  cloud::Client* client = dropboxClient();
  // Returns before the path is noted in downloading_; otherwise the entry would stay there and
  // block later syncs of this file.
  if (!client) return;
  files::makePath(QFileInfo(localPath).path());
  downloading_.insert(localPath);
  QPointer<QVDropboxDataTransfer> self(this);
  // The bytes land in a ".part" file beside the target and take its name
  // only when complete: a cut download leaves no file under the name.
  client->download(cloudPath, localPath, [self, localPath](bool ok, const cloud::Failure& f) {
    if (!self) return;
    // Removed on success and failure alike, so that a failed file can be fetched by the next sync.
    self->downloading_.remove(localPath);
    if (ok)
      self->dropboxLoadedFile(localPath);
    else
      self->dropboxLoadFileFailedWithError(f);
  });
}

void QVDropboxDataTransfer::dropboxLoadMetadataFailedWithError(const cloud::Failure& error) {
  qDebug() << "cloud listing failed:" << error.status << error.summary;
  // The details are the service's status and summary: no token, no body.
  const QString details = "loadMetadataFailedWithError\n" + QString("HTTP %1").arg(error.status) + "\n" +
                          error.summary + "\n\n";
  QVHelper::instance()->showInformationMessage(details);
  showInternetConnectionErrorMessage();
}

void QVDropboxDataTransfer::dropboxLoadedFile(const QString&) {
  // Restarting the watchdog keeps the overlay while files keep arriving.
  stopTimer();
  startTimer();
}

void QVDropboxDataTransfer::dropboxLoadFileFailedWithError(const cloud::Failure& error) {
  qDebug() << "cloud download failed:" << error.status << error.summary;
  showInternetConnectionErrorMessage();
}

// ------------------------------------------------------------ watchdog, overlay, alerts

void QVDropboxDataTransfer::startTimer() {
  timer_->stop();
  timer_->start();
}

void QVDropboxDataTransfer::stopTimer() { timer_->stop(); }

// Fires after 8000 ms without a finished file: one that ends at second 5 moves the deadline to
// second 13. It ends the overlay and the timer but cancels no download, so a slow file may still
// arrive afterwards.
void QVDropboxDataTransfer::timerTriggered() {
  closeProgressView();
  stopTimer();
}

void QVDropboxDataTransfer::showProgressViewIsWhileDownload(bool isWhileDownload) {
  // State and title are recorded even when there is no view, so they can be read without a screen.
  isProgressShown_ = true;
  progressTitle_ = text(isWhileDownload ? "00100" : "00110");
  if (QVProgressView* v = progressView()) v->addToCurrentViewAndDisableAndUpdateTitle(progressTitle_);
}

void QVDropboxDataTransfer::closeProgressView() {
  isProgressShown_ = false;
  if (progressView_) progressView_->removeFromCurrentViewAndEnable();
}

void QVDropboxDataTransfer::updateProgressPosition() {
  if (progressView_) progressView_->updatePosition();
}

void QVDropboxDataTransfer::showInternetConnectionErrorMessage() {
  // Closes the overlay for uploads and downloads alike, so failure handlers need not do it
  // themselves.
  closeProgressView();
  ++connectionAlertsShown_;
  showAlert(text("00109"), text("00107"), ALERT_TAG_CONNECTION_ERROR);
}

void QVDropboxDataTransfer::showAlert(const QString& title, const QString& message, int tag) {
  auto* alert = new ui::Alert(title, message);
  alert->addButton(text("10005"));
  alert->setTag(tag);
  alert->setDelegate(this);
  alert->open();
}

// The alert has a single button and nothing depends on it, but the delegate interface requires the
// method.
void QVDropboxDataTransfer::alertView(ui::Alert&, int) {}
