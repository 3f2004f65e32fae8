// The open drawing's exchange with the company server: its data (download
// and upload), its photo list and photos, the attachment run of an export,
// the final tasks after every upload of drawing data, and the drawing named
// by a scanned barcode.
#include <QFileInfo>
#include <QUrl>

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "context/QVLoginCredentialsInfo.h"
#include "context/QVPdfContainerState.h"
#include "context/QVScreenFactory.h"
#include "document/QVCameraLayer.h"
#include "exchange/QVDataTransfer.h"
#include "exchange/QVExportOptions.h"
#include "exchange/QVMailAttachmentInfo.h"
#include "platform/Files.h"
#include "platform/Plist.h"

namespace {

QVFolderInfo* folder() { return QVHelper::instance()->currentfolderInfo(); }

QString openBaseName() { return folder() ? folder()->currentPdfNameWithOutPathAndExtension() : QString(); }
QString openPartialPath() { return folder() ? folder()->getCurrentPdfPartialPath() : QString(); }

QString pdfDataPath(const QString& name) {
  const QString dir = QVHelper::instance()->pathPdfDataPlists();
  if (dir.isEmpty() || !files::isSafeName(name)) return QString();
  return dir + "/" + name;
}
QString serverCopyPath() {
  const QString base = openBaseName();
  return base.isEmpty() ? QString() : pdfDataPath(base + ".plist");
}
QString localCopyPath() {
  const QString base = openBaseName();
  return base.isEmpty() ? QString() : pdfDataPath(base + "_Local.plist");
}

QString userId() {
  auto* c = QVHelper::instance()->loginCredentialsInfo();
  return c ? c->userId() : QString();
}
QString companyId() {
  auto* c = QVHelper::instance()->loginCredentialsInfo();
  return c ? c->companyId() : QString();
}

bool writeLocalCopy() {
  return QVDataTransfer::onWriteCurrentPdfObjectsInfoToPlist &&
         QVDataTransfer::onWriteCurrentPdfObjectsInfoToPlist();
}
void loadPageObjects() {
  if (QVDataTransfer::onInitObjectsWithLocalOrServerPdfPlist)
    QVDataTransfer::onInitObjectsWithLocalOrServerPdfPlist();
}

bool startsWithJpeg(const QByteArray& b) { return b.startsWith("\xFF\xD8\xFF"); }
bool startsWithPdf(const QByteArray& b) { return b.startsWith("%PDF-"); }

}  // namespace

// ------------------------------------------------------------ starters

void QVDataTransfer::downloadCurrentDrawingPlist() {
  startRun();
  releaseInitDownloadedData();
  showProgressWithTitle("00105");
  const QString name = openBaseName() + ".plist";
  http::Request* r = newFormRequest(QVHelper::getUrlStringDownloadDrawingPlist(),
                                    DT_TAG_DOWNLOAD_CURRENT_DRAWING_PLIST);
  r->addField("userid", userId());
  r->addField("companyid", companyId());
  r->addField("path", openPartialPath() + "/" + name);
  r->addField("filename", name);
  r->start();
}

void QVDataTransfer::downloadCurrentDrawingPhotosPlist() {
  startRun();
  releaseInitDownloadedData();
  auto* c = QVHelper::instance()->loginCredentialsInfo();
  http::Request* r = newFormRequest(QVHelper::getUrlStringDownloadDrawingAvailablePhotosPlist(),
                                    DT_TAG_DOWNLOAD_CURRENT_DRAWING_PHOTOS_PLIST);
  r->addField("username", c ? c->userName() : QString());
  r->addField("password", c ? c->password() : QString());
  r->addField("path", openPartialPath());
  r->start();
}

void QVDataTransfer::downloadPhoto() {
  // A name that would leave the Photos folder is never asked for.
  if (QVHelper::instance()->getPhotosPathFile(photoFileName_).isEmpty()) return;
  startRun();
  releaseInitDownloadedData();
  showProgressWithTitle("00105");
  http::Request* r = newFormRequest(QVHelper::getUrlStringDownloadPhoto(openPartialPath(), photoFileName_),
                                    DT_TAG_DOWNLOAD_PHOTO);
  r->start();
}

void QVDataTransfer::uploadCurrentDrawingPlist() {
  startRun();
  releaseInitDownloadedData();
  QVHelper* h = QVHelper::instance();
  writeLocalCopy();
  const QString server = serverCopyPath();
  if (!server.isEmpty()) h->copyFileAtPathWithOverride(localCopyPath(), server);
  h->saveNotUploadedPhotosInfoToPlist(h->getNonUploadedPhotosArray());
  showProgressWithTitle("00110");
  http::Request* r = newFormRequest(QVHelper::getUrlStringUploadFileForPelkoServer(),
                                    DT_TAG_UPLOAD_CURRENT_DRAWING_PLIST);
  r->addField("userid", userId());
  r->addField("companyid", companyId());
  r->addField("path", openPartialPath());
  r->setFile(server);
  r->start();
}

