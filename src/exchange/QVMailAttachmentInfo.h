#pragma once
// One file to mail or upload: its bytes, MIME type, name in a mail, the local
// file an upload sends, and the server folder it belongs to (the drawing's
// partial path).

#include <QByteArray>
#include <QString>

class QVMailAttachmentInfo {
 public:
  QByteArray data;
  QString fileType{""};
  QString fileName{""};
  QString originalPathFile{""};
  QString uploadPath{""};

  static QVMailAttachmentInfo initWithValues() { return {}; }
  static QVMailAttachmentInfo initWithData(const QByteArray& data, const QString& fileType,
                                           const QString& fileName, const QString& originalPathFile,
                                           const QString& uploadPath) {
    QVMailAttachmentInfo a;
    a.data = data;
    a.fileType = fileType;
    a.fileName = fileName;
    a.originalPathFile = originalPathFile;
    a.uploadPath = uploadPath;
    return a;
  }
};
