/*
 * Runs the exchange with the server as a chain in which the handler of one reply starts the next
 * step. An accepted login leads to the project catalogue, then to a queue of drawings, then to a
 * queue of symbol icons, and at last to the drawing container screen; a sync stops after the
 * drawings. The request's tag tells the shared handlers which step a reply belongs to. The steps
 * share one overlay, one pair of byte totals and the two outcome flags, so a starter resets these
 * before it sends anything, and replies are checked before they replace stored files.
 */
#include "exchange/QVDataTransfer.h"

#include <QApplication>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>

#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "context/QVLoginCredentialsInfo.h"
#include "context/QVLoginInfo.h"
#include "context/QVProgressView.h"
#include "context/QVSymbolAllGroups.h"
#include "context/QVSymbolGroup.h"
#include "context/QVSymbolInfo.h"
#include "context/QVFolderInfo.h"
#include "document/QVPdfDataFile.h"
#include "exchange/QVDownloadChecks.h"
#include "exchange/QVPhotoInfo.h"
#include "exchange/QVPhotoLedger.h"
#include "exchange/QVPlistPdfInfo.h"
#include "exchange/QVProjectCatalogue.h"
#include "exchange/QVServerAddresses.h"
#include "platform/Files.h"
#include "platform/Plist.h"
#include "platform/Wiring.h"

namespace {
// Created on the first call of instance() and set back to null by releaseInstance(), so a later
// instance() starts with fresh state.
QVDataTransfer* g_instance = nullptr;

QString text(const QString& key) { return QVLocalizationSystem::sharedLocalSystem()->localizedStringForKey(key); }
}  // namespace

QVDataTransfer* QVDataTransfer::instance() {
  if (!g_instance) g_instance = new QVDataTransfer();
  return g_instance;
}

// The overlay is taken off the current view before it is deleted, because that call also enables
// the view again. Without it the screen below could stay disabled. With no instance, deleting null
// does nothing.
void QVDataTransfer::releaseInstance() {
  if (g_instance && g_instance->progressView_) {
    g_instance->progressView_->removeFromCurrentViewAndEnable();
    delete g_instance->progressView_.data();
  }
  delete g_instance;
  g_instance = nullptr;
}

QVDataTransfer::QVDataTransfer() = default;



// ------------------------------------------------------------ set-up

void QVDataTransfer::startRun() {
  // Opens a new run: formRequestFailed may show one alert again, and the run counts as successful
  // until something lowers the flag. As the chained steps call this too, both flags describe the
  // latest step and not the whole chain.
  isErrorDisplayed_ = false;
  isSuccess_ = true;
}

// Both totals go back to zero, or the bytes of the previous transfer would count towards the new
// one. A starter that shows a title calls this first, while the overlay may not exist yet; the
// message is then dropped.
void QVDataTransfer::releaseInitDownloadedData() {
  totalBytesExpected_ = 0;
  totalBytesReceived_ = 0;
  overlayMessage(text("00101"));
}

// Returns the request unstarted, so that the caller can add fields or a file before start(). The
// handlers free it with deleteLater() and not delete, since the request is still running its own
// callback at that moment.
http::Request* QVDataTransfer::newFormRequest(const QString& url, int tag) {
  auto* r = new http::Request(QUrl(url), tag, this);
  r->onFinished = [this](http::Request* q) {
    formRequestFinished(q);
    q->deleteLater();
  };
  r->onFailed = [this](http::Request* q) {
    formRequestFailed(q);
    q->deleteLater();
  };
  r->onData = [this](http::Request* q, const QByteArray& d) { request(q, d); };
  r->onHeaders = [this](http::Request* q) { request(q); };
  return r;
}

// Unlike newFormRequest this starts the request itself, so nothing can be added to it afterwards.
// Its replies go to the plain handlers, which it shares with the queue.
http::Request* QVDataTransfer::downloadPlist(const QString& url, int tag) {
  auto* r = new http::Request(QUrl(url), tag, this);
  r->onFinished = [this](http::Request* q) {
    plainRequestFinished(q);
    q->deleteLater();
  };
  r->onFailed = [this](http::Request* q) {
    plainRequestFailed(q);
    q->deleteLater();
  };
  r->onData = [this](http::Request* q, const QByteArray& d) { request(q, d); };
  r->onHeaders = [this](http::Request* q) { request(q); };
  r->start();
  return r;
}

