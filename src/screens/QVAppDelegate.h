#pragma once
// The application delegate: makes the window, has the context classify the
// device, reads a sibling's hand-over when launched with a URL, sets up the
// cloud link and starts the launch flow; afterwards it takes every URL that
// reaches the application (a PDF from the mail application, a drawing path
// from the archive application, a new login hand-over, the cloud link's
// callback).
//
// On the desktop a URL arrives as the command-line argument of a start (a
// later start hands it to the running one), so its sender is inferred from
// its form by inferSourceApplication.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "platform/CloudLink.h"
#include "platform/ui/Window.h"

class QVAppDelegate : public QObject {
  Q_OBJECT
 public:
  // Senders of launch URLs.
  static inline const QString kSourceMail = QStringLiteral("mail");
  static inline const QString kSourceArchive = QStringLiteral("KOR.Brunvik");
  static inline const QString kSourceHandOver = QStringLiteral("KOR.Lindrop");
  static inline const QString kSourceCloud = QStringLiteral("cloud");
  // Launch-option key of the launch URL (a string).
  static inline const QString kLaunchOptionsUrlKey = QStringLiteral("url");

  QVAppDelegate();
  ~QVAppDelegate() override;
  // The delegate of this run (none before one is made).
  static QVAppDelegate* current();

  bool applicationDidFinishLaunchingWithOptions(const QVariantMap& launchOptions);
  bool applicationOpenURL(const QString& url, const QString& sourceApplication, const QVariant& annotation = {});
  static ui::Window* getWindow();
  ui::Window* window() const { return window_; }
  void setWindow(ui::Window* window);

  // The cloud link the application object made; the delegate hands it the
  // link callbacks and sets it up at every full launch.
  void setCloudLink(cloud::Link* link);
  cloud::Link* cloudLink() const { return cloudLink_; }
  void AddDropboxDetails();
  void updateOtherAppsLaunchingDetails(const QString& url);
  void launchApplicationFully(const QString& url);

  // Desktop: the sender of a URL from its form. A file URL is the mail
  // application's; the own scheme with a query or fragment is the cloud
  // callback, with an absolute path the hand-over, with a relative one the
  // archive application; anything else has no known sender.
  static QString inferSourceApplication(const QString& url);
  // A command-line argument as a URL: a URL stays as it is, a local path
  // becomes a file URL.
  static QString urlFromArgument(const QString& argument);
  // A hand-over folder is honoured only when it is a folder of this user
  // that group and others cannot write.
  static bool isTrustedHandOverFolder(const QString& path);
  // The percent escapes of text resolved as strict UTF-8; none when the
  // bytes are not UTF-8.
  static std::optional<QString> decodeStrict(const QString& text);

 signals:
  // The cloud link was made by its callback URL.
  void cloudLinked();

 private:
  // The drawing screen opens a handed-over drawing at page 1 with its data.
  void openDrawing(const QString& path);
  // Text after "<own scheme>://", every occurrence of that prefix removed.
  static std::optional<QString> pathFromOwnUrl(const QString& url);
  bool openMailFile(const QString& url);
  void openArchivePath(const QString& url);
  bool canOpenNow() const;

 private slots:
  // Saves the open drawing when it has changed.
  void saveOpenDrawing();

 private:

  QPointer<ui::Window> window_;
  QPointer<cloud::Link> cloudLink_;
  // A callback was taken and its linking is still under way.
  bool awaitingCloudLink_ = false;
};
