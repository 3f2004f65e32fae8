/*
 * Leads the user from a destination to the finished export. A chosen row passes through
 * startExport, which stores the destination in the shared transfer and asks for the content;
 * alertView stores that answer, and uploadDataAsPerOption either sends or first asks about photos.
 * The answer to that second question returns through alertView as well and selects one of the two
 * photo routes. These end in the cloud, the server or the mail composer. Between the questions the
 * choices are kept in QVDataTransfer and not in this screen, so the steps must run in this order.
 */
#include "exchange/QVExportVC.h"

#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "context/QVLoginInfo.h"
#include "exchange/QVDataTransfer.h"
#include "exchange/QVExportCloud.h"
#include "exchange/QVExportOptions.h"
#include "exchange/QVPhotoLedger.h"
#include "platform/Device.h"
#include "platform/MailComposer.h"
#include "platform/Wiring.h"
#include "platform/ui/NavigationStack.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Window.h"
#include "workspace/QVPDFScrollView.h"  // QVPdfContainerVC.h holds a QPointer to it
#include "workspace/QVPdfContainerVC.h"
#include "workspace/QVPdfContainerVCCommands.h"

namespace {
// Becomes null by itself if the screen is deleted elsewhere, so instance() does not return a
// dangling pointer.
QPointer<QVExportVC> g_shared;
QVHelper* helper() { return QVHelper::instance(); }
bool isPhone() { return helper()->isIPhone(); }

constexpr int kRows = 4;
// The order is tied to the EXPORT_ROW_ constants: the same row number picks the label here and the
// case in startExport.
const char* const kRowKeys[kRows] = {"00609", "00603", "00621", "00604"};
}  // namespace

QVExportVC* QVExportVC::newInstance(const Parts& parts) {
  if (g_shared) ui::releaseScreen(g_shared);
  g_shared = new QVExportVC(parts);
  return g_shared;
}

QVExportVC* QVExportVC::instance() { return g_shared; }

// Questions are dismissed and parts_ emptied before the screen is released. An answer that still
// comes in then finds no transfer, and alertView returns without acting.
void QVExportVC::releaseInstance() {
  if (!g_shared) return;
  g_shared->dismissOpenQuestions();
  g_shared->parts_ = {};
  ui::releaseScreen(g_shared);
  g_shared = nullptr;
}

// Exports may start in one orientation only (see startExport), so a question left open is
// withdrawn when the window turns.
QVExportVC::QVExportVC(const Parts& parts) : parts_(parts) {
  if (ui::Window::exists())
    connect(ui::Window::instance(), &ui::Window::orientationChanged, this,
            [this] { dismissOpenQuestions(); });
}

QVExportVC::~QVExportVC() { dismissOpenQuestions(); }

void QVExportVC::loadLayout(bool phone) {
  setObjectName(layoutName());
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  tvwExportOptions_ = new QListWidget(this);
  tvwExportOptions_->setObjectName("tvwExportOptions");
  tvwExportOptions_->setUniformItemSizes(true);
  // Four rows of 44 fill the popover exactly.
  tvwExportOptions_->setFrameShape(QFrame::NoFrame);
  tvwExportOptions_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  tvwExportOptions_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->addWidget(tvwExportOptions_);
  // The rows are made without text; viewWillAppear fills in labels and flags.
  for (int row = 0; row < kRows; ++row) {
    auto* cell = new QListWidgetItem(tvwExportOptions_);
    cell->setData(Qt::UserRole, QStringLiteral("CellIdentifier%1").arg(row));
    cell->setSizeHint(QSize(0, 44));
  }
  connect(tvwExportOptions_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { startExport(tvwExportOptions_->row(item), true); });
  // The close action is the drawing screen's: it pops or dismisses this screen.
  QToolButton* close = makeBarButton(tr5(phone ? "10013" : "10002"), [this] {
    if (parts_.drawing) parts_.drawing->btnExportClose_Click();
  });
  close->setObjectName("btnExportClose");
  if (phone)
    setLeftBarItems({close});
  else
    setRightBarItems({close});
}