// Reuses one queue for drawings and icons. What an earlier run left in it is cancelled first, so
// that count() in the starters reflects the new run. The callbacks here do not delete requests,
// because addRequest hands their ownership to the queue.
void QVDataTransfer::createNetworkQueue() {
  if (!networkQueue_) networkQueue_ = new http::Queue(this);
  networkQueue_->cancelAllOperations();
  networkQueue_->onRequestFinished = [this](http::Request* r) { plainRequestFinished(r); };
  networkQueue_->onRequestFailed = [this](http::Request* r) { plainRequestFailed(r); };
  networkQueue_->onQueueFinished = [this](http::Queue* q) { queueFinished(q); };
  networkQueue_->onProgress = [this](double p) { setProgress(p); };
}

// Needs createNetworkQueue() beforehand, as networkQueue_ is null until then. The request waits in
// the queue until go(). For tags other than drawing and symbol the check stays empty, and an empty
// downloadFile sets no destination at all.
void QVDataTransfer::addRequest(const QString& url, int tag, const QString& downloadFile) {
  auto r = std::make_unique<http::Request>(QUrl(url), tag);
  // A drawing or an icon takes the stored file's place only when it is one.
  std::function<bool(const QString&)> check;
  if (tag == DT_TAG_DOWNLOAD_PDF) check = downloadcheck::isDrawingFile;
  if (tag == DT_TAG_DOWNLOAD_SYMBOL) check = downloadcheck::isImageFile;
  if (!downloadFile.isEmpty()) r->setDestinationFile(downloadFile, check);
  networkQueue_->add(std::move(r));
}

// ------------------------------------------------------------ starters

void QVDataTransfer::downloadLoginInfo() {
  startRun();
  releaseInitDownloadedData();
  showProgressWithTitle("00102");
  QVHelper* h = QVHelper::instance();
  auto* creds = h->loginCredentialsInfo();
  http::Request* r = newFormRequest(QVServerAddresses::current().getUrlStringLoginPlist(),
                                    DT_TAG_LOGIN_PLIST);
  // Without stored credentials both fields are sent empty; the request still goes out and the
  // reply decides.
  r->addField("username", creds ? creds->userName() : QString());
  r->addField("password", creds ? creds->password() : QString());
  r->start();
}

// Accepts a login only if the reply says logged in, the application name is valid and the user has
// a folder path. The reply is read into the helper first, because the tests that follow ask the
// helper and not the map.
void QVDataTransfer::validateLoginInfo(const QVariantMap& reply) {
  QVHelper* h = QVHelper::instance();
  h->readLoginInfo(reply);
  const bool valid = h->loginInfoDB() && h->loginInfoDB()->isLoggedIn() &&
                     h->isValidApplicationName() && !h->pathCurrentUser().isEmpty();
  if (valid) {
    // Cleared so that the chain runs on to the icons and the drawing container; left true, it
    // would end after the drawings with a reload of the file browser.
    isDataTransferWhileSync_ = false;
    downloadProjectPdfsPlist();
    return;
  }
  refusedLogin();
}

void QVDataTransfer::refusedLogin() {
  QVHelper* h = QVHelper::instance();
  const QString app = h->loginInfoDB() ? h->loginInfoDB()->applicationName() : QString();
  // Chooses the message. A reply that names no application, or one of the three names known here,
  // gets 00104; another name gets 00108, since the login then belongs to a different application.
  const bool known = app.isEmpty() || app == h->applicationTitleFull() ||
                     app == h->applicationNameSorel() || app == h->applicationNameMivon();
  const QString message = text(known ? "00104" : "00108");
  closeProgressView();
  if (!isRequestFromLoginView_) {
    // Stored credentials the server no longer accepts: ask for new ones
    // rather than open a drawing screen without a user.
    isRequestFromLoginView_ = true;
    h->navigateToLoginView();
  }
  emitWired(&QVDataTransfer::showLoginErrorMessage, "login error line", message);
}

void QVDataTransfer::downloadProjectPdfsPlist() {
  startRun();
  releaseInitDownloadedData();
  showProgressWithTitle("00105");
  downloadPlist(QVServerAddresses::current().getUrlStringProjectPdfsPlist(), DT_TAG_PROJECT_PDFS_PLIST);
}

