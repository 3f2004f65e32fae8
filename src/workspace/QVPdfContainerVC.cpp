#include "workspace/QVPdfContainerVC.h"
#include "workspace/QVHelperDrawingFiles.h"
#include "workspace/QVHelperDrawingSettings.h"

#include <QBoxLayout>
#include <QMetaMethod>
#include <QDebug>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QResizeEvent>
#include <QToolButton>
#include <numbers>

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "workspace/QVPdfContainerState.h"
#include "context/QVProgressView.h"
#include "context/QVSettings.h"
#include "document/QVAnnotationLayer.h"
#include "document/QVCameraLayer.h"
#include "document/QVMarkerLayer.h"
#include "document/QVObjectsContext.h"
#include "document/QVPdfDataFile.h"
#include "document/QVPlistPdfLayers.h"
#include "document/QVRulerTextLayer.h"
#include "document/QVShapePath.h"
#include "workspace/QVColorPickerVC.h"
#include "workspace/QVPdfObjectsView.h"
#include "document/QVShapeLayer.h"
#include "document/QVSubSymbolsLayer.h"
#include "document/QVTextLayer.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/Layer.h"
#include "platform/Wiring.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationStack.h"
#include "platform/ui/Window.h"
#include "workspace/QVBottomBarManager.h"
#include "workspace/QVDrawingBars.h"
#include "workspace/QVDrawingCanvases.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVToolBarVC.h"
#include "workspace/rooms/QVRoomsOverlay.h"

namespace {

QPointer<QVPdfContainerVC>& current() {
  static QPointer<QVPdfContainerVC> vc;
  return vc;
}

QVHelper* helper() { return QVHelper::instance(); }

// Every progress box lies in the device window; each centres itself again
// over the screen it blocks.
void repositionProgressViews() {
  for (QVProgressView* p : ui::Window::instance()->findChildren<QVProgressView*>()) p->updatePosition();
}

}  // namespace

QVPdfContainerVC::QVPdfContainerVC() : state_(std::make_shared<QVPdfContainerState>()) {
  commands_ = std::make_unique<QVPdfContainerVCCommands>(state_, &port_);
  bars_ = std::make_unique<QVDrawingBars>(*this);
  setRetained(true);
  timerSaveData_.setInterval(2000);
  connect(&timerSaveData_, &QTimer::timeout, this, &QVPdfContainerVC::timerSaveDataTriggered);
}

QVPdfContainerVC::~QVPdfContainerVC() {
  timerSaveData_.stop();
  QVObjectsContext& objects = state_->objects();
  if (objects.canvasLayer() == canvas()) objects.setCanvasLayer(nullptr);
  if (subSymbolsLayer_ && objects.subSymbolsLayer() == subSymbolsLayer_.get())
    objects.setSubSymbolsLayer(nullptr);
  if (subSymbolsLayer_) subSymbolsLayer_->removeFromSuperlayer();
  // The page view and its canvas go while the commands they report to and
  // the canvas maker are still here.
  delete pdfScrollView_.data();
}

bool QVPdfContainerVC::exists() { return !current().isNull(); }

QVPdfContainerVC* QVPdfContainerVC::instance() {
  if (!current()) newInstance();
  return current();
}

QVPdfContainerVC* QVPdfContainerVC::newInstance() {
  if (QVPdfContainerVC* old = current()) {
    // The old screen finishes with its own drawing and state, then is quiet.
    old->shutDown();
    old->setRetained(false);
    current() = nullptr;
    ui::releaseScreen(old);
  }
  auto* vc = new QVPdfContainerVC;
  QVPdfContainerState::setInstance(vc->state_);
  current() = vc;
  return vc;
}

void QVPdfContainerVC::releaseInstance() {
  QVPdfContainerVC* old = current();
  if (!old) return;
  old->shutDown();
  old->setRetained(false);
  current() = nullptr;
  ui::releaseScreen(old);
}

Layer* QVPdfContainerVC::canvas() const {
  return pdfScrollView_ && pdfScrollView_->pdfObjectsView() ? pdfScrollView_->pdfObjectsView().get() : nullptr;
}

void QVPdfContainerVC::loadLayout(bool) {
  // The layout is the bare view the page view, the toolbox and the panels
  // lie on.
  if (size().isEmpty()) resize(device::orientedBounds().toSize());
}

