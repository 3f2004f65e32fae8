// The open drawing's exchange with the company server: the upload of its
// data, the attachment run of an export,
// the final tasks after every upload of drawing data, and the drawing named
// by a scanned barcode.
#include <QFileInfo>
#include <QUrl>

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "context/QVLoginCredentialsInfo.h"
#include "document/QVDrawingContext.h"
#include "document/QVObjectsContext.h"
#include "document/QVPdfDataFile.h"
#include "document/QVPlistPdfLayers.h"
#include "exchange/QVDataTransfer.h"
#include "exchange/QVDownloadChecks.h"
#include "exchange/QVExportOptions.h"
#include "exchange/QVMailAttachmentInfo.h"
#include "exchange/QVPhotoLedger.h"
#include "exchange/QVServerAddresses.h"
#include "platform/Files.h"
#include "platform/Plist.h"

namespace {

// Can be null, so callers test it before use.
QVFolderInfo* folder() { return QVHelper::instance()->currentfolderInfo(); }

// The server copy is the file that gets sent, the local copy the one the open page is saved into.
// Callers treat an empty path as no place to write.
QString serverCopyPath() {
  const QString base = QVHelper::instance()->currentDrawingName();
  return QVHelper::instance()->currentDrawingDataPathFile(pdfdata::serverFileName(base));
}
QString localCopyPath() {
  const QString base = QVHelper::instance()->currentDrawingName();
  return QVHelper::instance()->currentDrawingDataPathFile(pdfdata::localFileName(base));
}

// Empty when no credentials are stored; the field is then sent without a value.
QString userId() {
  auto* c = QVHelper::instance()->loginCredentialsInfo();
  return c ? c->userId() : QString();
}
QString companyId() {
  auto* c = QVHelper::instance()->loginCredentialsInfo();
  return c ? c->companyId() : QString();
}

}  // namespace

// ------------------------------------------------------------ starters

void QVDataTransfer::uploadCurrentDrawingPlist() {
  // Works in three stages: the open page is written to the local copy, the local copy replaces the
  // server copy, and the server copy is sent. A failure in the first two ends in
  // localWriteFailed() with no request made.
  startRun();
  releaseInitDownloadedData();
  // The outcome of earlier saves is not this upload's.
  pdfdata::flush();
  // The open page goes into the local copy, and that must be on disk before
  // it is sent: a failed write sends nothing, or the server would get an
  // older (or no) copy of what the user sees.
  QVObjectsContext* objects = openObjects();
  // With no page open there is nothing to write, which counts as written, and the copies already
  // on disk are used.
  const bool hasPage = objects && objects->canvasLayer() != nullptr;
  bool written = !hasPage || QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(*objects);
  // flush() stands on the left so that it runs even when writing the page failed; the other way
  // round, && would skip it. Both must succeed.
  written = pdfdata::flush() && written;
  const QString server = serverCopyPath();
  const QString local = localCopyPath();
  // If there is no local copy, this step is passed over without an error and the file at the
  // server path is sent as it stands.
  if (written && !server.isEmpty() && files::exists(local)) {
    // Replaced in one step: the server copy is never half a file.
    const auto bytes = files::readAll(local);
    written = bytes && files::writeAtomic(server, *bytes);
  }
  if (!written) {
    localWriteFailed();
    return;
  }
  // Placed after the check, so that an abandoned upload does not touch the stored list of photos
  // still to be sent.
  QVPhotoLedger::saveNotUploadedPhotosInfoToPlist(QVPhotoLedger::getNonUploadedPhotosArray());
  showProgressWithTitle("00110");
  http::Request* r = newFormRequest(QVServerAddresses::current().getUrlStringUploadFileForPelkoServer(),
                                    DT_TAG_UPLOAD_CURRENT_DRAWING_PLIST);
  r->addField("userid", userId());
  r->addField("companyid", companyId());
  r->addField("path", QVHelper::instance()->currentDrawingPartialPath());
  r->setFile(server);
  r->start();
}

// Starts one request per attachment without waiting for replies; the last successful reply then
// starts the upload of the drawing data. With no attachments no such reply would come, so that
// upload starts here.
void QVDataTransfer::uploadAttachments(const std::vector<QVMailAttachmentInfo>& attachments) {
  startRun();
  nAttachmentsUploaded_ = 0;
  nTotalAttachmentsToUpload_ = qint64(attachments.size());
  if (attachments.empty()) {
    uploadCurrentDrawingPlist();
    return;
  }
  showProgressWithTitle("00110");
  // A small first step shows that work has begun: with 5 attachments it is 1/20, or 0.05. It must
  // follow showProgressWithTitle, which sets the bar to 0.
  setProgress(1.0 / (4.0 * double(attachments.size())));
  for (const auto& a : attachments) uploadAttachmentsWithProgressBar(a.originalPathFile, a.uploadPath);
}

