// The photo ledger: the open drawing's photo list from the server, the
// photos of the open page, the pending list of photos not yet uploaded (all
// drawings) and its upload, and the name of the next barcode drawing. Every
// photo name from a record or from the server is confined to the Photos
// folder before it is used.
#include "exchange/QVPhotoLedger.h"

#include <QFileInfo>

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "document/QVCameraLayer.h"
#include "document/QVObjectsContext.h"
#include "exchange/QVDataTransfer.h"
#include "exchange/QVExportOptions.h"
#include "exchange/QVMailAttachmentInfo.h"
#include "exchange/QVPhotoInfo.h"
#include "platform/Files.h"
#include "platform/NumberText.h"
#include "platform/Plist.h"
#include "platform/ui/Alert.h"

namespace {

QVHelper& ctx() { return *QVHelper::instance(); }

const QString kGeneralInfo = QStringLiteral("General Info");
const QString kPdfPartialPath = QStringLiteral("PdfPartialPath");
const QString kPages = QStringLiteral("Pages");
const QString kPhotosToUpload = QStringLiteral("Photos to upload");

// Picks the cameras out of the open page's canvas. The pointers are borrowed from the canvas, so
// they must not be kept beyond the call; with no open page the list is empty.
std::vector<QVCameraLayer*> pageCameras() {
  std::vector<QVCameraLayer*> out;
  const QVObjectsContext* page = QVDataTransfer::instance()->openObjects();
  if (Layer* canvas = page ? page->canvasLayer() : nullptr)
    for (const auto& l : canvas->sublayers())
      if (auto* c = dynamic_cast<QVCameraLayer*>(l.get())) out.push_back(c);
  return out;
}

QString openDrawingPartialPath() {
  auto* f = ctx().currentfolderInfo();
  return f ? f->getCurrentPdfPartialPath() : QString();
}

// A missing or unreadable list counts as an empty one, so callers can add to the result without a
// special case.
QVariantMap readPendingList(const QString& path) {
  if (path.isEmpty()) return {};
  return plist::readDictFile(path).value_or(QVariantMap());
}

// A page entry without the photo array gives an empty list, and values that are not strings are
// skipped.
QStringList namesOf(const QVariant& pageEntry) {
  QStringList out;
  const auto names = plist::array(pageEntry.toMap(), kPhotosToUpload);
  if (!names) return out;
  for (const QVariant& n : *names)
    if (plist::kindOf(n) == plist::Kind::String) out << n.toString();
  return out;
}

// Answers the pending-photos question when no screen takes it.
class PendingPhotosQuestion : public ui::AlertDelegate {
 public:
  void alertView(ui::Alert&, int index) override {
    // Only button 0 starts the upload; another answer leaves the pending list untouched.
    if (index == 0) QVPhotoLedger::uploadNonUploadedPhotosInAllPdfs();
  }
};
// Lives as long as the program, so the alert's delegate stays valid however long the question is
// open.
PendingPhotosQuestion g_pendingQuestion;

// The drawing screen's tag for this question.
constexpr int kAlertTagUploadPhotos = 10;

}  // namespace

QString QVPhotoLedger::getCurrentDrawingPhotosPlistPathFile() {
  return ctx().currentDrawingDataPathFile(ctx().currentDrawingName() + "_AllPhotos.plist");
}

// A missing file leaves the loaded list alone. Once the file exists the list is cleared first, so
// an unreadable one ends as an empty list, not as the previous drawing's photos.
void QVPhotoLedger::readCurrentDrawingPhotosPlist() {
  const QString path = getCurrentDrawingPhotosPlistPathFile();
  if (path.isEmpty() || !files::exists(path)) return;
  auto& photoList = ctx().plistPhotosInfoDictionary();
  photoList.clear();
  const auto root = plist::readDictFile(path);
  const auto photos = root ? plist::dict(*root, "Photos") : std::nullopt;
  if (!photos) return;
  for (const QVariant& v : *photos) {
    if (plist::kindOf(v) != plist::Kind::Dict) continue;
    auto info = QVPhotoInfo::initWithDictionary(v.toMap());
    photoList[info->fileName()] = info;
  }
}