void QVPdfContainerVC::viewDidLoad() {
  QVHelper* h = helper();
  setTitle(h->getApplicationTitle());

  QVPdfContainerState* st = state_.get();
  st->setIsPdfDataUpdated(false);
  st->setIsCurrentDrawingPlistUploaded(false);
  st->setPdfScale(1.0f);
  st->setPdfScaleToScale1(1.0f);
  st->setPdfScaleToScale1FromPlist(1.0f);
  st->setIsCopyObjectMode(false);
  st->setSelectedObject(nullptr);
  st->setPreviousSelectedObject(nullptr);
  st->setSelectedObjectType(SELECTED_OBJECT_NONE);
  st->setUserDrawingScale(1.0);
  st->setSymbolScaleDownValueWhileExport(1.0f);
  st->setTextScaleDownValueWhileExport(1.0f);
  st->setObjectsAtSelection({});

  toolBarVC_ = QVToolBarVC::newInstance(this);
  bottomBarManager_ = std::make_unique<QVBottomBarManager>();
  bottomBarManager_->setTarget(this);
  // The screen keeps its toolbar items, so they move with it into the new
  // navigation stack of every return to the drawing screen.
  bottomBarManager_->setToolbarSink([this](const QList<QWidget*>& items) { setToolbarItems(items); });

  wireObjectCommands();
  wireRoomsOverlay();

  addTopAndBottomToolbarItems();

  openFile(getPdfPathFile(), 1, true, true);

  tempTextField_ = new QLineEdit(pdfScrollView_ ? static_cast<QWidget*>(pdfScrollView_.data()) : this);
  tempTextField_->setProperty("tag", 4);
  tempTextField_->setGeometry(0, 0, canvas() ? int(canvas()->bounds().width()) : width(), 20);
  tempTextField_->hide();

  subSymbolsLayer_ = QVSubSymbolsLayer::initWithSubSymbols(state_->objects());
  if (Layer* c = canvas()) c->addSublayer(subSymbolsLayer_);
  state_->objects().setSubSymbolsLayer(subSymbolsLayer_.get());

  startTimer();
  // Photos of any drawing still waiting for upload are offered.
  emitWired(&QVPdfContainerVC::pendingPhotosOfferWanted, "pending photos offer");
}

QString QVPdfContainerVC::getPdfPathFile() {
  QVHelper* h = helper();
  QVFolderInfo* folder = h->currentfolderInfo();
  switch (h->appFlowFrom()) {
    case APP_FLOW_FROM_MAIL: {
      const QString handed = h->drawingPathFileToOpen();
      const QString name = QFileInfo(handed).fileName();
      const QString dir = h->pathTemporaryFiles();
      if (!files::isSafeName(name) || dir.isEmpty()) return h->getStartupPdfPathFile();
      files::makePath(dir);
      // An earlier copy stays; other bytes go beside it under a free name.
      QString copy = files::copyBeside(handed, dir, name);
      if (copy.isEmpty()) copy = dir + "/" + name;
      if (folder) {
        folder->setPath(dir);
        folder->setSelectedPdfOnList(QFileInfo(copy).completeBaseName());
      }
      return copy;
    }
    case APP_FLOW_FROM_BRUNVIK:
      // A sibling's relative path stays inside the drawings folder.
      return files::joinInside(h->pathPdfs(), h->drawingPathFileToOpen());
    default:
      break;
  }
  const QString last = h->settings() ? h->settings()->lastOpenedPdfFile() : QString();
  if (last.isEmpty() || last == QLatin1String("startup.pdf")) return h->getStartupPdfPathFile();
  const QString path = files::joinInside(h->pathPdfs(), last);
  if (path.isEmpty() || !files::exists(path)) return h->getStartupPdfPathFile();
  if (folder) {
    const QFileInfo info(path);
    folder->setSelectedPdfOnList(info.completeBaseName());
    folder->setPath(info.absolutePath());
  }
  return path;
}

QRectF QVPdfContainerVC::pageFrame() const {
  QSizeF size = this->size();
  if (size.isEmpty()) size = device::orientedBounds();
  // The fit rule expects the portrait sides in landscape.
  if (device::isLandscape()) size.transpose();
  return QRectF(QPointF(0, 0), size);
}