void QVDataTransfer::uploadAttachments(const std::vector<QVMailAttachmentInfo>& attachments) {
  startRun();
  nAttachmentsUploaded_ = 0;
  nTotalAttachmentsToUpload_ = qint64(attachments.size());
  if (attachments.empty()) {
    uploadCurrentDrawingPlist();
    return;
  }
  showProgressWithTitle("00110");
  setProgress(1.0 / (4.0 * double(attachments.size())));
  for (const auto& a : attachments) uploadAttachmentsWithProgressBar(a.originalPathFile, a.uploadPath);
}

void QVDataTransfer::uploadAttachmentsWithProgressBar(const QString& pathFile, const QString& uploadPath) {
  http::Request* r =
      newFormRequest(QVHelper::getUrlStringUploadFileForPelkoServer(), DT_TAG_UPLOAD_ATTACHMENTS);
  r->addField("userid", userId());
  r->addField("companyid", companyId());
  r->addField("path", uploadPath);
  r->setFile(pathFile);
  r->start();
}

void QVDataTransfer::downloadBarcodePdf() {
  startRun();
  releaseInitDownloadedData();
  showProgressWithTitle("00105");
  const QString url = onBarcodeUrl ? onBarcodeUrl() : QString();
  http::Request* r = newFormRequest(url, DT_TAG_DOWNLOAD_BARCODE_PDF);
  r->start();
}

// ------------------------------------------------------------ replies

bool QVDataTransfer::drawingDataRequestFinished(http::Request* r) {
  QVHelper* h = QVHelper::instance();
  switch (r->tag()) {
    case DT_TAG_DOWNLOAD_CURRENT_DRAWING_PLIST: {
      // Only a property-list dictionary becomes the server copy.
      const QString temp = h->getTempPathFile("Temp.plist");
      if (!temp.isEmpty()) {
        files::makePath(h->pathTemp());
        files::writeAtomic(temp, r->responseData());
      }
      const QString server = serverCopyPath();
      if (!temp.isEmpty() && !server.isEmpty() && plist::readDictFile(temp))
        files::writeAtomic(server, r->responseData());
      loadPageObjects();
      isErrorDisplayed_ = true;
      closeProgressView();
      downloadCurrentDrawingPhotosPlist();
      return true;
    }
    case DT_TAG_DOWNLOAD_CURRENT_DRAWING_PHOTOS_PLIST: {
      const QString path = h->getCurrentDrawingPhotosPlistPathFile();
      if (!path.isEmpty()) files::writeAtomic(path, r->responseData());
      h->readCurrentDrawingPhotosPlist();
      isErrorDisplayed_ = true;
      closeProgressView();
      return true;
    }
    case DT_TAG_DOWNLOAD_PHOTO: {
      const QString path = h->getPhotosPathFile(photoFileName_);
      if (path.isEmpty() || !r->isSuccessStatus() || !startsWithJpeg(r->responseData())) {
        formRequestFailed(r);
        return true;
      }
      files::writeAtomic(path, r->responseData());
      auto* state = QVPdfContainerState::instance();
      if (auto* cam = dynamic_cast<QVCameraLayer*>(state->selectedObject().get())) {
        cam->isPhotoUpdated = false;
        cam->highlight();
      }
      isErrorDisplayed_ = true;
      closeProgressView();
      return true;
    }
    case DT_TAG_UPLOAD_CURRENT_DRAWING_PLIST: {
      if (!r->isSuccessStatus()) {
        formRequestFailed(r);
        return true;
      }
      QVPdfContainerState::instance()->setIsCurrentDrawingPlistUploaded(true);
      isErrorDisplayed_ = true;
      closeProgressView();
      if (isUploadPlistWhileOpenFile_) {
        isUploadPlistWhileOpenFile_ = false;
        if (onOpenSelectedPdf) onOpenSelectedPdf();
      } else {
        h->doUploadFinalTasks();
      }
      return true;
    }
    case DT_TAG_UPLOAD_ATTACHMENTS: {
      if (!isSuccess_) return true;
      if (!r->isSuccessStatus()) {
        formRequestFailed(r);
        return true;
      }
      showProgressWithTitle("00111");
      ++nAttachmentsUploaded_;
      if (nAttachmentsUploaded_ == nTotalAttachmentsToUpload_) uploadCurrentDrawingPlist();
      return true;
    }
    case DT_TAG_DOWNLOAD_BARCODE_PDF: {
      const QByteArray& bytes = r->responseData();
      const QString name = h->getBarcodePdfName();
      const QString dir = h->pathTemporaryFiles();
      if (!r->isSuccessStatus() || !startsWithPdf(bytes) || dir.isEmpty() || !files::isSafeName(name)) {
        formRequestFailed(r);
        return true;
      }
      files::makePath(dir);
      const QString path = dir + "/" + name;
      if (!files::writeAtomic(path, bytes)) {
        formRequestFailed(r);
        return true;
      }
      isErrorDisplayed_ = true;
      closeProgressView();
      if (folder()) {
        folder()->setPath(dir);
        folder()->setSelectedPdfOnList(QFileInfo(name).completeBaseName());
      }
      auto& hooks = QVScreenFactory::hooks();
      if (hooks.dropFileBrowserPopover) hooks.dropFileBrowserPopover();
      if (hooks.openFile) hooks.openFile(path, 1, false, false);
      return true;
    }
    default:
      return false;
  }
}