QString QVPhotoLedger::getAllPdfsNonUploadedPhotosInfoPlistWithFullPath() {
  const QString folder = ctx().store().pathPdfDataPlists();
  if (folder.isEmpty()) return QString();
  return folder + "/AllPdfsNonUploadedPhotosInfo.plist";
}

// Gives the open page's photos with their bytes, ready to send. Options other than new and all
// give nothing, and a photo whose file cannot be read is left out without stopping the rest.
std::vector<QVMailAttachmentInfo> QVPhotoLedger::getPhotosDataAsPerOption() {
  const int exportPhotosOption = QVDataTransfer::instance()->exportPhotosOption();
  std::vector<QVMailAttachmentInfo> out;
  if (exportPhotosOption != EXPORT_PHOTOS_NEW && exportPhotosOption != EXPORT_PHOTOS_ALL) return out;
  const QString uploadPath = openDrawingPartialPath();
  for (QVCameraLayer* c : pageCameras()) {
    if (c->photoFile.isEmpty()) continue;
    // For new photos the camera's updated flag decides; with all photos the flag is not looked at.
    if (exportPhotosOption == EXPORT_PHOTOS_NEW && !c->isPhotoUpdated) continue;
    const QString path = ctx().getPhotosPathFile(c->photoFile);
    if (path.isEmpty()) continue;
    const auto bytes = files::readAll(path);
    if (!bytes) continue;
    out.push_back(QVMailAttachmentInfo::initWithData(*bytes, "image/jpg", c->photoFile, path, uploadPath));
  }
  return out;
}

// Gives names only and does not look for the files, but a name that is not a safe file name is
// dropped here, before it can reach the pending list.
QStringList QVPhotoLedger::getNonUploadedPhotosArray() {
  QStringList out;
  for (QVCameraLayer* c : pageCameras())
    if (c->isPhotoUpdated && !c->photoFile.isEmpty() && files::isSafeName(c->photoFile)) out << c->photoFile;
  return out;
}

// Writes the waiting photos of the open page into the list shared by all drawings. Its levels are
// the drawing's partial path, then "Pages", then the page number, then the photo names. The given
// names replace that page's earlier ones, and the other pages and drawings are carried over as
// read.
void QVPhotoLedger::saveNotUploadedPhotosInfoToPlist(const QStringList& names) {
  const QString path = getAllPdfsNonUploadedPhotosInfoPlistWithFullPath();
  if (path.isEmpty()) return;
  QVariantMap root = readPendingList(path);
  const QString key = openDrawingPartialPath();
  const QVObjectsContext* open = QVDataTransfer::instance()->openObjects();
  // Page numbers are stored as text because they are dictionary keys; with no open page the entry
  // goes to page 1.
  const QString page = QString::number(open ? open->currentPageNo() : 1);
  QVariantMap entry = root.value(key).toMap();
  QVariantMap pages = entry.value(kPages).toMap();
  if (!names.isEmpty()) {
    entry[kGeneralInfo] = QVariantMap{{kPdfPartialPath, key}};
    pages[page] = QVariantMap{{kPhotosToUpload, QVariant(names)}};
    entry[kPages] = pages;
    root[key] = entry;
  } else {
    // Only this page is known to have nothing waiting; the drawing's other
    // pages keep their photos until they are uploaded.
    pages.remove(page);
    // A drawing goes from the list together with its last waiting page, so no empty entry stays
    // behind.
    if (pages.isEmpty()) {
      root.remove(key);
    } else {
      entry[kPages] = pages;
      root[key] = entry;
    }
  }
  plist::writeXmlFile(path, root);
}

// Clears the flags of the open page's cameras. With alsoList the empty name list also removes this
// page from the pending file.
void QVPhotoLedger::resetAllPhotosUpdatedStatus(bool alsoList) {
  for (QVCameraLayer* c : pageCameras()) c->isPhotoUpdated = false;
  if (alsoList) saveNotUploadedPhotosInfoToPlist({});
}