void QVPdfContainerVC::openFile(const QString& path, long showPageNo, bool isDownloadPlist, bool isInitPageData) {
  emit fileOpenAsked(path, showPageNo, isDownloadPlist, isInitPageData);
  auto refuse = [&] {
    const QString message = tr5("00304") + " '" + path + "' " + tr5("00305");
    helper()->showInformationMessage(message);
  };
  if (path.isEmpty() || !files::exists(path)) {
    refuse();
    return;
  }
  // A file that is no readable PDF, or has no pages, is refused the same way
  // before anything of the open page changes.
  QString why;
  auto next = QVPDFScrollView::initWithFrame(pageFrame(), path, showPageNo, &why, canvasMaker());
  if (!next) {
    qDebug() << "drawing refused:" << path << why;
    refuse();
    return;
  }

  QVHelper* h = helper();
  h->setIsApplicationLaunched(true);
  if (QVFolderInfo* folder = h->currentfolderInfo()) folder->updateCurrentPdfPathFile(path);

  if (subSymbolsLayer_) subSymbolsLayer_->removeFromSuperlayer();
  if (tempTextField_) tempTextField_->setParent(this);
  if (pdfScrollView_) {
    pdfScrollView_->hide();
    delete pdfScrollView_.data();
  }
  pdfScrollView_ = next.release();
  pdfScrollView_->setParent(this);
  // The emulated window turns itself, so the page view is shown unturned at
  // the screen's bounds; the rotation is kept for those who read it.
  pageViewRotation_ = getRotationFromInterfaceOrientation();
  pdfScrollView_->setGeometry(QRect(QPoint(0, 0), size().isEmpty() ? device::orientedBounds().toSize() : size()));
  pdfScrollView_->show();
  pdfScrollView_->lower();
  connect(pdfScrollView_, &QVPDFScrollView::zoomEnded, this, &QVPdfContainerVC::onZoomEnded);

  Layer* c = canvas();
  state_->objects().setCanvasLayer(c);
  state_->objects().setFiles(QVHelperDrawingFiles::shared());
  state_->objects().setDrawingSettings(QVHelperDrawingSettings::shared());
  if (tempTextField_) {
    tempTextField_->setParent(pdfScrollView_);
    tempTextField_->hide();
  }
  if (subSymbolsLayer_ && c) c->addSublayer(subSymbolsLayer_);

  updateTitle();
  clearSelection();
  QVPdfContainerState* st = state_.get();
  st->setCameraNumber(1);
  st->setSymbolTextNextNumber(1);

  // A download asked for an earlier page is no longer this page's.
  isAwaitingDrawingData_ = false;
  if (QVSettings* s = h->settings()) s->writePlist();
  st->setIsPdfDataUpdated(false);
  st->setIsCurrentDrawingPlistUploaded(true);
  if (isDownloadPlist) {
    if (h->isDebugMode()) {
      if (rooms_) rooms_->addPolygonsFromXml();
      // The page's stored objects come too: a save of the rooms alone would
      // replace them by nothing.
      loadPageObjects();
    } else {
      // The page's objects come when the download ends, however it ends.
      isAwaitingDrawingData_ = true;
      emitWired(&QVPdfContainerVC::drawingDataWanted, "drawing data download");
    }
  } else if (isInitPageData) {
    loadPageObjects();
  }
  if (subSymbolsLayer_) subSymbolsLayer_->updateScaleTo(st->zoomFactor());
}

void QVPdfContainerVC::clearSelection() {
  commands_->unHighlightSelectedGeometry();
  state_->setPreviousSelectedObject(nullptr);
  state_->setSelectedObject(nullptr);
  state_->setSelectedObjectType(SELECTED_OBJECT_NONE);
}

void QVPdfContainerVC::startTimer() {
  if (shutDown_) return;
  commands_->forgetOpenAlerts();
  timerSaveData_.start();
}

void QVPdfContainerVC::timerSaveDataTriggered() {
  // A replaced screen writes nothing into the next one's drawing.
  if (shutDown_ || current() != this) {
    timerSaveData_.stop();
    return;
  }
  saveDataIfUpdated();
}