// Queues the catalogue entries marked for download and creates their folders first, so that the
// files have somewhere to go. The catalogue must have been read before, as the list comes from the
// helper.
void QVDataTransfer::downloadPdfs() {
  startRun();
  createNetworkQueue();
  QVHelper* h = QVHelper::instance();
  for (const auto& rec : h->plistPdfsInfoArray()) {
    if (!rec->isDownload()) continue;
    files::makePath(rec->fullPath());
    addRequest(rec->getUrlString(), DT_TAG_DOWNLOAD_PDF, rec->fullPathFile());
  }
  if (networkQueue_->count() > 0) {
    showProgressWithTitle("00100");
    // The name must be set before go(), since queueFinished picks the next step by it.
    networkQueue_->setName(queueNamePdfs());
    networkQueue_->go();
  } else if (isDataTransferWhileSync_) {
    closeProgressView();
    reloadPdfs();
  } else {
    downloadSymbols();
  }
}

void QVDataTransfer::downloadSymbols() {
  startRun();
  createNetworkQueue();
  QVHelper* h = QVHelper::instance();
  // Symbols without an icon address or a local path are passed over, since there is nothing to
  // fetch or nowhere to store it. Having no groups at all leaves the queue empty, and the drawing
  // container opens at once.
  if (auto* groups = h->symbolAllGroups()) {
    for (const auto& group : groups->allGroupsArray())
      for (const auto& sym : group->symbols())
        if (!sym->symbolPathFile().isEmpty() && !sym->formIcon().isEmpty())
          addRequest(sym->formIcon(), DT_TAG_DOWNLOAD_SYMBOL, sym->symbolPathFile());
  }
  if (networkQueue_->count() > 0) {
    showProgressWithTitle("00100");
    networkQueue_->setName(queueNameSymbols());
    networkQueue_->go();
  } else {
    closeProgressView();
    QVHelper::navigateToPdfContainerVC(true);
  }
}

void QVDataTransfer::uploadRegisterDetails(const QVRegisterDetails& d) {
  startRun();
  releaseInitDownloadedData();
  // Modal while the request runs; the window stays live.
  showProgressWithTitle("00700");
  http::Request* r = newFormRequest(QVServerAddresses::current().getUrlStringUploadUserDetails(),
                                    DT_TAG_UPLOAD_REGISTER_DETAILS);
  r->addField("company", d.company);
  r->addField("name", d.name);
  r->addField("emailid", d.email);
  r->addField("password", d.password);
  r->addField("app", QVHelper::instance()->applicationTitleFull());
  r->start();
}

void QVDataTransfer::uploadFile(const QString& pathFile, const QString& uploadPath) {
  startRun();
  releaseInitDownloadedData();
  showProgressWithTitle("00106");
  auto* creds = QVHelper::instance()->loginCredentialsInfo();
  http::Request* r = newFormRequest(QVServerAddresses::current().getUrlStringUploadFileForPelkoServer(),
                                    DT_TAG_UPLOAD_FILE);
  r->addField("userid", creds ? creds->userId() : QString());
  r->addField("path", uploadPath);
  r->setFile(pathFile);
  r->start();
}

void QVDataTransfer::downloadCurrentDrawingPlist() {
  startRun();
  releaseInitDownloadedData();
  showProgressWithTitle("00105");
  auto* creds = QVHelper::instance()->loginCredentialsInfo();
  const QString name = QVHelper::instance()->currentDrawingName();
  http::Request* r = newFormRequest(QVServerAddresses::current().getUrlStringDownloadDrawingPlist(),
                                    DT_TAG_DOWNLOAD_CURRENT_DRAWING_PLIST);
  r->addField("userid", creds ? creds->userId() : QString());
  r->addField("companyid", creds ? creds->companyId() : QString());
  r->addField("path", QVHelper::instance()->currentDrawingPartialPath() + "/" + name + ".plist");
  r->addField("filename", name + ".plist");
  r->start();
}

// Runs without an overlay of its own, as it follows the drawing data whose overlay has just been
// closed. It is still a new run, so a failure here can raise its own alert.
void QVDataTransfer::downloadCurrentDrawingPhotosPlist() {
  startRun();
  releaseInitDownloadedData();
  auto* creds = QVHelper::instance()->loginCredentialsInfo();
  http::Request* r = newFormRequest(
      QVServerAddresses::current().getUrlStringDownloadDrawingAvailablePhotosPlist(),
      DT_TAG_DOWNLOAD_CURRENT_DRAWING_PHOTOS_PLIST);
  r->setMethod(http::Request::Method::Get);  // sent as a POST: it carries fields
  r->addField("username", creds ? creds->userName() : QString());
  r->addField("password", creds ? creds->password() : QString());
  r->addField("path", QVHelper::instance()->currentDrawingPartialPath());
  r->start();
}

