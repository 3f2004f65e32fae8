#pragma once
// The application object: the one place where the layers are built and
// joined. main() makes one, and so does every test that starts the
// application; a test ends the application by destroying it (the open
// drawing is saved and on disk, the context, the exchange and the screens
// go), and the next one starts fresh on whatever storage root is set.
#include <QObject>
#include <QString>
#include <memory>

class QVAppDelegate;
class QVDataTransfer;
class QVExportCloud;
class QVPdfContainerVC;
namespace mail {
class Composer;
}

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
  // The cloud transfer as the export reaches it (not owned; null: the
  // application's own).
  void setExportCloud(QVExportCloud* cloud) { exportCloud_ = cloud; }
  QVExportCloud* exportCloud() const;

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
  // The export's cloud and mail composer.
  class LinkedCloud;
  std::unique_ptr<LinkedCloud> linkedCloud_;
  QVExportCloud* exportCloud_ = nullptr;
  std::unique_ptr<mail::Composer> mailComposer_;
};