// Adds up the names over every drawing and page: pages with 2 and 3 photos in one drawing and 1 in
// another give 6. Files are not checked here, so the attachments built later can be fewer.
qint64 QVPhotoLedger::getNonUploadedPhotosCountInAllPdfs() {
  const QString path = getAllPdfsNonUploadedPhotosInfoPlistWithFullPath();
  if (path.isEmpty() || !files::exists(path)) return 0;
  qint64 count = 0;
  const QVariantMap root = readPendingList(path);
  for (const QVariant& drawing : root) {
    const QVariantMap pages = drawing.toMap().value(kPages).toMap();
    for (const QVariant& page : pages) count += namesOf(page).size();
  }
  return count;
}

// Asks whether to upload when something waits, and returns the count without waiting for the
// upload. The answer goes to target or, if that is null, to the question object above.
qint64 QVPhotoLedger::uploadedNonUploadedPhotos(bool tellIfNone, ui::AlertDelegate* target) {
  const qint64 count = getNonUploadedPhotosCountInAllPdfs();
  if (count >= 1) {
    QString text = tr5("00315");
    // Either placeholder may stand in the translated text, and the one that is absent changes
    // nothing.
    text.replace("%ld", QString::number(count));
    text.replace("%d", QString::number(count));
    ctx().showQuestionMessageYesNo(text, target ? target : &g_pendingQuestion, kAlertTagUploadPhotos);
  } else if (tellIfNone) {
    ctx().showInformationMessage(tr5("00316"));
  }
  return count;
}

// Reads the photos of all drawings, not just the open one. Each keeps the partial path of its own
// drawing, which both finds the local file and tells the server folder.
std::vector<QVMailAttachmentInfo> QVPhotoLedger::getNonUploadedPhotosAttachmentsInAllPdfs() {
  std::vector<QVMailAttachmentInfo> out;
  const QString path = getAllPdfsNonUploadedPhotosInfoPlistWithFullPath();
  if (path.isEmpty() || !files::exists(path)) return out;
  const QVariantMap root = readPendingList(path);
  for (const QVariant& drawing : root) {
    const QVariantMap entry = drawing.toMap();
    const QString uploadPath = plist::string(entry.value(kGeneralInfo).toMap(), kPdfPartialPath, "");
    const QVariantMap pages = entry.value(kPages).toMap();
    for (const QVariant& page : pages) {
      for (const QString& name : namesOf(page)) {
        const QString file = ctx().store().drawingPhotoPathFile(uploadPath, name);
        // A photo that was deleted since it was listed is passed over, and the others still go.
        if (file.isEmpty() || !files::exists(file)) continue;
        const auto bytes = files::readAll(file);
        if (!bytes) continue;
        out.push_back(QVMailAttachmentInfo::initWithData(*bytes, "image/jpg", name, file, uploadPath));
      }
    }
  }
  return out;
}

// Finds a free name among the PDFs of the temporary folder. With prefix "A12": no match gives
// "A12.pdf", only "A12.pdf" gives "A12-1.pdf", and "A12-1.pdf" with "A12-3.pdf" gives "A12-4.pdf",
// so gaps are not filled.
QString QVPhotoLedger::getBarcodePdfName() {
  // Only the last path component: the drawing always lies directly in
  // "Temporary Files".
  QString prefix = ctx().session().barcodePdfNamePrefix();
  prefix.replace(u'\\', u'/');
  prefix = prefix.section(u'/', -1);
  // A code without a usable name still gets a file.
  if (prefix.isEmpty() || prefix == QLatin1String(".") || prefix == QLatin1String("..")) prefix = "Barcode";
  qint64 max = 0;
  bool plain = false;
  const QString folder = ctx().store().pathTemporaryFiles();
  for (const QString& name : folder.isEmpty() ? QStringList() : files::list(folder)) {
    const QFileInfo fi(name);
    if (fi.suffix().compare("pdf", Qt::CaseInsensitive) != 0) continue;
    // Cut by the suffix length, so ".PDF" is handled like ".pdf" and dots inside the name are
    // kept.
    const QString base = name.left(name.size() - fi.suffix().size() - 1);
    if (!base.startsWith(prefix)) continue;
    if (base == prefix) {
      plain = true;
      continue;
    }
    // Skips the prefix and the one character after it, so "A12-3" is read from "3". The base is
    // longer than the prefix here, because the equal case has already been handled.
    max = std::max(max, num::leadingInteger(QStringView(base).mid(prefix.size() + 1)));
  }
  if (max > 0) return prefix + "-" + QString::number(max + 1) + ".pdf";
  if (plain) return prefix + "-1.pdf";
  return prefix + ".pdf";
}