// Labels are read anew at every appearance, which also restores them after didReceiveMemoryWarning
// has emptied the list. They must be set before the popover is sized, because popoverContentSize
// measures them.
void QVExportVC::viewWillAppear(bool) {
  loadViewIfNeeded();
  setTitle(tr5("00600"));
  exportOptions_.clear();
  for (const char* key : kRowKeys) exportOptions_ << tr5(key);
  const bool restricted = isRestrictedApplication();
  for (int row = 0; row < kRows && tvwExportOptions_; ++row) {
    QListWidgetItem* cell = tvwExportOptions_->item(row);
    cell->setText(exportOptions_[row]);
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // A restricted application keeps a single row enabled. startExport tests this again, as it can
    // also be called from outside the list.
    if (restricted && row != EXPORT_ROW_TARNO_PROJECT) flags &= ~Qt::ItemIsEnabled;
    cell->setFlags(flags);
  }
  const QList<QAbstractButton*> bar = isPhone() ? leftBarItems() : rightBarItems();
  if (!bar.isEmpty()) bar.first()->setText(tr5(isPhone() ? "10013" : "10002"));
  if (tvwExportOptions_) tvwExportOptions_->clearSelection();
  // Looks upwards for the popover holding this screen, if there is one. A visible navigation bar
  // takes its height from the popover's content, so it is added; otherwise the last row would be
  // cut off.
  for (QWidget* p = parentWidget(); p; p = p->parentWidget())
    if (auto* pop = qobject_cast<ui::Popover*>(p)) {
      const QWidget* navBar = navigationStack() ? navigationStack()->navigationBar() : nullptr;
      const int barHeight = navBar && !navBar->isHidden()
                                ? std::max(navBar->minimumHeight(), navBar->sizeHint().height())
                                : 0;
      const QSize s = popoverContentSize();
      pop->setPopoverContentSize(QSize(s.width(), s.height() + barHeight));
      break;
    }
}

// Estimates the width at 10.9 per character of the longest label, with 222 as the minimum. Twenty
// characters give 218 and so 222; twenty-five give 272.5, rounded up to 273. The height is four
// rows of 44, or 176.
QSize QVExportVC::popoverContentSize() const {
  double width = 222;
  for (const QString& text : exportOptions_) width = std::max(width, double(text.size()) * 10.9);
  return QSize(int(std::ceil(width)), 44 * kRows);
}

void QVExportVC::didReceiveMemoryWarning() {
  dismissOpenQuestions();
  exportOptions_.clear();
}

// Without login data the application counts as unrestricted.
bool QVExportVC::isRestrictedApplication() const {
  const QVLoginInfo* login = helper()->loginInfoDB();
  if (!login) return false;
  const QString name = login->applicationName();
  return name == helper()->applicationNameSorel() || name == helper()->applicationNameMivon();
}

bool QVExportVC::hasDrawing() const { return parts_.drawing && parts_.transfer; }

// ------------------------------------------------------------ the questions

