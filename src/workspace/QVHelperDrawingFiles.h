#pragma once
// The open drawing's files as the application context keeps them: whatever
// drawing the context has open at the time of each call.

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "document/QVDrawingFiles.h"

class QVHelperDrawingFiles final : public QVDrawingFiles {
 public:
  QString dataPathFile(const QString& name) const override {
    return QVHelper::instance()->currentDrawingDataPathFile(name);
  }
  QString photoPathFile(const QString& name) const override {
    return QVHelper::instance()->getPhotosPathFile(name);
  }
  QString pdfBaseName() const override {
    auto* folder = QVHelper::instance()->currentfolderInfo();
    return folder ? folder->currentPdfNameWithOutPathAndExtension() : QString();
  }
  QString applicationTitle() const override { return QVHelper::instance()->getApplicationTitle(); }

  // It holds nothing, so one serves every canvas.
  static const QVDrawingFiles* shared() {
    static const QVHelperDrawingFiles files;
    return &files;
  }
};
