#pragma once
// The photo ledger of the application context's store: the open drawing's
// photo list from the server, the photos of the open page for an export, the
// pending list of photos not yet uploaded (all drawings) with its upload and
// the final upload tasks, and the name of the next barcode drawing.

#include <QString>
#include <QStringList>
#include <vector>

class QVMailAttachmentInfo;
namespace ui {
class AlertDelegate;
}

class QVPhotoLedger {
 public:
  // The open drawing's photo list (its name + "_AllPhotos.plist").
  static QString getCurrentDrawingPhotosPlistPathFile();
  static void readCurrentDrawingPhotosPlist();

  static QString getAllPdfsNonUploadedPhotosInfoPlistWithFullPath();
  // Photos of the open page for the export's photo choice.
  static std::vector<QVMailAttachmentInfo> getPhotosDataAsPerOption();
  static QStringList getNonUploadedPhotosArray();
  static void saveNotUploadedPhotosInfoToPlist(const QStringList& names);
  static void resetAllPhotosUpdatedStatus(bool alsoList);
  static qint64 getNonUploadedPhotosCountInAllPdfs();
  // Offers the pending upload (the answer goes to target, or starts the
  // upload on Yes when none is given); returns the count.
  static qint64 uploadedNonUploadedPhotos(bool tellIfNone, ui::AlertDelegate* target = nullptr);
  // The pending photos whose files are there, as attachments.
  static std::vector<QVMailAttachmentInfo> getNonUploadedPhotosAttachmentsInAllPdfs();
  static void uploadNonUploadedPhotosInAllPdfs();
  static void doUploadFinalTasks();
  static QString getBarcodePdfName();
};
