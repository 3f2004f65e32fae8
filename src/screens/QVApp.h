#pragma once
// The application object: the one place where the layers are built and
// joined. main() makes one, and so does every test that starts the
// application; a test ends the application by destroying it (the open
// drawing is saved and on disk, the context, the exchange and the screens
// go), and the next one starts fresh on whatever storage root is set.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace ui {
class Screen;
}

class QVAppDelegate;
class QVDataTransfer;
class QVPdfContainerVC;

class QVApp : public QObject {
  Q_OBJECT
 public:
  QVApp();
  ~QVApp() override;
  QVApp(const QVApp&) = delete;
  QVApp& operator=(const QVApp&) = delete;

  // The application of this run (none before one is made).
  static QVApp* current();

  // The launch as the platform starts it: the delegate's launch with the
  // launch URL (a PDF, a sibling's hand-over or path), then the URL itself.
  bool launch(const QString& launchUrl = {});
  QVAppDelegate& delegate() const { return *delegate_; }
  QVDataTransfer* transfer() const;
  // The drawing screen when one is made.
  QVPdfContainerVC* drawingScreen() const;
  // A new terms screen (the settings screen's terms button pushes it).
  static ui::Screen* newTermsScreen();
  // The export to the company server that the start/stop page's export
  // link starts: the export screen's startExport(row, isFromExportVC).
  void setStartExport(std::function<void(int row, bool isFromExportVC)> startExport) {
    startExport_ = std::move(startExport);
  }

 signals:
  // A drawing screen was made and joined (at each login, or on first use).
  void drawingScreenMade(QVPdfContainerVC* drawing);

 private:
  class Navigator;
  // Joins a drawing screen to the exchange (once per screen).
  void connectDrawingScreen(QVPdfContainerVC* drawing);
  void connectTransfer(QVDataTransfer* transfer);
  void offerPendingPhotos();

  std::unique_ptr<Navigator> navigator_;
  std::unique_ptr<QVAppDelegate> delegate_;
  std::function<void(int, bool)> startExport_;
};