// The name check comes before startRun(), so a rejected name leaves the flags and totals of the
// previous run as they were.
void QVDataTransfer::downloadPhoto() {
  // A name that would leave the Photos folder is never asked for.
  if (QVHelper::instance()->getPhotosPathFile(photoFileName_).isEmpty()) return;
  startRun();
  releaseInitDownloadedData();
  showProgressWithTitle("00105");
  http::Request* r = newFormRequest(QVServerAddresses::current().getUrlStringDownloadPhoto(
                                        QVHelper::instance()->currentDrawingPartialPath(), photoFileName_),
                                    DT_TAG_DOWNLOAD_PHOTO);
  r->start();
}

// ------------------------------------------------------------ handlers

void QVDataTransfer::formRequestFinished(http::Request* r) {
  QVHelper* h = QVHelper::instance();
  // The drawing data handler goes first and returns true for its own tags, even when it found a
  // failure, so that the switch below does not handle the reply a second time.
  if (drawingDataRequestFinished(r)) return;
  switch (r->tag()) {
    case DT_TAG_LOGIN_PLIST: {
      // Only a reply that is a login reply replaces the stored one.
      const auto dict = r->isSuccessStatus() ? downloadcheck::propertyListDict(r->responseData()) : std::nullopt;
      if (!dict) {
        formRequestFailed(r);
        return;
      }
      // The raw reply is stored before it is judged, so the file holds the last well-formed reply,
      // whether the login is then accepted or refused.
      files::writeAtomic(h->pathFileLoginPlist(), r->responseData());
      validateLoginInfo(*dict);
      return;
    }
    case DT_TAG_UPLOAD_REGISTER_DETAILS:
      closeProgressView();
      if (!r->isSuccessStatus()) {
        formRequestFailed(r);
        return;
      }
      if (ui::Alert* a = h->showInformationMessage(text("00103"))) {
        a->setTag(ALERT_TAG_REGISTER_DONE);
        a->setDelegate(this);
      }
      return;
    case DT_TAG_UPLOAD_FILE:
      if (!r->isSuccessStatus()) {
        formRequestFailed(r);
        return;
      }
      // Set on success as well: it marks the run as settled, and formRequestFailed then shows no
      // connection alert until the next startRun().
      isErrorDisplayed_ = true;
      closeProgressView();
      return;
    case DT_TAG_DOWNLOAD_CURRENT_DRAWING_PLIST: {
      // An error status is no saved data: the server copy stays as it was.
      const QString name = QVHelper::instance()->currentDrawingName();
      // The reply goes to a temporary file and is read back as a property list first. Only if that
      // works is the server copy overwritten, so a damaged body costs the temporary file and
      // nothing else.
      const QString temp = h->getTempPathFile("Temp.plist");
      if (r->isSuccessStatus() && !temp.isEmpty() && files::writeAtomic(temp, r->responseData()) &&
          plist::readDictFile(temp)) {
        const QString server = h->currentDrawingDataPathFile(pdfdata::serverFileName(name));
        if (!server.isEmpty()) files::writeAtomic(server, r->responseData());
      }
      emitWired(&QVDataTransfer::currentDrawingPlistDownloaded, "drawing data downloaded");
      isErrorDisplayed_ = true;
      closeProgressView();
      downloadCurrentDrawingPhotosPlist();
      return;
    }
    case DT_TAG_DOWNLOAD_CURRENT_DRAWING_PHOTOS_PLIST: {
      // Only a property list replaces the stored list; otherwise the stored
      // one (of this drawing) is read again and the run has failed.
      const QString list = QVPhotoLedger::getCurrentDrawingPhotosPlistPathFile();
      const bool stored = r->isSuccessStatus() && !list.isEmpty() &&
                          downloadcheck::propertyListDict(r->responseData()) &&
                          files::writeAtomic(list, r->responseData());
      // Read after the write, so that a new list takes effect at once.
      QVPhotoLedger::readCurrentDrawingPhotosPlist();
      if (!stored) {
        formRequestFailed(r);
        return;
      }
      isErrorDisplayed_ = true;
      closeProgressView();
      return;
    }
    case DT_TAG_DOWNLOAD_PHOTO: {
      // A name with a folder part stays unwritten; only a photo replaces the
      // local one (an error page or a cut-short body is reported instead).
      const QString path = h->getPhotosPathFile(photoFileName_);
      const bool stored = r->isSuccessStatus() && !path.isEmpty() &&
                          downloadcheck::isJpeg(r->responseData()) &&
                          files::writeAtomic(path, r->responseData());
      if (!stored) {
        formRequestFailed(r);
        return;
      }
      emitWired(&QVDataTransfer::photoDownloaded, "photo downloaded", photoFileName_);
      isErrorDisplayed_ = true;
      closeProgressView();
      return;
    }
    default:
      isErrorDisplayed_ = true;
      closeProgressView();
      return;
  }
}

