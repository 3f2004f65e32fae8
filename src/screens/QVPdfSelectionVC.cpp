/*
 * Lists the current folder and turns taps, bar buttons and alert answers into calls on the folder
 * listing, the data transfer and the links to the drawing screen. The listing belongs to QVHelper,
 * not to the browser: loadFolderInfo() changes it and then rebuilds the table from it, so a table
 * row is also an index into contents(). A tap opens a folder or a drawing, or first asks a
 * question whose answer arrives in alertView() under the alert's tag. When a drawing must be
 * uploaded first, the browser keeps itself alive past its closing until openSelectedPdf() or
 * stopWaitingForUpload() releases it.
 */
#include "screens/QVPdfSelectionVC.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "workspace/QVPdfContainerState.h"
#include "context/QVScreenFactory.h"
#include "document/QVCameraLayer.h"
#include "exchange/QVDataTransfer.h"
#include "exchange/QVPhotoInfo.h"
#include "platform/Device.h"
#include "platform/ui/NavigationStack.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Window.h"
#include "screens/QVPdfSelectionImages.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVPdfContainerVC.h"

namespace {

// The browser made last. The pointer does not own it and becomes null when the screen is deleted,
// so instance() then makes another.
QPointer<QVPdfSelectionVC> g_shared;
// The browser whose "upload first" is under way: it opens the choice once
// the upload has succeeded, also after it was closed.
QPointer<QVPdfSelectionVC> g_awaitingUpload;

// The height of a row; the rule's 44.1 per entry leaves each row whole.
constexpr int kRowHeight = 44;

// Can be null, which is why the callers test the result before using it.
QVFolderInfo* folder() { return QVHelper::instance()->currentfolderInfo(); }

QString clean(const QString& p) { return QDir::cleanPath(p); }

// Whether the path lies strictly below the user's drawings folder.
bool isBelowPdfs(const QString& path) {
  // Comparing with the slash added keeps siblings out: for "/u/pdfs", the path "/u/pdfs/a" is
  // below, while "/u/pdfs" itself and "/u/pdfs2" are not. Cleaning both sides first removes
  // trailing slashes and ".." parts that would upset the comparison.
  const QString pdfs = clean(QVHelper::instance()->pathPdfs());
  const QString p = clean(path);
  return !pdfs.isEmpty() && p.startsWith(pdfs + "/") && p.size() > pdfs.size() + 1;
}

bool phonePortrait() { return QVHelper::instance()->isIPhone() && QVHelper::isPortraitOrUpsideDownMode(); }

}  // namespace

QVPdfSelectionVC::QVPdfSelectionVC() { setObjectName("QVPdfSelectionVC"); }

QVPdfSelectionVC* QVPdfSelectionVC::newInstance() {
  auto* vc = new QVPdfSelectionVC();
  g_shared = vc;
  return vc;
}

QVPdfSelectionVC* QVPdfSelectionVC::instance() { return g_shared ? g_shared.data() : newInstance(); }

QVPdfSelectionVC* QVPdfSelectionVC::existingInstance() { return g_shared.data(); }

QVPdfSelectionVC* QVPdfSelectionVC::awaitingUpload() { return g_awaitingUpload.data(); }

QVPdfSelectionVC::Links QVPdfSelectionVC::linksTo(QVPdfContainerVC* drawingScreen) {
  // The lambdas hold a guarded pointer, so a link called after the drawing screen is gone does
  // nothing, and the height falls back to that of the device. The scan and Dropbox links stay
  // unset here and have to be added by the maker.
  QPointer<QVPdfContainerVC> vc(drawingScreen);
  Links l;
  l.btnOpenFileClose_Click = [vc] {
    if (vc) vc->btnOpenFileClose_Click();
  };
  l.closeAllPopoverControllers = [vc] {
    if (vc) vc->closeAllPopoverControllers();
  };
  l.takePhotoToConvertPDF = [vc] {
    if (vc) vc->takePhotoToConvertPDF();
  };
  l.drawingViewHeight = [vc]() -> double { return vc ? vc->height() : device::orientedBounds().height(); };
  return l;
}

// ------------------------------------------------------------ view

