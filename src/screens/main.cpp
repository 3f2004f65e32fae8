// Entry point: options, the single running instance, then the application
// delegate's launch and the launch URL, and the event loop.
#include <QApplication>
#include <QCommandLineParser>
#include <QStringDecoder>
#include <cstdio>

#include "context/QVHelper.h"
#include "platform/Device.h"
#include "platform/ui/Window.h"
#include "screens/QVApp.h"
#include "screens/QVAppDelegate.h"
#include "screens/QVSingleInstance.h"

namespace {

// The raw argument, when its bytes are UTF-8 (a name that is not is ignored).
QString utf8Argument(const char* raw) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(QByteArrayView(raw));
  return decoder.hasError() ? QString() : text;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("pelko-zezare");
  QApplication::setApplicationDisplayName("Pelko Zezare");

  QCommandLineParser parser;
  parser.setApplicationDescription("Pelko Zezare: view PDF drawings and mark them up.");
  parser.addHelpOption();
  parser.addOption({"device", "Emulated device: " + device::profileNames().join(", ") + " (default tablet).",
                    "name", "tablet"});
  parser.addOption({"storage-root", "Folder that holds \"ProjectFiles\" (also PELKO_STORAGE_ROOT).", "dir"});
  parser.addPositionalArgument("url-or-pdf", "A launch URL or a PDF file to open.", "[url-or-pdf]");
  parser.process(app);

  const auto profile = device::profileNamed(parser.value("device"));
  if (!profile) {
    std::fprintf(stderr, "pelko-zezare: unknown device \"%s\" (one of %s)\n", qPrintable(parser.value("device")),
                 qPrintable(device::profileNames().join(", ")));
    return 2;
  }
  device::setCurrent(*profile);

  QString storageRoot = parser.value("storage-root");
  if (storageRoot.isEmpty()) storageRoot = qEnvironmentVariable("PELKO_STORAGE_ROOT");
  if (!storageRoot.isEmpty()) QVHelper::setStorageRoot(storageRoot);

  QString launchUrl;
  if (!parser.positionalArguments().isEmpty()) {
    // Find the raw bytes of the positional argument.
    const QString wanted = parser.positionalArguments().first();
    for (int i = argc - 1; i > 0; --i)
      if (QString::fromLocal8Bit(argv[i]) == wanted) {
        launchUrl = QVAppDelegate::urlFromArgument(utf8Argument(argv[i]));
        break;
      }
  }

  QVSingleInstance single(storageRoot.isEmpty() ? QStringLiteral("default") : storageRoot);
  if (!single.listen() && single.isLockedElsewhere()) {
    // Another start runs on this storage root (or is starting): it takes
    // the argument.
    if (single.sendToRunning(launchUrl, 15000)) return 0;
    std::fprintf(stderr, "pelko-zezare: another instance holds %s but does not answer\n",
                 qPrintable(single.lockFilePath()));
    return 1;
  }

  QVApp application;
  application.launch(launchUrl);
  QVAppDelegate& delegate = application.delegate();

  QObject::connect(&single, &QVSingleInstance::messageReceived, &delegate, [&delegate](const QString& url) {
    if (!url.isEmpty()) delegate.applicationOpenURL(url, QVAppDelegate::inferSourceApplication(url));
    ui::Window* w = QVAppDelegate::getWindow();
    w->raise();
    w->activateWindow();
  });
  // What came while the launch ran is delivered now.
  single.setReady();
  return app.exec();
}