// Does not touch the counters. uploadAttachments must have set the total, since the reply handler
// compares against it.
void QVDataTransfer::uploadAttachmentsWithProgressBar(const QString& pathFile, const QString& uploadPath) {
  http::Request* r = newFormRequest(QVServerAddresses::current().getUrlStringUploadFileForPelkoServer(),
                                    DT_TAG_UPLOAD_ATTACHMENTS);
  r->addField("userid", userId());
  r->addField("companyid", companyId());
  r->addField("path", uploadPath);
  r->setFile(pathFile);
  r->start();
}

void QVDataTransfer::downloadBarcodePdf(const QString& url) {
  startRun();
  releaseInitDownloadedData();
  showProgressWithTitle("00105");
  http::Request* r = newFormRequest(url, DT_TAG_DOWNLOAD_BARCODE_PDF);
  r->start();
}

// ------------------------------------------------------------ replies

bool QVDataTransfer::drawingDataRequestFinished(http::Request* r) {
  QVHelper* h = QVHelper::instance();
  switch (r->tag()) {
    case DT_TAG_UPLOAD_CURRENT_DRAWING_PLIST: {
      if (!r->isSuccessStatus()) {
        formRequestFailed(r);
        return true;
      }
      // Looked up when the reply comes and not when the upload starts, as the page may have been
      // closed meanwhile.
      if (QVDrawingContext* drawing = openObjects() ? openObjects()->drawing() : nullptr)
        drawing->setIsCurrentDrawingPlistUploaded(true);
      isErrorDisplayed_ = true;
      closeProgressView();
      if (isUploadPlistWhileOpenFile_) {
        // Cleared before the signal, so that an upload started later is not mistaken for the one
        // made before opening a drawing.
        isUploadPlistWhileOpenFile_ = false;
        emitWired(&QVDataTransfer::openSelectedPdfWanted, "open the selected drawing");
      } else {
        QVPhotoLedger::doUploadFinalTasks();
      }
      return true;
    }
    case DT_TAG_UPLOAD_ATTACHMENTS: {
      // After one failure the remaining replies are ignored. If the second of three attachments
      // fails, the count stays at 1, never reaches 3, and the drawing data is not sent.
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
      const QString name = QVPhotoLedger::getBarcodePdfName();
      const QString dir = h->pathTemporaryFiles();
      // The name becomes part of a path below, so it is checked before it is joined to the folder.
      if (!r->isSuccessStatus() || dir.isEmpty() || !files::isSafeName(name)) {
        formRequestFailed(r);
        return true;
      }
      files::makePath(dir);
      const QString path = dir + "/" + name;
      if (!downloadcheck::storeIfValid(path, bytes, downloadcheck::isDrawingFile)) {
        formRequestFailed(r);
        return true;
      }
      isErrorDisplayed_ = true;
      closeProgressView();
      // The folder and the selection are set before the signal, so its receiver finds them in
      // place. completeBaseName() cuts just the last suffix: "plan.v2.pdf" selects "plan.v2".
      if (folder()) {
        folder()->setPath(dir);
        folder()->setSelectedPdfOnList(QFileInfo(name).completeBaseName());
      }
      emitWired(&QVDataTransfer::barcodePdfDownloaded, "open the barcode drawing", path);
      return true;
    }
    default:
      return false;
  }
}

void QVDataTransfer::localWriteFailed() {
  closeProgressView();
  isSuccess_ = false;
  // The message at the end takes the place of the connection alert, so formRequestFailed must not
  // add one to this run.
  isErrorDisplayed_ = true;
  QVObjectsContext* objects = openObjects();
  if (QVDrawingContext* state = objects ? objects->drawing() : nullptr) {
    state->setIsCurrentDrawingPlistUploaded(false);
    // The page is still on the canvas: the next save tries again.
    if (objects->canvasLayer()) state->setIsPdfDataUpdated(true);
  }
  // These resets match the ones in drawingDataRequestFailed; a flag added for an upload run
  // belongs in both.
  isUploadPlistWhileOpenFile_ = false;
  currentTask_ = UPLOAD_TASK_NORMAL;
  exportPhotosOption_ = EXPORT_PHOTOS_NOT_ASKED;
  isShowMessageNoPhotosToUpload_ = false;
  isExportOptionOrder1ForTarnoProject_ = false;
  isOpenTarnoProjectWebView_ = true;
  QVHelper::instance()->showInformationMessage(
      QVLocalizationSystem::sharedLocalSystem()->localizedStringForKey("00112"));
}

// Called by formRequestFailed for failed requests of whatever tag. A failed barcode drawing takes
// the default branch, as it has no upload flags to put back.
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
    default:
      return false;
  }
}
