// Keeps changing and saving one drawing page with many objects, the way the
// drawing screen's two-second timer saves it, only as fast as the writer
// goes: for the crash test, which kills it at random moments. After every
// save that is on disk it appends the number of objects saved to a log
// (flushed to the disk), so the test knows what the file must hold at least.
//
//   autosave-driver STORAGE_ROOT LOG_FILE [START_OBJECTS]
//
// The local copy is STORAGE_ROOT/ProjectFiles/.../PdfDataPlists/Plan_Local.plist;
// its path goes to standard output once, before the first save.
#include <QApplication>
#include <QFile>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "workspace/QVHelperDrawingFiles.h"
#include "workspace/QVHelperDrawingSettings.h"
#include "workspace/QVPdfContainerState.h"
#include "document/QVCameraLayer.h"
#include "document/QVObjectsContext.h"
#include "document/QVPdfDataFile.h"
#include "document/QVPlistPdfLayers.h"
#include "platform/Device.h"
#include "platform/Layer.h"
#include "platform/SecretStore.h"

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: autosave-driver STORAGE_ROOT LOG_FILE [START_OBJECTS]\n");
    return 2;
  }
  const int start = argc > 3 ? std::atoi(argv[3]) : 400;
  device::setCurrent(*device::profileNamed(QStringLiteral("tablet")));
  secrets::setBackend(secrets::memoryBackend());
  QVHelper::setStorageRoot(QString::fromLocal8Bit(argv[1]));
  QVHelper* h = QVHelper::instance();
  h->readLoginInfo(QVariantMap{{QStringLiteral("LoginInfo"),
                                QVariantMap{{QStringLiteral("LoggedIn"), true},
                                            {QStringLiteral("Application"), QStringLiteral("Pelko Zezare")},
                                            {QStringLiteral("UserID"), QStringLiteral("crash")}}}});
  h->currentfolderInfo()->setCurrentPdfNameWithOutPathAndExtension(QStringLiteral("Plan"));
  auto state = std::make_shared<QVPdfContainerState>();
  QVPdfContainerState::setInstance(state);
  state->setCurrentPageNo(1);
  state->setNTotalPages(1);
  auto canvas = std::make_shared<Layer>();
  canvas->setAnchorPoint(QPointF(0, 0));
  canvas->setBounds(QRectF(0, 0, 1000, 1000));
  QVObjectsContext& objects = state->objects();
  objects.setCanvasLayer(canvas.get());
  objects.setFiles(QVHelperDrawingFiles::shared());

  const QString local = QVPlistPdfLayers::getLocalPdfPlistWithFullPath(objects);
  std::printf("%s\n", qPrintable(local));
  std::fflush(stdout);
  const int log = ::open(argv[2], O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (log < 0) return 1;

  std::vector<std::shared_ptr<QVCameraLayer>> cameras;
  auto add = [&] {
    const int n = int(cameras.size()) + 1;
    auto c = QVCameraLayer::initWithPosition(objects, QPointF(n % 900, (n / 900) % 900), QString::number(n));
    c->cameraId = QStringLiteral("cam-%1").arg(n);
    canvas->addSublayer(c);
    cameras.push_back(c);
  };
  for (int i = 0; i < start; ++i) add();
  for (long step = 0;; ++step) {
    // A change: one more object, and one that moves.
    add();
    auto& moved = cameras[size_t(step) % cameras.size()];
    moved->setPosition(moved->position() + QPointF(1, 1));
    if (!QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(objects) || !pdfdata::flush()) continue;
    const QByteArray line = QByteArray::number(qulonglong(cameras.size())) + '\n';
    if (::write(log, line.constData(), size_t(line.size())) != line.size()) return 1;
    ::fdatasync(log);
  }
}