bool QVDataTransfer::drawingDataRequestFailed(http::Request* r) {
  if (!r) return false;
  switch (r->tag()) {
    case DT_TAG_UPLOAD_CURRENT_DRAWING_PLIST:
    case DT_TAG_UPLOAD_ATTACHMENTS:
      // The run is over: nothing of it may steer a later save.
      isUploadPlistWhileOpenFile_ = false;
      currentTask_ = UPLOAD_TASK_NORMAL;
      exportPhotosOption_ = EXPORT_PHOTOS_NOT_ASKED;
      isShowMessageNoPhotosToUpload_ = false;
      isExportOptionOrder1ForTarnoProject_ = false;
      isOpenTarnoProjectWebView_ = true;
      return true;
    case DT_TAG_DOWNLOAD_CURRENT_DRAWING_PLIST:
      // Without the server's copy the page still shows what is stored here,
      // so the next save cannot write the page away.
      loadPageObjects();
      return true;
    default:
      return false;
  }
}

// ------------------------------------------------------------ application context

void QVHelper::uploadNonUploadedPhotosInAllPdfs() {
  const QString path = getAllPdfsNonUploadedPhotosInfoPlistWithFullPath();
  if (path.isEmpty() || !files::exists(path)) return;
  auto attachments = getNonUploadedPhotosAttachmentsInAllPdfs();
  QVDataTransfer* dt = QVDataTransfer::instance();
  dt->setIsShowMessageNoPhotosToUpload(false);
  dt->setCurrentTask(UPLOAD_TASK_PENDING_PHOTOS);
  dt->uploadAttachments(attachments);
}

void QVHelper::doUploadFinalTasks() {
  QVDataTransfer* dt = QVDataTransfer::instance();
  bool uploadAgain = false;
  if (dt->currentTask() == UPLOAD_TASK_PENDING_PHOTOS) {
    resetAllPhotosUpdatedStatus(false);
    deleteFileOrPath(getAllPdfsNonUploadedPhotosInfoPlistWithFullPath());
    dt->setCurrentTask(UPLOAD_TASK_NORMAL);
    uploadAgain = true;
  } else if (dt->exportPhotosOption() == EXPORT_PHOTOS_NEW || dt->exportPhotosOption() == EXPORT_PHOTOS_ALL) {
    resetAllPhotosUpdatedStatus(true);
    uploadAgain = true;
  }
  if (dt->isShowMessageNoPhotosToUpload()) {
    if (QVDataTransfer::onShowPhotosDoesNotExistMessage)
      QVDataTransfer::onShowPhotosDoesNotExistMessage(dt->exportPhotosOption() == EXPORT_PHOTOS_NEW);
    dt->setIsShowMessageNoPhotosToUpload(false);
    if (dt->exportOptionOrder2() != EXPORT_CONTENT_PDF_AND_DATA) dt->setIsExportOptionOrder1ForTarnoProject(false);
  }
  if (dt->isExportOptionOrder1ForTarnoProject() && dt->isOpenTarnoProjectWebView()) {
    if (QVDataTransfer::onShowTarnoProjectUrlOnWebView) QVDataTransfer::onShowTarnoProjectUrlOnWebView();
    dt->setIsExportOptionOrder1ForTarnoProject(false);
  }
  dt->setExportPhotosOption(EXPORT_PHOTOS_NOT_ASKED);
  dt->setIsOpenTarnoProjectWebView(true);
  // The upload of the first two steps runs after the flags are reset, so
  // its own final tasks only repeat the reset.
  if (uploadAgain) dt->uploadCurrentDrawingPlist();
}
