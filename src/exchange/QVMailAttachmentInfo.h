#pragma once
// One file of an export or upload: its bytes, type, name, local file and the
// server folder (a drawing's partial path) it belongs to.
#include <QByteArray>
#include <QString>
#include <memory>

class QVMailAttachmentInfo {
 public:
  static std::shared_ptr<QVMailAttachmentInfo> initWithValues() {
    return std::make_shared<QVMailAttachmentInfo>();
  }
  static std::shared_ptr<QVMailAttachmentInfo> initWithData(const QByteArray& data, const QString& fileType,
                                                            const QString& fileName,
                                                            const QString& originalPathFile,
                                                            const QString& uploadPath) {
    auto a = std::make_shared<QVMailAttachmentInfo>();
    a->data = data;
    a->fileType = fileType;
    a->fileName = fileName;
    a->originalPathFile = originalPathFile;
    a->uploadPath = uploadPath;
    return a;
  }

  QByteArray data;
  QString fileType{""};
  QString fileName{""};
  QString originalPathFile{""};
  QString uploadPath{""};
};