bool QVPdfContainerVC::saveDataIfUpdated() {
  if (!state_->isPdfDataUpdated()) return true;
  QVFolderInfo* folder = helper()->currentfolderInfo();
  const QString drawing = folder ? folder->currentPdfPathFile() : QString();
  QPointer<QVPdfContainerVC> self(this);
  auto failedLater = [self, drawing] {
    if (self) self->showSaveFailure(drawing);
  };
  const bool written = QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(state_->objects(), failedLater);
  // A failed write leaves the page changed; the next tick tries again.
  if (!written) {
    showSaveFailure(drawing);
    return false;
  }
  state_->setIsPdfDataUpdated(false);
  state_->setIsCurrentDrawingPlistUploaded(false);
  return true;
}

void QVPdfContainerVC::showSaveFailure(const QString& drawing) {
  if (saveFailureShownFor_ == drawing) return;
  saveFailureShownFor_ = drawing;
  helper()->showInformationMessage(tr5("00330"));
}

void QVPdfContainerVC::shutDown() {
  if (shutDown_) return;
  if (current() == this) saveDataIfUpdated();
  // The drawing's file is complete before anything else may replace or read it.
  pdfdata::flush();
  timerSaveData_.stop();
  shutDown_ = true;
}

void QVPdfContainerVC::changePage(long pageNo) {
  // Unsaved changes are written first, and must be on disk; when that fails
  // the page stays (it counts as changed again), so they are not lost with it.
  if (!saveDataIfUpdated()) return;
  pdfdata::flush();
  if (state_->isPdfDataUpdated()) return;
  const bool uploaded = state_->isCurrentDrawingPlistUploaded();
  QVFolderInfo* folder = helper()->currentfolderInfo();
  openFile(folder ? folder->currentPdfPathFile() : QString(), pageNo, false, true);
  // Another page of the same drawing uploads nothing.
  state_->setIsCurrentDrawingPlistUploaded(uploaded);
}

void QVPdfContainerVC::btnPrevPage_click() { changePage(state_->currentPageNo() - 1); }
void QVPdfContainerVC::btnNextPage_click() { changePage(state_->currentPageNo() + 1); }

void QVPdfContainerVC::btnZoomExtents_click() {
  closeAllPopoverControllers();
  if (pdfScrollView_) pdfScrollView_->zoomExtents();
}

void QVPdfContainerVC::updateTitle() {
  QVHelper* h = helper();
  const QString t = h->getApplicationTitle();
  const long p = state_->currentPageNo(), n = state_->nTotalPages();
  if (h->isIPhone()) {
    setTitle(n == 1 ? t : t + QStringLiteral(" [Page %1/%2]").arg(p).arg(n));
    return;
  }
  QVFolderInfo* folder = h->currentfolderInfo();
  QString name = folder ? folder->currentPdfNameWithOutPathAndExtension() : QString();
  auto build = [&](const QString& nm) {
    return n == 1 ? t + QStringLiteral(" [%1]").arg(nm) : t + QStringLiteral(" [%1 - Page %2/%3]").arg(nm).arg(p).arg(n);
  };
  QString title = build(name);
  if (title.size() > 41) {
    const qsizetype keep = qMax<qsizetype>(0, name.size() + 38 - title.size());
    name = name.left(keep) + "...";
    title = build(name);
  }
  setTitle(title);
}

QTransform QVPdfContainerVC::getRotationFromInterfaceOrientation(int orientation) {
  QTransform t;
  switch (orientation) {
    case 1:
      return t;
    case 2:
      return t.rotateRadians(3.1415927);
    case 3:
      return t.rotateRadians(4.712389);
    case 4:
      return t.rotateRadians(1.5707964);
    default:
      return QTransform();
  }
}

QTransform QVPdfContainerVC::getRotationFromInterfaceOrientation() const {
  return getRotationFromInterfaceOrientation(QVHelper::getInterfaceOrientation());
}

void QVPdfContainerVC::willRotateToInterfaceOrientation(int toOrientation) {
  repositionProgressViews();
  if (toOrientation >= 1 && toOrientation <= 4) pageViewRotation_ = getRotationFromInterfaceOrientation(toOrientation);
  helper()->updateSettingsViewRotationVariable(toOrientation);
  // The placeholder of the previous zoom level goes.
  if (pdfScrollView_ && !pdfScrollView_->isZooming()) pdfScrollView_->dropOldTiledView();
}