// Common end of failed requests, whether the connection broke or a handler rejected the body. The
// drawing data flags are reset first, before the alert goes up. The alert is shown once per run:
// if three queued drawings fail, the first one shows it and the other two just leave isSuccess_
// false.
void QVDataTransfer::formRequestFailed(http::Request* r) {
  drawingDataRequestFailed(r);
  if (r && r->tag() == DT_TAG_DOWNLOAD_CURRENT_DRAWING_PLIST)
    emitWired(&QVDataTransfer::currentDrawingPlistDownloadFailed, "drawing data download failed");
  if (!isErrorDisplayed_) {
    showInternetConnectionErrorMessage();
    isErrorDisplayed_ = true;
  }
  isSuccess_ = false;
}

// Receives replies both from downloadPlist and from the queue. Queued files were already written
// by the request itself, so all that is left is to ask whether the write took place.
void QVDataTransfer::plainRequestFinished(http::Request* r) {
  if (r->tag() == DT_TAG_DOWNLOAD_PDF || r->tag() == DT_TAG_DOWNLOAD_SYMBOL) {
    // The body was no drawing or icon, or came with an error status: the
    // stored file stays, the queue goes on, and the user hears of it once.
    if (!r->wroteDestination()) formRequestFailed(r);
    return;
  }
  if (r->tag() != DT_TAG_PROJECT_PDFS_PLIST) return;
  QVHelper* h = QVHelper::instance();
  closeProgressView();
  if (r->isSuccessStatus() && downloadcheck::propertyListDict(r->responseData())) {
    files::writeAtomic(h->pathFileProjectPdfsPlist(), r->responseData());
    QVProjectCatalogue::readProjectPdfsPlist();
  } else {
    // No catalogue: keep the stored one, download and delete nothing, and
    // say so; the chain goes on with the icons.
    h->plistPdfsInfoArray().clear();
    formRequestFailed(r);
  }
  // Runs after a good and after a rejected catalogue. In the second case the list was just
  // emptied, so no drawing is queued and downloadPdfs passes straight on.
  downloadPdfs();
}

void QVDataTransfer::plainRequestFailed(http::Request* r) { formRequestFailed(r); }

// Called when the queue has run out, even if single requests in it failed. A name other than the
// two known ones starts nothing.
void QVDataTransfer::queueFinished(http::Queue* q) {
  if (q->name() == queueNamePdfs()) {
    if (isDataTransferWhileSync_) {
      closeProgressView();
      reloadPdfs();
    } else {
      downloadSymbols();
    }
  } else if (q->name() == queueNameSymbols()) {
    closeProgressView();
    QVHelper::navigateToPdfContainerVC(true);
  }
}

// Called for pieces of a reply body as they arrive, and used here for the progress bar alone. Tags
// not listed leave the bar where it is.
void QVDataTransfer::request(http::Request* r, const QByteArray& data) {
  switch (r->tag()) {
    case DT_TAG_LOGIN_PLIST:
    case DT_TAG_PROJECT_PDFS_PLIST:
    case DT_TAG_DOWNLOAD_CURRENT_DRAWING_PLIST:
    case DT_TAG_DOWNLOAD_CURRENT_DRAWING_PHOTOS_PLIST:
    case DT_TAG_DOWNLOAD_PHOTO:
    case DT_TAG_UPLOAD_FILE:
    case DT_TAG_UPLOAD_CURRENT_DRAWING_PLIST:
      showProgressPercentageAsPerTotalBytes(data.size());
      break;
    case DT_TAG_DOWNLOAD_BARCODE_PDF: {
      // The size of this drawing is not known, so the bar creeps by 0.025 per piece, about forty
      // pieces from empty to full, and then starts again at 0.1 to show that data still arrives.
      double v = progressValue() + 0.025;
      setProgress(v > 1.0 ? 0.1 : v);
      break;
    }
    case DT_TAG_UPLOAD_ATTACHMENTS:
      if (nTotalAttachmentsToUpload_ > 0)
        setProgress(progressValue() + 1.0 / double(nTotalAttachmentsToUpload_));
      break;
    default:
      break;
  }
}