void QVPdfSelectionVC::loadLayout(bool) {
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  auto* table = new QListWidget(this);
  table->setObjectName("tvwPdfs");
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setIconSize(QSize(30, 30));
  // No frame and no sideways scrolling, so the rows fill the content size.
  table->setFrameShape(QFrame::NoFrame);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table->setUniformItemSizes(true);
  table->setStyleSheet("QListWidget::item:selected { background: rgba(0, 0, 255, 64); color: black; }");
  // The row is looked up at the moment of the click, from the item itself.
  connect(table, &QListWidget::itemClicked, this,
          [this, table](QListWidgetItem* item) { tableViewDidSelectRow(table->row(item)); });
  box->addWidget(table);
  tvwPdfs_ = table;
}

void QVPdfSelectionVC::viewDidLoad() {
  // The folder is read again before the table and the size, since both are derived from its
  // contents.
  if (auto* f = folder()) f->getFolderContents(f->path());
  reloadTable();
  updatePreferredContentSize();
  addTopBarButtons();
  enableDisableBackButton();
}

void QVPdfSelectionVC::viewWillAppear(bool) {
  QVDataTransfer::instance()->updateProgressPosition();
  updateAllTextsAsPerLanguage();
  // The popover around the browser exists only once it is shown.
  updatePreferredContentSize();
}

void QVPdfSelectionVC::viewDidAppear(bool) { populatePdf(); }

void QVPdfSelectionVC::didReceiveMemoryWarning() {
  // The table stays: the listing is cheap and the screen must stay usable.
}

void QVPdfSelectionVC::willRotateToInterfaceOrientation(int) { QVDataTransfer::instance()->updateProgressPosition(); }

void QVPdfSelectionVC::didRotateFromInterfaceOrientation(int) {
  QVDataTransfer::instance()->updateProgressPosition();
  // Turning a phone switches the bar between images and texts, so the buttons are built anew
  // rather than relabelled.
  addTopBarButtons();
  enableDisableBackButton();
  updateAllTextsAsPerLanguage();
}

QSizeF QVPdfSelectionVC::preferredContentSize() const {
  auto* f = folder();
  const double height = links_.drawingViewHeight ? links_.drawingViewHeight()
                                                 : device::orientedBounds().height();
  // Without a listing the size is that of a single row, 500 by 44.1.
  return f ? f->getPdfSelectionViewContentSize(height) : QSizeF(500, 44.1);
}

void QVPdfSelectionVC::updatePreferredContentSize() { ui::fitEnclosingPopover(this, preferredContentSize()); }

// ------------------------------------------------------------ table

void QVPdfSelectionVC::reloadTable() {
  if (!tvwPdfs_) return;
  tvwPdfs_->clear();
  auto* f = folder();
  // The table has been emptied by now, so a missing listing leaves no stale rows.
  if (!f) return;
  const QIcon folderIcon(pdfSelectionImages::folderIcon());
  const QIcon fileIcon(pdfSelectionImages::fileIcon());
  int row = 0;
  // Rows are added in the order of contents() with none left out; selectedRow(), selectRow() and
  // the tap handlers count on both having the same index.
  for (const auto& entry : f->contents()) {
    auto* item = new QListWidgetItem(entry->type() == CONTENT_TYPE_FOLDER ? folderIcon : fileIcon, entry->name());
    item->setData(Qt::UserRole, QStringLiteral("CellIdentifier%1").arg(row));
    item->setData(Qt::UserRole + 1, entry->type());
    item->setSizeHint(QSize(0, kRowHeight));
    tvwPdfs_->addItem(item);
    if (entry->type() == CONTENT_TYPE_FOLDER) {
      // The disclosure button sits at the row's right end.
      auto* cell = new QWidget;
      auto* h = new QHBoxLayout(cell);
      h->setContentsMargins(0, 0, 6, 0);
      h->addStretch(1);
      auto* disclosure = new QToolButton(cell);
      disclosure->setObjectName("disclosure");
      disclosure->setText(QStringLiteral("\u203A"));
      disclosure->setAutoRaise(true);
      // The button keeps the number its row has now. That stays right because a change of folder
      // through loadFolderInfo() rebuilds all rows.
      const int r = row;
      connect(disclosure, &QToolButton::clicked, this, [this, r] { accessoryButtonTapped(r); });
      h->addWidget(disclosure);
      cell->setAttribute(Qt::WA_TranslucentBackground);
      tvwPdfs_->setItemWidget(item, cell);
    }
    ++row;
  }
}

