#pragma once
// One photo of the open drawing as the server lists it: its file name and
// the server's date ("yyyy-MM-dd HH:mm:ss", Stockholm time).

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

class QVPhotoInfo {
 public:
  QString fileName{""};
  QString date{""};

  static std::shared_ptr<QVPhotoInfo> initWithValues() { return std::make_shared<QVPhotoInfo>(); }
  // From a photo entry {"Name", "Date"}; missing strings read as "".
  static std::shared_ptr<QVPhotoInfo> initWithDictionary(const QVariantMap& entry);

  // The server's date as an instant; none when it does not parse.
  std::optional<QDateTime> serverDate() const;
  // Whether the photo should be fetched: yes when the Photos folder has no
  // file of that name; otherwise only when the server's copy is more than
  // 4200 seconds newer than the local file. A name that would leave the
  // Photos folder, or a date that does not parse, gives no.
  bool checkIsPhotoExistAndDateToDownload() const;

  // Server copies younger than this margin count as the same photo (the
  // server stamps the upload some time after the file was written here).
  static constexpr qint64 kNewerMarginSeconds = 4200;
};