void QVExportVC::startExport(int row, bool isFromExportVC) {
  // Must come first: the row later indexes kRowKeys, and a list reports -1 for an item it does not
  // hold.
  if (row < 0 || row >= kRows) return;
  if (isRestrictedApplication() && row != EXPORT_ROW_TARNO_PROJECT) {
    if (isFromExportVC && tvwExportOptions_) tvwExportOptions_->clearSelection();
    return;
  }
  if (!hasDrawing()) {
    wiring::missing("export: drawing screen and transfer");
    return;
  }
  if (device::orientation() != 1) {
    // exportOptions_ is empty before the first appearance and after a memory warning, so the label
    // may have to be looked up from its key.
    const QString rowText = row < exportOptions_.size() ? exportOptions_[row] : tr5(kRowKeys[row]);
    alertViewExportNotAllowed_ = helper()->showInformationMessage(rowText + " " + tr5("00608"));
    return;
  }
  // Choices of the previous export are wiped before the new destination is set, or they would
  // carry over into this one.
  QVDataTransfer* t = parts_.transfer;
  t->setExportOptionOrder2(EXPORT_CONTENT_NONE);
  t->setExportPhotosOption(EXPORT_PHOTOS_NOT_ASKED);
  t->setIsShowMessageNoPhotosToUpload(false);
  t->setCurrentTask(UPLOAD_TASK_NORMAL);
  t->setIsExportOptionOrder1ForTarnoProject(false);
  t->setIsOpenTarnoProjectWebView(false);
  switch (row) {
    case EXPORT_ROW_DROPBOX:
      // Checked before any question opens, so the user does not answer two of them for an upload
      // that cannot start.
      if (!parts_.cloud || !parts_.cloud->isLinked()) {
        helper()->showInformationMessage(tr5("00620"));
        return;
      }
      t->setExportOptionOrder1(EXPORT_DESTINATION_DROPBOX);
      break;
    case EXPORT_ROW_SERVER:
      t->setExportOptionOrder1(EXPORT_DESTINATION_SERVER);
      break;
    // Uses the same server route as the row above; the two extra flags are what set it apart.
    case EXPORT_ROW_TARNO_PROJECT:
      t->setExportOptionOrder1(EXPORT_DESTINATION_SERVER);
      t->setIsExportOptionOrder1ForTarnoProject(true);
      t->setIsOpenTarnoProjectWebView(true);
      break;
    case EXPORT_ROW_MAIL:
      t->setExportOptionOrder1(EXPORT_DESTINATION_MAIL);
      break;
  }
  showExportOptions();
}

void QVExportVC::showExportOptions() {
  auto* alert = new ui::Alert(helper()->applicationTitleFull(), tr5("00610"));
  // The order of the buttons is what alertView decodes: 0 cancels, 1 is the PDF, 2 the data, 3
  // both. A button added in between would shift the meaning of those after it.
  alert->setCancelButtonIndex(alert->addButton(tr5("10006")));
  alert->addButton(tr5("00601"));
  alert->addButton(tr5("00602"));
  alert->addButton(tr5("00611"));
  alert->setEscapeButtonIndex(0);
  alert->setTag(ALERT_TAG_EXPORT_CONTENT);
  alert->setDelegate(this);
  alertViewExportOptions_ = alert;
  alert->open();
}

// The tag tells which question was answered. The pointer to that alert is cleared first, so that
// dismissOpenQuestions no longer touches it.
void QVExportVC::alertView(ui::Alert& alert, int index) {
  QVDataTransfer* t = parts_.transfer;
  if (!t) return;
  switch (alert.tag()) {
    case ALERT_TAG_EXPORT_CONTENT:
      alertViewExportOptions_ = nullptr;
      // The popover is closed for a cancelled question too, before the index is looked at.
      btnExportClose_Click();
      if (index < 1 || index > 3) return;
      t->setExportOptionOrder2(index == 1   ? EXPORT_CONTENT_PDF
                               : index == 2 ? EXPORT_CONTENT_DATA
                                            : EXPORT_CONTENT_PDF_AND_DATA);
      uploadDataAsPerOption();
      return;
    case ALERT_TAG_EXPORT_PHOTOS_DATA:
    case ALERT_TAG_EXPORT_PHOTOS_BOTH:
      alertViewExportPhotos_ = nullptr;
      // Unlike the content question, this one has no way out of the export: the cancel button,
      // index 0, means "without photos", and the export goes on.
      t->setExportPhotosOption(index == 1   ? EXPORT_PHOTOS_NEW
                               : index == 2 ? EXPORT_PHOTOS_ALL
                                            : EXPORT_PHOTOS_NONE);
      if (alert.tag() == ALERT_TAG_EXPORT_PHOTOS_DATA)
        uploadDataAsPerPhotosOption();
      else
        uploadDataAsPerBothOption();
      return;
    default:
      return;
  }
}

// The QPointers are null for alerts that are already gone, so this can be called at any time and
// more than once.
void QVExportVC::dismissOpenQuestions() {
  for (QPointer<ui::Alert>* a :
       {&alertViewExportOptions_, &alertViewExportNotAllowed_, &alertViewExportPhotos_}) {
    if (*a && (*a)->isOpen()) (*a)->dismiss();
    *a = nullptr;
  }
}