int QVPdfSelectionVC::selectedRow() const {
  if (!tvwPdfs_) return -1;
  const auto items = tvwPdfs_->selectedItems();
  return items.isEmpty() ? -1 : tvwPdfs_->row(items.first());
}

// A row out of range, such as -1, just leaves nothing selected.
void QVPdfSelectionVC::selectRow(int row) {
  if (!tvwPdfs_) return;
  tvwPdfs_->clearSelection();
  if (row < 0 || row >= tvwPdfs_->count()) return;
  QListWidgetItem* item = tvwPdfs_->item(row);
  tvwPdfs_->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
}

void QVPdfSelectionVC::selectFirstRowNamed(const QString& name, int type) {
  auto* f = folder();
  if (!f) return;
  const auto& contents = f->contents();
  // The type is compared as well, so a folder and a drawing of the same name are told apart; among
  // equal entries the first wins.
  for (size_t i = 0; i < contents.size(); ++i)
    if (contents[i]->type() == type && contents[i]->name() == name) return selectRow(int(i));
  // No entry of that name: nothing is marked rather than a wrong row.
  if (tvwPdfs_) tvwPdfs_->clearSelection();
}

void QVPdfSelectionVC::populatePdf() {
  auto* f = folder();
  // Only the name is compared, not the folder. Opening a folder by a tap empties the remembered
  // name, so a drawing of the same name in there is not marked by mistake.
  if (!f || f->selectedPdfOnList().isEmpty()) return;
  selectFirstRowNamed(f->selectedPdfOnList(), CONTENT_TYPE_PDF);
}

void QVPdfSelectionVC::populateFolderName(const QString& folderName) {
  selectFirstRowNamed(folderName, CONTENT_TYPE_FOLDER);
}

void QVPdfSelectionVC::loadFolderInfo(const QString& folderPath) {
  if (auto* f = folder()) f->getFolderContents(folderPath);
  reloadTable();
  updatePreferredContentSize();
  enableDisableBackButton();
}

void QVPdfSelectionVC::enableDisableBackButton() {
  if (!back_) return;
  auto* f = folder();
  // Off when there is no listing or when it shows the drawings folder itself, the highest level
  // the button may reach.
  back_->setEnabled(f && isBelowPdfs(f->path()));
}

void QVPdfSelectionVC::tableViewDidSelectRow(int row) {
  auto* f = folder();
  if (!f || row < 0 || row >= int(f->contents().size())) return;
  const auto entry = f->contents()[size_t(row)];
  selectRow(row);
  if (entry->type() == CONTENT_TYPE_PDF) {
    // The same name can occur in two folders, so the full path must match too. With "A/plan" open,
    // a tap on "A/plan" merely closes the browser, while "B/plan" goes on to be opened.
    if (entry->name() == f->selectedPdfOnList() &&
        clean(f->path() + "/" + entry->nameWithExt()) == clean(f->currentPdfPathFile())) {
      if (links_.btnOpenFileClose_Click) links_.btnOpenFileClose_Click();
      return;
    }
    if (QVPdfContainerState::instance()->isCurrentDrawingPlistUploaded()) {
      // Opening comes before closing because openSelectedPdf() reads the row marked in the table,
      // and closing may delete the browser. Nothing of this object is used after the close.
      instance()->openSelectedPdf();
      if (links_.btnOpenFileClose_Click) links_.btnOpenFileClose_Click();
    } else {
      // The row stays selected while the question is open; it is how the choice is remembered
      // until openSelectedPdf() runs.
      QVHelper::instance()->showQuestionMessageYesNo(tr5("01204"), this, ALERT_TAG_UPLOAD_BEFORE_OPEN);
    }
    return;
  }
  f->setSelectedPdfOnList("");
  // The Dropbox folder is recognised by its name alone and opens only with a linked account;
  // otherwise the user is asked about linking and the listing stays where it is.
  if (entry->name() != QVHelper::instance()->folderNameDropboxFiles() || QVHelper::instance()->isLinkedToDropbox())
    loadFolderInfo(f->path() + "/" + entry->name());
  else
    QVHelper::instance()->showQuestionMessageYesNo(tr5("01202"), this, ALERT_TAG_LINK_DROPBOX);
}

void QVPdfSelectionVC::accessoryButtonTapped(int row) {
  selectRow(row);
  tableViewDidSelectRow(row);
}

