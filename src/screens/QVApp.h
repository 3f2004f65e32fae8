#pragma once
// The application object: the one place where the layers are built and
// joined. main() makes one, and so does every test that starts the
// application; a test ends the application by destroying it (the open
// drawing is saved and on disk, the context, the exchange and the screens
// go), and the next one starts fresh on whatever storage root is set.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

namespace ui {
class Screen;
}

namespace camera {
class ImageSource;
}
class QVAppDelegate;
class QVDataTransfer;
class QVDropboxDataTransfer;
namespace cloud {
class OAuthLink;
}
class QVPdfContainerVC;
class QVPdfSelectionVC;
class QVSettingsVC;
namespace cloud {
class Link;
}
namespace mail {
class Composer;
}
namespace ui {
class Screen;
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
  // The cloud account link and the cloud transfer of this run.
  cloud::OAuthLink& cloudLink() const { return *cloudLink_; }
  QVDropboxDataTransfer& dropboxTransfer() const { return *dropbox_; }
  // The drawing screen when one is made.
  QVPdfContainerVC* drawingScreen() const;
  // A new terms screen (the settings screen's terms button pushes it).
  static ui::Screen* newTermsScreen();
  // The device's camera (or what stands in for it) of the photo and scan
  // screens.
  camera::ImageSource& imageSource() const { return *imageSource_; }

 signals:
  // A drawing screen was made and joined (at each login, or on first use).
  void drawingScreenMade(QVPdfContainerVC* drawing);

 private:
  class Navigator;
  // Joins a drawing screen to the exchange (once per screen).
  void connectDrawingScreen(QVPdfContainerVC* drawing);
  void connectTransfer(QVDataTransfer* transfer);
  void offerPendingPhotos();
  void connectCloud();
  QVPdfSelectionVC* makeFileBrowser(QVPdfContainerVC* vc);

  // The settings screen of this run, made on first use
  // (QVAppSettingsWiring.cpp).
  void installSettingsScreen();
  void releaseSettingsScreen();
  ui::Screen* settingsScreen(bool fresh);
  QPointer<QVSettingsVC> settings_;

  std::unique_ptr<cloud::OAuthLink> cloudLink_;
  std::unique_ptr<QVDropboxDataTransfer> dropbox_;
  std::unique_ptr<Navigator> navigator_;
  std::unique_ptr<QVAppDelegate> delegate_;
  std::unique_ptr<camera::ImageSource> imageSource_;
  // The export's cloud and mail composer.
  class LinkedCloud;
  std::unique_ptr<LinkedCloud> linkedCloud_;
  std::unique_ptr<mail::Composer> mailComposer_;
};