// Sets the expected size once the headers are in, before the body is counted against it.
void QVDataTransfer::request(http::Request* r) {
  if (!r->hasResponseHeaders()) return;
  if (r->tag() == DT_TAG_PROJECT_PDFS_PLIST) {
    totalBytesExpected_ = 0;
    const QString cd = QString::fromLatin1(r->responseHeader("Content-Disposition"));
    // The catalogue's size is read from its file name, between the first underscore and the
    // ".plist" after it: "list_20480.plist" gives 20480. If that part is missing, negative or no
    // number, the total stays 0.
    const qsizetype us = cd.indexOf('_');
    if (us >= 0) {
      const qsizetype dot = cd.indexOf(".plist", us + 1);
      if (dot > us) {
        bool ok = false;
        const qint64 n = cd.mid(us + 1, dot - us - 1).toLongLong(&ok);
        if (ok && n >= 0) totalBytesExpected_ = n;
      }
    }
  } else if (r->tag() == DT_TAG_DOWNLOAD_PHOTO) {
    const int dt = QVHelper::instance()->deviceType();
    // No real size is used for a photo, just an estimate by device type. A larger photo holds the
    // bar at full until the rest has come.
    totalBytesExpected_ = (dt == DEVICE_TYPE_IPHONE || dt == DEVICE_TYPE_IPAD) ? 120000 : 3500000;
  }
}

// With 120000 expected, two pieces of 30000 move the bar to 0.25 and then 0.5. A total of -1
// counts the bytes but leaves the bar alone; 0 fills it at once, which also avoids a division by
// zero.
void QVDataTransfer::showProgressPercentageAsPerTotalBytes(qint64 length) {
  totalBytesReceived_ += length;
  if (totalBytesExpected_ == -1) return;
  if (totalBytesExpected_ <= 0) return setProgress(1.0);
  setProgress(std::min(1.0, double(totalBytesReceived_) / double(totalBytesExpected_)));
}

// Index 0 is the first button. Connection alerts have this object as delegate too, but their tag
// leads to no further step.
void QVDataTransfer::alertView(ui::Alert& alert, int index) {
  if (alert.tag() == ALERT_TAG_REGISTER_DONE && index == 0) QVHelper::instance()->navigateToLoginView();
}

void QVDataTransfer::showInternetConnectionErrorMessage() {
  closeProgressView();
  ++connectionAlertsShown_;
  showAlert(text("00109"), text("00107"), ALERT_TAG_CONNECTION_ERROR);
}

void QVDataTransfer::reloadPdfs() {
  emitWired(&QVDataTransfer::pdfsReloadWanted, "file browser reload");
}

// ------------------------------------------------------------ overlay

QVProgressView* QVDataTransfer::progressView() {
  // The guarded pointer turns null when the view is destroyed elsewhere, and the next call then
  // builds a new one.
  if (!progressView_) progressView_ = QVProgressView::initWithIsShowActivityIndicator(false);
  return progressView_;
}

void QVDataTransfer::showProgressWithTitle(const QString& textKey) {
  isProgressShown_ = true;
  progressTitle_ = text(textKey);
  progress_ = 0;
  // The title and progress are recorded before this test, so a program without a QApplication can
  // still read them although no view is made.
  if (!QCoreApplication::instance() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  QVProgressView* v = progressView();
  v->addToCurrentViewAndDisableAndUpdateTitle(progressTitle_);
  v->showProgress(0);
}

// Lowering isProgressShown_ keeps late data from drawing on the removed overlay. The view itself
// is kept for the next title.
void QVDataTransfer::closeProgressView() {
  isProgressShown_ = false;
  progress_ = 1.0;
  if (progressView_) progressView_->removeFromCurrentViewAndEnable();
}

void QVDataTransfer::updateProgressPosition() {
  if (progressView_) progressView_->updatePosition();
}

void QVDataTransfer::setProgress(double value) {
  // Callers that add fixed steps rely on this clamp to keep the bar within 0 and 1.
  progress_ = std::clamp(value, 0.0, 1.0);
  if (progressView_ && isProgressShown_) progressView_->showProgress(float(progress_));
}

void QVDataTransfer::overlayMessage(const QString& message) {
  if (progressView_) progressView_->updateMessage(message);
}

void QVDataTransfer::showAlert(const QString& title, const QString& message, int tag) {
  auto* alert = new ui::Alert(title, message);
  alert->addButton(text("10005"));
  alert->setTag(tag);
  alert->setDelegate(this);
  alert->open();
}