void QVPdfContainerVC::didRotateFromInterfaceOrientation(int) {
  repositionProgressViews();
  closeAllPopoverControllers();
  if (toolBarVC_) {
    toolBarVC_->showHideToolbar();
    toolBarVC_->hideToolbar();
  }
  // Object commands: a sketch under way is accepted, the colour panel moves.
  if (QVPdfObjectsView* c = objectsView()) c->acceptSketching();
  if (commands_->colorPickerVC()) commands_->colorPickerVC()->showColorPicker();
  if (helper()->isIPhone()) {
    addTopAndBottomToolbarItems();
  }
  if (pdfScrollView_) pdfScrollView_->setGeometry(rect());
  if (subSymbolsLayer_) {
    // The page view is shown unturned, so the markers stand upright unturned.
    subSymbolsLayer_->updateRotationTo(0.0);
    subSymbolsLayer_->updateScaleTo(state_->zoomFactor());
  }
  commands_->unHighlightSelectedGeometry();
  state_->setSelectedObject(nullptr);
}

void QVPdfContainerVC::viewWillAppear(bool) {
  updateAllTextsAsPerSelectedLanguage();
  if (ui::NavigationStack* nav = navigationStack()) nav->setToolbarHidden(false);
  const int o = QVHelper::getInterfaceOrientation();
  willRotateToInterfaceOrientation(o);
  didRotateFromInterfaceOrientation(o);
}

void QVPdfContainerVC::viewWillDisappear(bool) {
  if (ui::NavigationStack* nav = navigationStack()) nav->setToolbarHidden(true);
}

void QVPdfContainerVC::didReceiveMemoryWarning() {
  // Only the popovers go; the page, its objects and the timer stay.
  releasePopoverControllers();
}

void QVPdfContainerVC::resizeEvent(QResizeEvent* e) {
  ui::Screen::resizeEvent(e);
  if (pdfScrollView_) pdfScrollView_->setGeometry(rect());
}

void QVPdfContainerVC::onZoomEnded(float) {
  commands_->unHighlightSelectedGeometry();
  const double z = state_->zoomFactor();
  if (subSymbolsLayer_) subSymbolsLayer_->updateScaleTo(z);
  // The label of the shape being sketched keeps its size on screen too.
  if (QVPdfObjectsView* v = objectsView())
    if (QVShapePath* path = v->shapePath())
      if (path->rulerTextLayer()) path->rulerTextLayer()->updateContentScale();
  Layer* c = canvas();
  if (!c) return;
  // The view is drawn anew at the new zoom anyway: one repaint of the whole
  // scene, instead of one area worked out for each object changed below.
  if (QGraphicsScene* scene = c->scene()) scene->update();
  for (const std::shared_ptr<Layer>& l : c->sublayers()) {
    if (auto* shape = dynamic_cast<QVShapeLayer*>(l.get())) {
      if (shape->shapeType() == 3) shape->updateRulerPathAndText();
      if (shape->shapeType() == 5) shape->updateAreaText();
    } else if (auto* text = dynamic_cast<QVTextLayer*>(l.get())) {
      text->updateContentScale();
    } else if (auto* object = dynamic_cast<QVAnnotationLayer*>(l.get())) {
      object->updateForZoom();  // cameras and symbols keep their size on screen
    } else if (auto* marker = dynamic_cast<QVMarkerLayer*>(l.get())) {
      marker->updateMarkerScaleTo(z);
    }
  }
}

void QVPdfContainerVC::scaleDownAllSymbols() {
  Layer* c = canvas();
  if (!c) return;
  const double down = state_->symbolScaleDownValueWhileExport();
  for (const std::shared_ptr<Layer>& l : c->sublayers()) {
    auto* marker = dynamic_cast<QVMarkerLayer*>(l.get());
    if (!marker || l.get() == subSymbolsLayer_.get()) continue;
    marker->updateMarkerScale(marker->transformScale() * down);
  }
}

void QVPdfContainerVC::drawingDataDownloadEnded() {
  if (!isAwaitingDrawingData_ || shutDown_) return;
  isAwaitingDrawingData_ = false;
  loadPageObjects();
  state_->setIsPdfDataUpdated(false);
}

void QVPdfContainerVC::loadPageObjects() {
  QVPlistPdfLayers::initObjectsWithLocalOrServerPdfPlist(state_->objects());
}
