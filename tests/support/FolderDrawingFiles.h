#pragma once
// The open drawing's files in plain folders: data files in one, photos in
// another, under a drawing name the test picks.
#include <QString>

#include "document/QVDrawingFiles.h"
#include "platform/Files.h"

namespace testsupport {

class FolderDrawingFiles final : public QVDrawingFiles {
 public:
  FolderDrawingFiles(QString dataFolder, QString photosFolder, QString baseName, QString title)
      : dataFolder(std::move(dataFolder)),
        photosFolder(std::move(photosFolder)),
        baseName(std::move(baseName)),
        title(std::move(title)) {}

  QString dataPathFile(const QString& name) const override {
    return baseName.isEmpty() || !files::isSafeName(name) ? QString() : dataFolder + "/" + name;
  }
  QString photoPathFile(const QString& name) const override {
    return !files::isSafeName(name) ? QString() : photosFolder + "/" + name;
  }
  QString pdfBaseName() const override { return baseName; }
  QString applicationTitle() const override { return title; }

  QString dataFolder;
  QString photosFolder;
  QString baseName;
  QString title;
};

}  // namespace testsupport
