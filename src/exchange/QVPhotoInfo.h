#pragma once
// One photo of the open drawing on the company server, from its photo list.
#include <QString>
#include <QVariantMap>
#include <memory>

class QVPhotoInfo {
 public:
  static std::shared_ptr<QVPhotoInfo> initWithValues() { return std::make_shared<QVPhotoInfo>(); }
  // A photo entry {"Name", "Date"}.
  static std::shared_ptr<QVPhotoInfo> initWithDictionary(const QVariantMap& entry);

  // YES when the user's Photos folder has no file of that name, or the
  // server's date (Stockholm time) is more than 4200 s later than the local
  // file's. A date that does not parse gives NO.
  bool checkIsPhotoExistAndDateToDownload() const;
  bool checkIsPhotoExistAndDateToDownload(const QString& photosFolder) const;

  QString fileName() const { return fileName_; }
  void setFileName(const QString& v) { fileName_ = v; }
  QString date() const { return date_; }
  void setDate(const QString& v) { date_ = v; }

 private:
  QString fileName_{""}, date_{""};
};
