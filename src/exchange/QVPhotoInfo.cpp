/*
 * Builds a photo record from a list entry and decides whether the photo should be downloaded. The
 * check without arguments takes the folder from the open drawing's photo path and hands it to the
 * other, which compares names and dates.
 */
#include "exchange/QVPhotoInfo.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTimeZone>

#include "context/QVHelper.h"
#include "platform/Files.h"
#include "platform/Plist.h"

std::shared_ptr<QVPhotoInfo> QVPhotoInfo::initWithDictionary(const QVariantMap& entry) {
  auto p = std::make_shared<QVPhotoInfo>();
  p->fileName_ = plist::string(entry, "Name", "");
  p->date_ = plist::string(entry, "Date", "");
  return p;
}

bool QVPhotoInfo::checkIsPhotoExistAndDateToDownload() const {
  // The open drawing's photo folder.
  const QString local = QVHelper::instance()->getPhotosPathFile(fileName_);
  if (local.isEmpty()) return false;
  return checkIsPhotoExistAndDateToDownload(QFileInfo(local).path());
}

bool QVPhotoInfo::checkIsPhotoExistAndDateToDownload(const QString& photosFolder) const {
  if (!files::isSafeName(fileName_) || photosFolder.isEmpty()) return false;
  const QString local = photosFolder + "/" + fileName_;
  if (!files::exists(local)) return true;
  QDateTime server = QDateTime::fromString(date_, "yyyy-MM-dd HH:mm:ss");
  if (!server.isValid()) return false;
  server.setTimeZone(QTimeZone("Europe/Stockholm"));
  const auto mtime = files::modificationTime(local);
  if (!mtime) return false;
  // For a local file of 12:00:00, a server date of 13:10:00 is exactly 4200 s later and gives
  // false; 13:10:01 gives true.
  return mtime->secsTo(server) > 4200;
}
