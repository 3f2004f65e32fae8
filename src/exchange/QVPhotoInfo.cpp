#include "exchange/QVPhotoInfo.h"

#include <QLocale>
#include <QTimeZone>

#include "context/QVHelper.h"
#include "platform/Files.h"
#include "platform/Plist.h"

std::shared_ptr<QVPhotoInfo> QVPhotoInfo::initWithDictionary(const QVariantMap& entry) {
  auto p = initWithValues();
  p->fileName = plist::string(entry, "Name", QString(""));
  p->date = plist::string(entry, "Date", QString(""));
  return p;
}

std::optional<QDateTime> QVPhotoInfo::serverDate() const {
  QDateTime t = QLocale::c().toDateTime(date, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (!t.isValid()) return std::nullopt;
  // The server's clock runs on Stockholm time, summer time included.
  t = QDateTime(t.date(), t.time(), QTimeZone("Europe/Stockholm"));
  if (!t.isValid()) return std::nullopt;
  return t;
}

bool QVPhotoInfo::checkIsPhotoExistAndDateToDownload() const {
  const QString path = QVHelper::instance()->getPhotosPathFile(fileName);
  if (path.isEmpty()) return false;
  if (!files::exists(path)) return true;
  const auto server = serverDate();
  const auto local = QVHelper::getFileDate(path);
  if (!server || !local) return false;
  return local->msecsTo(*server) > kNewerMarginSeconds * 1000;
}