// Does nothing on a phone or when the popover is not showing, as when an export was started from
// outside this screen. The bar button bypasses these tests and calls the drawing screen directly.
void QVExportVC::btnExportClose_Click() {
  if (isPhone() || !parts_.drawing) return;
  ui::Popover* pop = parts_.drawing->popControllerExport();
  if (!pop || !pop->isPopoverVisible()) return;
  if (tvwExportOptions_) tvwExportOptions_->clearSelection();
  parts_.drawing->btnExportClose_Click();
}

// ------------------------------------------------------------ carrying out

void QVExportVC::sendByDestination(const std::vector<QVMailAttachmentInfo>& attachments) {
  switch (parts_.transfer->exportOptionOrder1()) {
    case EXPORT_DESTINATION_DROPBOX:
      if (parts_.cloud) parts_.cloud->uploadAttachments(attachments);
      return;
    case EXPORT_DESTINATION_SERVER:
      parts_.transfer->uploadAttachments(attachments);
      return;
    case EXPORT_DESTINATION_MAIL:
      emailData(attachments);
      return;
  }
}

// Mail has no case here because the drawing's data is not mailed; callers deal with that
// destination beforehand.
void QVExportVC::uploadDrawingDataByDestination() {
  switch (parts_.transfer->exportOptionOrder1()) {
    case EXPORT_DESTINATION_DROPBOX:
      if (parts_.cloud) parts_.cloud->uploadCurrentDrawingPlist();
      return;
    case EXPORT_DESTINATION_SERVER:
      parts_.transfer->uploadCurrentDrawingPlist();
      return;
  }
}

// Decides by content and by whether the drawing has photos. If it has, the PDF-only content still
// goes at once, while the other two stop at the photo question and continue from alertView. If it
// has none, sending starts here.
void QVExportVC::uploadDataAsPerOption() {
  if (!hasDrawing()) return;
  QVDataTransfer* t = parts_.transfer;
  const int destination = t->exportOptionOrder1();
  const bool hasPhoto = parts_.drawing->commands().isAnyPhotoExistingInDrawing();
  auto askPhotos = [this](int tag) {
    auto* alert = new ui::Alert(tr5("00614"), tr5("00613"));
    alert->setCancelButtonIndex(alert->addButton(tr5("00615")));
    alert->addButton(tr5("00616"));
    alert->addButton(tr5("00617"));
    alert->setTag(tag);
    alert->setDelegate(this);
    alertViewExportPhotos_ = alert;
    alert->open();
  };
  switch (t->exportOptionOrder2()) {
    case EXPORT_CONTENT_PDF: {
      const auto pdf = getCurrentPdfData();
      // An empty snapshot list ends the export without sending.
      if (!pdf.empty()) sendByDestination(pdf);
      return;
    }
    case EXPORT_CONTENT_DATA:
      // The snapshot is not part of this content: none is made.
      if (hasPhoto) {
        askPhotos(ALERT_TAG_EXPORT_PHOTOS_DATA);
        return;
      }
      // For uploads the remark about missing photos is left to a flag in the transfer. Mail has no
      // upload after which it could be shown, so there it appears at once, and no mail is
      // composed.
      t->setIsShowMessageNoPhotosToUpload(true);
      if (destination == EXPORT_DESTINATION_MAIL)
        showPhotosDoesNotExistMessageIsNewPhotos(false);
      else
        uploadDrawingDataByDestination();
      return;
    case EXPORT_CONTENT_PDF_AND_DATA: {
      if (hasPhoto) {
        askPhotos(ALERT_TAG_EXPORT_PHOTOS_BOTH);
        return;
      }
      const auto pdf = getCurrentPdfData();
      if (pdf.empty()) return;
      if (destination == EXPORT_DESTINATION_MAIL) {
        showPhotosDoesNotExistMessageIsNewPhotos(false);
        emailData(pdf);
      } else {
        t->setIsShowMessageNoPhotosToUpload(true);
        sendByDestination(pdf);
      }
      return;
    }
  }
}