void QVPdfSelectionVC::openSelectedPdf() {
  auto* f = folder();
  const int row = selectedRow();
  // Remembered up front because the waiting mark is removed before the file is opened, while the
  // browser itself is released only at the end.
  const bool awaited = g_awaitingUpload == this;
  if (awaited) g_awaitingUpload = nullptr;
  // The row is checked against the listing as it is now, since the shared folder may have changed
  // during an upload. With no valid row, or with a folder selected, nothing is opened.
  if (f && row >= 0 && row < int(f->contents().size())) {
    const auto entry = f->contents()[size_t(row)];
    if (entry->type() == CONTENT_TYPE_PDF) {
      f->setSelectedPdfOnList(entry->name());
      if (auto* drawing =
              qobject_cast<QVPdfContainerVC*>(QVScreenFactory::instance(QVScreenFactory::PdfContainerScreen)))
        drawing->openFile(f->path() + "/" + entry->nameWithExt(), 1, true, true);
    }
  }
  // Comes last, as it may schedule this browser for deletion; it also runs when nothing was
  // opened, so the browser is not kept for good.
  if (awaited) stopWaitingForUpload();
}

void QVPdfSelectionVC::waitForUpload() {
  // Only one browser waits at a time; an earlier one is released before this one takes its place.
  if (g_awaitingUpload && g_awaitingUpload != this) g_awaitingUpload->stopWaitingForUpload();
  g_awaitingUpload = this;
  // Closing parks a retained screen instead of deleting it.
  if (!isRetained()) {
    setRetained(true);
    // Records that the retention was set here, so that stopWaitingForUpload() does not undo one
    // that somebody else had set.
    retainedForUpload_ = true;
  }
}

void QVPdfSelectionVC::stopWaitingForUpload() {
  if (g_awaitingUpload == this) g_awaitingUpload = nullptr;
  // Makes repeated calls harmless, and leaves a browser alone whose retention was not set by
  // waitForUpload().
  if (!retainedForUpload_) return;
  retainedForUpload_ = false;
  setRetained(false);
  // Parked after its closing: nothing shows it any more.
  if (!parentWidget() || parentWidget() == ui::Window::existingShelf()) deleteLater();
}

// ------------------------------------------------------------ bar

void QVPdfSelectionVC::addTopBarButtons() {
  // This runs again after each rotation, so the previous buttons have to go before the new ones
  // are made.
  for (QAbstractButton* b : leftBarItems() + rightBarItems()) b->deleteLater();
  const bool images = phonePortrait();
  // Picks the look once for the whole bar: images on a phone held upright, localized texts
  // otherwise. The action is the same either way.
  auto make = [this, images](const char* key, const char* image, std::function<void()> action) {
    return images ? makeBarButton(pdfSelectionImages::barButtonIcon(image), std::move(action))
                  : makeBarButton(tr5(key), std::move(action));
  };
  back_ = make("10013", "barButtonBack.png", [this] { btnPdfSelectionBack_Click(); });
  scan_ = make("01200", "barButtonScan.png", [this] { btnQRScan_Click(); });
  photo_ = make("01201", "barButtonPhoto.png", [this] { btnPhoto_click(); });
  close_ = make("10002", "barButtonClose.png", [this] {
    if (links_.btnOpenFileClose_Click) links_.btnOpenFileClose_Click();
  });
  sync_ = make("10014", "barButtonSync.png", [this] { btnSyncPdfs_Click(); });
  back_->setObjectName("back");
  scan_->setObjectName("scan");
  photo_->setObjectName("photo");
  close_->setObjectName("close");
  sync_->setObjectName("sync");
  setLeftBarItems({back_, scan_, photo_});
  // From the right edge: close, then sync.
  setRightBarItems({sync_, close_});
  // The new back button knows nothing of the old one's state, so it is set again from the current
  // folder.
  enableDisableBackButton();
}

void QVPdfSelectionVC::updateAllTextsAsPerLanguage() {
  setTitle(QVHelper::instance()->isIPhone() ? QString() : tr5("00401"));
  // The buttons show images in this case, and a text must not be put on them.
  if (phonePortrait()) return;
  if (back_) back_->setText(tr5("10013"));
  if (scan_) scan_->setText(tr5("01200"));
  if (photo_) photo_->setText(tr5("01201"));
  if (close_) close_->setText(tr5("10002"));
  if (sync_) sync_->setText(tr5("10014"));
}