void QVPhotoLedger::uploadNonUploadedPhotosInAllPdfs() {
  const QString path = getAllPdfsNonUploadedPhotosInfoPlistWithFullPath();
  if (path.isEmpty() || !files::exists(path)) return;
  auto attachments = getNonUploadedPhotosAttachmentsInAllPdfs();
  QVDataTransfer* dt = QVDataTransfer::instance();
  // The message flag and the task are set before the upload starts, because doUploadFinalTasks
  // reads both to choose its steps.
  dt->setIsShowMessageNoPhotosToUpload(false);
  dt->setCurrentTask(UPLOAD_TASK_PENDING_PHOTOS);
  dt->uploadAttachments(attachments);
}

// Closes an upload round: clears what has been sent, raises the messages that are due, puts the
// choices back to their defaults, and starts one more upload if photo states changed.
void QVPhotoLedger::doUploadFinalTasks() {
  QVDataTransfer* dt = QVDataTransfer::instance();
  bool uploadAgain = false;
  if (dt->currentTask() == UPLOAD_TASK_PENDING_PHOTOS) {
    // The list needs no update for this page, since the whole pending file is deleted on the next
    // line.
    resetAllPhotosUpdatedStatus(false);
    ctx().store().deleteFileOrPath(getAllPdfsNonUploadedPhotosInfoPlistWithFullPath());
    // Must be back to normal before the upload at the end, or that round's final tasks would enter
    // this branch again and start yet another upload.
    dt->setCurrentTask(UPLOAD_TASK_NORMAL);
    uploadAgain = true;
  } else if (dt->exportPhotosOption() == EXPORT_PHOTOS_NEW || dt->exportPhotosOption() == EXPORT_PHOTOS_ALL) {
    // Here only the open page's photos were sent, so just that page leaves the pending list.
    resetAllPhotosUpdatedStatus(true);
    uploadAgain = true;
  }
  if (dt->isShowMessageNoPhotosToUpload()) {
    dt->emitWired(&QVDataTransfer::showPhotosDoesNotExistMessageWanted, "no-photos message",
                  dt->exportPhotosOption() == EXPORT_PHOTOS_NEW);
    dt->setIsShowMessageNoPhotosToUpload(false);
    // Unless the PDF and data were sent too, a round without photos also drops the project page,
    // so the next step does not open it.
    if (dt->exportOptionOrder2() != EXPORT_CONTENT_PDF_AND_DATA)
      dt->setIsExportOptionOrder1ForTarnoProject(false);
  }
  if (dt->isExportOptionOrder1ForTarnoProject() && dt->isOpenTarnoProjectWebView()) {
    dt->emitWired(&QVDataTransfer::showTarnoProjectUrlOnWebViewWanted, "CAD-server project page");
    dt->setIsExportOptionOrder1ForTarnoProject(false);
  }
  // Resetting the photo option is what ends the repetition: the next round finds neither the
  // pending task nor a photo choice, so uploadAgain stays false.
  dt->setExportPhotosOption(EXPORT_PHOTOS_NOT_ASKED);
  dt->setIsOpenTarnoProjectWebView(true);
  // The upload of the first two steps runs after the flags are reset, so
  // its own final tasks only repeat the reset.
  if (uploadAgain) dt->uploadCurrentDrawingPlist();
}
