#pragma once
// A fresh context for the annotation object tests, with nobody logged in: a
// tablet, default settings and drawing values, the open drawing's files in a
// temporary folder, a selection overlay and a canvas layer plugged into the
// objects context (`objects`) the test makes its objects with.
#include <memory>

#include "context/QVHelper.h"
#include "context/QVSettings.h"
#include "document/QVDrawingContext.h"
#include "document/QVObjectsContext.h"
#include "document/QVPdfDataFile.h"
#include "document/QVSubSymbolsLayer.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "support/FolderDrawingFiles.h"
#include "support/FreshContext.h"
#include "support/PlainDrawingSettings.h"
#include "support/TempDir.h"

namespace testsupport {

class ObjectsTestContext {
 public:
  explicit ObjectsTestContext(const QString& drawingBaseName = QStringLiteral("Plan"))
      : files(dir_.file(QStringLiteral("data")), dir_.file(QStringLiteral("photos")), drawingBaseName,
              QString()) {
    device::setCurrent(*device::profileNamed(QStringLiteral("tablet")));
    QVHelper::setStorageRoot(dir_.path());
    testsupport::freshContext();
    files.title = QVHelper::instance()->getApplicationTitle();
    files::makePath(files.dataFolder);
    files::makePath(files.photosFolder);
    canvas = std::make_shared<Layer>();
    canvas->setAnchorPoint(QPointF(0, 0));
    canvas->setBounds(QRectF(0, 0, 1000, 1000));
    overlay = QVSubSymbolsLayer::initWithSubSymbols(objects);
    canvas->addSublayer(overlay);
    objects.setCanvasLayer(canvas.get());
    objects.setSubSymbolsLayer(overlay.get());
  }
  ~ObjectsTestContext() {
    pdfdata::flush();  // no save of this test may land after its folder is gone
    testsupport::freshContext();
    QVHelper::setStorageRoot(QString());
  }
  ObjectsTestContext(const ObjectsTestContext&) = delete;
  ObjectsTestContext& operator=(const ObjectsTestContext&) = delete;

  QVSettings* settings() { return &drawingSettings.values; }
  // The drawing values linked in: this context's own unless a test links
  // others (the drawing screen's state).
  QVDrawingContext* state() const { return objects.drawing(); }
  QString file(const QString& name) const { return dir_.file(name); }
  // The open drawing's data folder and photo folder.
  QString dataFolder() const { return files.dataFolder; }
  QString photosFolder() const { return files.photosFolder; }

  std::shared_ptr<Layer> canvas;
  std::shared_ptr<QVSubSymbolsLayer> overlay;

 private:
  TempDir dir_;

 public:
  FolderDrawingFiles files;
  QVDrawingContext drawing;
  PlainDrawingSettings drawingSettings;
  QVObjectsContext objects{&drawing, &drawingSettings, &files};
};

}  // namespace testsupport