void QVPdfSelectionVC::btnPdfSelectionBack_Click() {
  auto* f = folder();
  if (!f) return;
  QVHelper* h = QVHelper::instance();
  // Never above the user's drawings folder.
  if (!isBelowPdfs(f->path())) {
    // From a folder outside the library the button leads to the drawings folder; when that is
    // already shown, nothing happens.
    if (clean(f->path()) != clean(h->pathPdfs())) loadFolderInfo(h->pathPdfs());
    return;
  }
  // The name is taken before the listing moves up, so the folder just left can be marked: from
  // "pdfs/A/B" the parent "pdfs/A" is loaded and "B" selected. Marking has to follow the loading,
  // because it searches the new contents.
  const QString name = QDir(clean(f->path())).dirName();
  const QString parent = QFileInfo(clean(f->path())).path();
  loadFolderInfo(parent);
  f->setSelectedPdfOnList("");
  populateFolderName(name);
}

void QVPdfSelectionVC::btnQRScan_Click() {
  if (!QVHelper::instance()->isIPhone() && links_.closeAllPopoverControllers)
    links_.closeAllPopoverControllers();
  if (links_.showScanBarcode) links_.showScanBarcode();
}

void QVPdfSelectionVC::btnPhoto_click() {
  if (links_.takePhotoToConvertPDF) links_.takePhotoToConvertPDF();
}

void QVPdfSelectionVC::btnSyncPdfs_Click() {
  QVHelper* h = QVHelper::instance();
  auto* alert = new ui::Alert(h->applicationTitleFull(), tr5("01203"));
  // The order of adding fixes the indices that alertView() tests: 0 cancels, 1 and 2 are the two
  // sources.
  alert->setCancelButtonIndex(alert->addButton(tr5("10006")));
  alert->addButton(h->folderNamePelkoZezareFiles());
  alert->addButton(h->folderNameDropboxFiles());
  alert->setTag(ALERT_TAG_SYNC_SOURCE);
  alert->setDelegate(this);
  alert->open();
}

// Receives the answers to all questions of this screen and tells them apart by tag. In the yes/no
// questions index 0 is yes; a cancelled or unlisted index does nothing.
void QVPdfSelectionVC::alertView(ui::Alert& alert, int index) {
  QVHelper* h = QVHelper::instance();
  QVDataTransfer* dt = QVDataTransfer::instance();
  switch (alert.tag()) {
    case ALERT_TAG_UPLOAD_BEFORE_OPEN:
      if (index == 0) {
        // The phone deletes a closed browser; this one must live to open
        // the choice once the upload has succeeded.
        waitForUpload();
        if (links_.btnOpenFileClose_Click) links_.btnOpenFileClose_Click();
        // The flag is set before the upload starts, so it is already there when the upload ends.
        // The selected row survives the closing, and openSelectedPdf() uses it later.
        dt->setIsUploadPlistWhileOpenFile(true);
        dt->uploadCurrentDrawingPlist();
      } else if (index == 1) {
        // The answer no opens the drawing without the upload, again before the browser is closed.
        instance()->openSelectedPdf();
        if (links_.btnOpenFileClose_Click) links_.btnOpenFileClose_Click();
      }
      break;
    case ALERT_TAG_SYNC_SOURCE:
      if (index == 1) {
        dt->showProgressWithTitle("00105");
        // The sync flag is raised before the download is started, for the same reason as the
        // upload flag above.
        dt->setIsDataTransferWhileSync(true);
        dt->downloadProjectPdfsPlist();
      } else if (index == 2) {
        if (!h->isLinkedToDropbox()) {
          // Without a linked account the sync turns into the linking question, whose answer comes
          // back to this method under the other tag.
          h->showQuestionMessageYesNo(tr5("01202"), this, ALERT_TAG_LINK_DROPBOX);
        } else {
          if (links_.downloadAllDropboxFiles) links_.downloadAllDropboxFiles();
        }
      }
      break;
    case ALERT_TAG_LINK_DROPBOX:
      if (index == 0) {
        if (links_.closeAllPopoverControllers) links_.closeAllPopoverControllers();
        // Set before linking starts, so the request to fetch all files is on record however soon
        // the linking finishes.
        if (links_.setIsDownloadAllDropboxFiles) links_.setIsDownloadAllDropboxFiles(true);
        if (links_.linkDropbox) links_.linkDropbox();
      }
      break;
    default:
      break;
  }
}
