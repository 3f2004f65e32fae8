#pragma once
// The export screen: four rows (the cloud, the company server, the company
// server followed by the CAD-server project page, e-mail), the questions of
// what to send and which photos, and the page snapshot that goes with them.
// The uploads are the transfers'; the final upload tasks read the choices
// from QVDataTransfer.

#include <QListWidget>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <vector>

#include "exchange/QVMailAttachmentInfo.h"
#include "platform/MailComposer.h"
#include "platform/PdfSnapshot.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Screen.h"

class QVDataTransfer;
class QVExportCloud;
class QVPdfContainerVC;
class Layer;

enum QVExportRow : int {
  EXPORT_ROW_DROPBOX = 0,
  EXPORT_ROW_SERVER = 1,
  EXPORT_ROW_TARNO_PROJECT = 2,
  EXPORT_ROW_MAIL = 3,
};

class QVExportVC : public ui::Screen, public ui::AlertDelegate {
  Q_OBJECT
 public:
  enum : int {
    ALERT_TAG_EXPORT_CONTENT = 1,
    ALERT_TAG_EXPORT_PHOTOS_DATA = 3,
    ALERT_TAG_EXPORT_PHOTOS_BOTH = 4,
  };

  // What the screen works with, handed in by the application.
  struct Parts {
    QPointer<QVPdfContainerVC> drawing;
    QVDataTransfer* transfer = nullptr;
    QVExportCloud* cloud = nullptr;
    QPointer<mail::Composer> mail;
  };

  // A new shared screen; the one before it goes.
  static QVExportVC* newInstance(const Parts& parts);
  // The shared screen, or null before the first was made.
  static QVExportVC* instance();
  // The shared screen goes (the application's end).
  static void releaseInstance();
  ~QVExportVC() override;

  void loadLayout(bool phone) override;
  void viewWillAppear(bool animated) override;
  void didReceiveMemoryWarning() override;

  // The size the screen asks of its popover.
  QSize popoverContentSize() const;
  QListWidget* tvwExportOptions() const { return tvwExportOptions_; }
  const QStringList& exportOptions() const { return exportOptions_; }
  ui::Alert* alertViewExportOptions() const { return alertViewExportOptions_; }
  ui::Alert* alertViewExportNotAllowed() const { return alertViewExportNotAllowed_; }
  ui::Alert* alertViewExportPhotos() const { return alertViewExportPhotos_; }

  // A row tapped on the screen (fromScreen) or the start/stop page's link.
  void startExport(int row, bool isFromExportVC);
  void showExportOptions();
  void alertView(ui::Alert& alert, int clickedButtonAtIndex) override;
  void uploadDataAsPerOption();
  void uploadDataAsPerPhotosOption();
  void uploadDataAsPerBothOption();
  void showPhotosDoesNotExistMessageIsNewPhotos(bool isNewPhotos);
  void btnExportClose_Click();
  // The open questions go without an answer (rotation).
  void dismissOpenQuestions();

  // ---- the page snapshot (QVExportVCSnapshot.cpp) ----
  // The snapshot as a one-element list; empty, after the connection-style
  // error alert, when it could not be made or stored.
  std::vector<QVMailAttachmentInfo> getCurrentPdfData();
  // The snapshot's bytes; empty on failure.
  QByteArray getPdfFromView(QString* error = nullptr);
  QByteArray getPdfFromViewForPortraitOnly(QString* error = nullptr);
  // Its two halves: the overlay painted from the page view (objects and
  // labels), and where the drawing's page goes; false on failure.
  bool getOverlayFromView(pdf::SnapshotPage* page, QString* error = nullptr);
  void showHideAllTextsWhileExportToPdfIsHide(bool hide);
  QString appendPageNumberToPdfName(const QString& name) const;
  QString getUploadPath() const;

  // ---- mail ----
  void emailData(const std::vector<QVMailAttachmentInfo>& attachments);
  void mailComposeControllerDidFinish(bool ok);

 private:
  explicit QVExportVC(const Parts& parts);
  bool isRestrictedApplication() const;
  bool hasDrawing() const;
  void sendByDestination(const std::vector<QVMailAttachmentInfo>& attachments);
  void uploadDrawingDataByDestination();
  QWidget* exportView() const;

  Parts parts_;
  QPointer<QListWidget> tvwExportOptions_;
  QStringList exportOptions_;
  QPointer<ui::Alert> alertViewExportOptions_, alertViewExportNotAllowed_, alertViewExportPhotos_;
  // Hidden states the snapshot changed, to give back afterwards.
  std::vector<std::pair<Layer*, bool>> hiddenBeforeExport_;
};
