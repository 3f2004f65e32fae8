// The per-drawing loader on outside bytes: the bytes are the drawing's local
// data file, the open page's objects are loaded from it onto a canvas (the
// paged layout or the older one), written back and removed again.
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "document/QVDrawingContext.h"
#include "context/QVSettings.h"
#include "document/QVObjectsContext.h"
#include "document/QVPdfDataFile.h"
#include "document/QVPlistPdfLayers.h"
#include "document/QVSubSymbolsLayer.h"
#include "platform/Device.h"
#include "platform/Layer.h"
#include "../support/FolderDrawingFiles.h"
#include "../support/PlainDrawingSettings.h"

namespace {

// In memory where there is a tmpfs: every input is written and synced.
QString scratch() { return QFileInfo("/dev/shm").isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath(); }

struct Context {
  QTemporaryDir dir{scratch() + "/pz-fuzz-XXXXXX"};
  std::shared_ptr<Layer> canvas;
  std::shared_ptr<QVSubSymbolsLayer> overlay;
  QVDrawingContext drawing;
  testsupport::PlainDrawingSettings settings;
  testsupport::FolderDrawingFiles files{dir.path() + "/data", dir.path() + "/photos", "Plan", "Fuzz"};
  QVObjectsContext objects{&drawing, &settings, &files};
  QString local;

  Context() {
    device::setCurrent(*device::profileNamed(QStringLiteral("tablet")));
    QVHelper::setStorageRoot(dir.path());
    QVHelper* h = QVHelper::instance();
    h->setIsIPhone(false);
    h->readLoginInfo(QVariantMap{{QStringLiteral("LoginInfo"),
                                  QVariantMap{{QStringLiteral("LoggedIn"), true},
                                              {QStringLiteral("Application"), QStringLiteral("Sorel")},
                                              {QStringLiteral("UserID"), QStringLiteral("u1")}}}});
    if (h->currentfolderInfo()) h->currentfolderInfo()->setCurrentPdfNameWithOutPathAndExtension("Plan");
    canvas = std::make_shared<Layer>();
    canvas->setBounds(QRectF(0, 0, 1000, 1000));
    overlay = QVSubSymbolsLayer::initWithSubSymbols(objects);
    canvas->addSublayer(overlay);
    objects.setCanvasLayer(canvas.get());
    objects.setSubSymbolsLayer(overlay.get());
    local = QVPlistPdfLayers::getLocalPdfPlistWithFullPath(objects);
    QDir().mkpath(QFileInfo(local).path());
  }
};

Context* context = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Both live to the end of the process: torn down at exit, Qt's thread
  // storage outlives the application object.
  new QApplication(*argc, *argv);
  context = new Context();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte picks the open page, the rest is the file.
  const int page = size ? 1 + data[0] % 4 : 1;
  const QByteArray bytes(reinterpret_cast<const char*>(data) + (size ? 1 : 0), qsizetype(size ? size - 1 : 0));
  pdfdata::forgetCachedFiles();
  {
    QFile f(context->local);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(bytes);
  }
  QVDrawingContext* state = &context->drawing;
  state->setCurrentPageNo(page);
  state->setCameraNumber(1);
  state->setSymbolTextNextNumber(1);
  context->settings.values.setLoadDataFrom(LOAD_DATA_FROM_DEVICE);
  QVPlistPdfLayers::initObjectsWithLocalOrServerPdfPlist(context->objects);
  QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(context->objects);
  pdfdata::flush();
  QVPlistPdfLayers::removeAllCurrentDrawingObjects(context->objects);
  // The writer sets an unreadable file aside beside it: nothing may pile up.
  QDir folder(QFileInfo(context->local).path());
  for (const QString& name : folder.entryList(QDir::Files)) folder.remove(name);
  return 0;
}