// Reached for the data content once the photo question is answered. The option must already be
// stored in the transfer.
void QVExportVC::uploadDataAsPerPhotosOption() {
  if (!hasDrawing()) return;
  QVDataTransfer* t = parts_.transfer;
  const int option = t->exportPhotosOption();
  const int destination = t->exportOptionOrder1();
  if (option == EXPORT_PHOTOS_NONE) {
    // No photos asked for: the drawing's data alone goes, as on a page
    // without photos (there is no data to mail).
    t->setIsShowMessageNoPhotosToUpload(false);
    if (destination != EXPORT_DESTINATION_MAIL) uploadDrawingDataByDestination();
    return;
  }
  const auto photos = QVPhotoLedger::getPhotosDataAsPerOption();
  t->setIsShowMessageNoPhotosToUpload(photos.empty());
  if (destination != EXPORT_DESTINATION_MAIL) {
    // An empty list is passed on as well: the drawing's data still has to go, and
    // QVDropboxDataTransfer::uploadAttachments, for one, moves straight on to it.
    sendByDestination(photos);
    return;
  }
  if (!photos.empty())
    emailData(photos);
  else
    showPhotosDoesNotExistMessageIsNewPhotos(option == EXPORT_PHOTOS_NEW);
}

// The snapshot is made first, and without it the photos are not sent either. One snapshot and
// three photos make a list of four with the flag off. One snapshot and no photos leave a list of
// one with the flag on, and the PDF is still sent.
void QVExportVC::uploadDataAsPerBothOption() {
  if (!hasDrawing()) return;
  QVDataTransfer* t = parts_.transfer;
  const int option = t->exportPhotosOption();
  const int destination = t->exportOptionOrder1();
  auto list = getCurrentPdfData();
  if (list.empty()) return;
  if (option == EXPORT_PHOTOS_NEW || option == EXPORT_PHOTOS_ALL) {
    const auto photos = QVPhotoLedger::getPhotosDataAsPerOption();
    list.insert(list.end(), photos.begin(), photos.end());
    t->setIsShowMessageNoPhotosToUpload(photos.empty());
    // For mail the message comes first, and the mail with the PDF alone follows.
    if (destination == EXPORT_DESTINATION_MAIL && photos.empty())
      showPhotosDoesNotExistMessageIsNewPhotos(option == EXPORT_PHOTOS_NEW);
    sendByDestination(list);
    return;
  }
  t->setIsShowMessageNoPhotosToUpload(false);
  sendByDestination(list);
}

void QVExportVC::showPhotosDoesNotExistMessageIsNewPhotos(bool isNewPhotos) {
  helper()->showInformationMessage(tr5(isNewPhotos ? "00619" : "00618"));
}

// ------------------------------------------------------------ mail

void QVExportVC::emailData(const std::vector<QVMailAttachmentInfo>& attachments) {
  if (!mail::canSendMail()) return;
  if (!parts_.mail) {
    wiring::missing("export: mail composer");
    return;
  }
  mail::Message m;
  m.subject = tr5("00607");
  m.body = tr5("00606");
  for (const QVMailAttachmentInfo& a : attachments) m.attachments.push_back({a.data, a.fileType, a.fileName});
  // The composer is reused, and this line runs for every mail. Without UniqueConnection the slot
  // would be called once more after each export. Qt honours that flag for member functions but not
  // for lambdas, so the slot has to stay a method.
  connect(parts_.mail, &mail::Composer::finished, this, &QVExportVC::mailComposeControllerDidFinish,
          Qt::UniqueConnection);
  // A mail that cannot be composed is reported with the same message as a failed connection.
  if (!parts_.mail->compose(m, helper()->pathTemp())) parts_.transfer->showInternetConnectionErrorMessage();
}

void QVExportVC::mailComposeControllerDidFinish(bool) {
  // The desktop's composer is a window of its own: there is no sheet to
  // take down, and the files' folder goes on its own.
}
