// The export's page snapshot: the drawing page as the page view shows it
// when zoomed out, as vectors from the drawing itself, with the annotation
// layer and the labels painted over it by Qt's PDF writer as paths and text.
#include <QBuffer>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "document/QVCameraLayer.h"
#include "document/QVObjectsContext.h"
#include "document/QVRulerTextLayer.h"
#include "document/QVSelectedObjectType.h"
#include "document/QVShapeLayer.h"
#include "document/QVSymbolLayer.h"
#include "document/QVTextLayer.h"
#include "exchange/QVDataTransfer.h"
#include "exchange/QVExportVC.h"
#include "platform/Files.h"
#include "platform/PdfSnapshot.h"
#include "workspace/QVObjectKinds.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVPdfContainerState.h"
#include "workspace/QVPdfContainerVC.h"
#include "workspace/QVTiledPDFView.h"
#include "workspace/QVToolBarVC.h"

namespace {

// The drawing on screen (not the one the next start would open).
QString openDrawingPath() {
  const QVFolderInfo* folder = QVHelper::instance()->currentfolderInfo();
  return folder ? folder->currentPdfPathFile() : QString();
}

// The label layer an object shows beside itself, if any.
Layer* labelOf(Layer* object) {
  // A text object has no case here and gives null, so callers must treat it as its own label.
  switch (objkind::kindOf(object)) {
    case SELECTED_OBJECT_SHAPE: {
      QVShapeLayer* shape = objkind::shape(object);
      return shape->rulerTextLayer().get();
    }
    case SELECTED_OBJECT_CAMERA:
      return objkind::camera(object)->camTextLayer();
    case SELECTED_OBJECT_SYMBOL:
      return objkind::symbol(object)->symbolTextLayer();
    default:
      return nullptr;
  }
}

// Sets a layer's hidden state for the time of the snapshot.
class HiddenItems {
 public:
  // The visibility is recorded before it is changed, so an item that was already invisible stays
  // so after the snapshot.
  void hide(QGraphicsItem* item) {
    if (!item) return;
    items_.emplace_back(item, item->isVisible());
    item->setVisible(false);
  }
  // Restoring backwards matters when one item was recorded twice: with the records visible, then
  // invisible, the last write is the first record, so the item ends visible.
  ~HiddenItems() {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) it->first->setVisible(it->second);
  }

 private:
  std::vector<std::pair<QGraphicsItem*, bool>> items_;
};

}  // namespace

// Works in pairs: true records each label's hidden state and hides it, false gives the states
// back. The record holds plain pointers, so the layers must stay alive between the two calls.
void QVExportVC::showHideAllTextsWhileExportToPdfIsHide(bool hide) {
  Layer* canvas = parts_.drawing ? parts_.drawing->canvas() : nullptr;
  if (!hide) {
    // Every object and label gets back the state it had before.
    for (auto it = hiddenBeforeExport_.rbegin(); it != hiddenBeforeExport_.rend(); ++it)
      it->first->setHidden(it->second);
    // Area labels are set once more, from the flag each label took when it was hidden. This runs
    // after the general restore, so for them the flag has the last word.
    if (canvas)
      for (const auto& sub : canvas->sublayers())
        if (objkind::shapeType(sub.get()) == SHAPE_TYPE_AREA)
          if (QVRulerTextLayer* label = objkind::shape(sub.get())->rulerTextLayer().get())
            label->setHidden(label->isHiddenWhileExportToPdf());
    hiddenBeforeExport_.clear();
    return;
  }
  // Each hide starts a new record from the current states. A restore has to come between two
  // hides, or the second would record the labels as hidden.
  hiddenBeforeExport_.clear();
  if (!canvas) return;
  for (const auto& sub : canvas->sublayers()) {
    Layer* object = sub.get();
    // A text object is hidden itself, while for other objects only the label goes and the object
    // stays in the picture.
    Layer* target = objkind::kindOf(object) == SELECTED_OBJECT_TEXT ? object : labelOf(object);
    if (!target) continue;
    // The flag must be taken before setHidden below, otherwise it would read true for every area.
    // The cast holds because labelOf gives a shape's ruler text layer.
    if (objkind::shapeType(object) == SHAPE_TYPE_AREA)
      static_cast<QVRulerTextLayer*>(target)->setIsHiddenWhileExportToPdf(target->isHidden());
    hiddenBeforeExport_.emplace_back(target, target->isHidden());
    target->setHidden(true);
  }
}

QString QVExportVC::appendPageNumberToPdfName(const QString& name) const {
  const QVPdfContainerState* st = parts_.drawing ? parts_.drawing->state() : nullptr;
  // Drawings of one page keep their name. On page 3 of 5, "plan.v2.pdf" becomes "plan.v2-3.pdf",
  // since completeBaseName cuts only the last suffix.
  if (!st || st->nTotalPages() <= 1) return name;
  return QFileInfo(name).completeBaseName() + QStringLiteral("-%1.pdf").arg(st->currentPageNo());
}

QString QVExportVC::getUploadPath() const {
  if (!parts_.drawing) return QString();
  return QVHelper::instance()->getDrawingPartialPath(openDrawingPath());
}

QByteArray QVExportVC::getPdfFromView(QString* error) { return getPdfFromViewForPortraitOnly(error); }

// Works in two stages: the overlay and the page placement are collected from the screen, then
// makeSnapshot turns them into the PDF. A failure in either gives empty bytes, with the reason in
// error when the caller passed one.
QByteArray QVExportVC::getPdfFromViewForPortraitOnly(QString* error) {
  pdf::SnapshotPage page;
  if (!getOverlayFromView(&page, error)) return QByteArray();
  const pdf::Snapshot s = pdf::makeSnapshot(page);
  if (!s.ok()) {
    if (error) *error = s.error;
    return QByteArray();
  }
  return s.bytes;
}

bool QVExportVC::getOverlayFromView(pdf::SnapshotPage* page, QString* error) {
  auto fail = [error](const QString& m) {
    if (error) *error = m;
    return false;
  };
  QVPdfContainerVC* vc = parts_.drawing;
  QVPDFScrollView* pageView = vc ? vc->pdfScrollView() : nullptr;
  Layer* canvas = vc ? vc->canvas() : nullptr;
  QVTiledPDFView* tiles = pageView ? pageView->tiledPDFView() : nullptr;
  // The media box must not be empty, because its width is a divisor below.
  if (!pageView || !canvas || !tiles || pageView->mediaBox().isEmpty()) return fail("no page on screen");
  const QSizeF size = vc->size();
  if (size.isEmpty()) return fail("no view");

  // Scene -> the drawing screen's view (the output page, in points).
  const QPoint offset = pageView->viewport()->mapTo(vc, QPoint(0, 0));
  // Qt applies the left transform first: scene to viewport, then the viewport's place inside the
  // screen. With the viewport at (10, 40), a scene point shown at viewport (100, 200) lands at
  // (110, 240).
  const QTransform sceneToOut = pageView->viewportTransform() *
                                QTransform::fromTranslate(offset.x(), offset.y());
  // Units of the tile view per unit of the page: a frame 1190 wide over a media box 595 wide gives
  // 2.
  const double tileScale = tiles->frameSize().width() / pageView->mediaBox().width();
  // Takes page units to the output page in three steps: scaled to the tile view's frame, then to
  // the scene, then to the output. The order cannot be changed.
  const QTransform frameToOut = QTransform::fromScale(tileScale, tileScale) * tiles->sceneTransform() *
                                sceneToOut;

  // What shows before the export: hidden objects and labels stay out.
  struct Shown {
    Layer* object;
    bool label;
  };
  // Collected before any label is hidden for the export, since afterwards every label would look
  // hidden and none would be drawn as text.
  std::vector<Shown> shown;
  for (const auto& sub : canvas->sublayers()) {
    Layer* object = sub.get();
    if (!objkind::isObjectLayer(object) || object->isHidden()) continue;
    const Layer* label = labelOf(object);
    shown.push_back(
        {object, objkind::kindOf(object) == SELECTED_OBJECT_TEXT || (label && !label->isHidden())});
  }

  QByteArray overlay;
  bool painted = false;
  {
    // The inner scope ends the writer and the buffer before the overlay bytes are used below.
    QBuffer buffer(&overlay);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one painter unit is one point, the unit of the page size and of
    // sceneToOut.
    writer.setResolution(72);
    writer.setCreator(QVHelper::instance()->applicationTitleFull());
    // ExactMatch keeps the screen's own size instead of snapping to a nearby standard format, and
    // the zero margins put the origin in the page corner.
    writer.setPageLayout(QPageLayout(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF()));
    QPainter p;
    if (p.begin(&writer)) {
      // The labels must be out of sight before render(), or they would appear twice: once in the
      // rendered view and once as text.
      showHideAllTextsWhileExportToPdfIsHide(true);
      {
        // The page itself comes from the drawing, not from its pictures.
        HiddenItems pictures;
        // The destructor of pictures shows these items again at the end of this block, before the
        // labels are drawn.
        pictures.hide(tiles);
        if (pageView->oldTiledPDFView() != tiles) pictures.hide(pageView->oldTiledPDFView());
        pictures.hide(pageView->backgroundImageView());
        // render() also paints the background, which would cover the drawing beneath the overlay,
        // so the brush is taken off for this one call and then put back.
        const QBrush brush = pageView->backgroundBrush();
        pageView->setBackgroundBrush(Qt::NoBrush);
        // Source and target have the same size, so nothing is scaled and the objects land exactly
        // where sceneToOut puts their labels.
        pageView->render(&p, QRectF(QPointF(offset), QSizeF(pageView->viewport()->size())),
                         pageView->viewport()->rect());
        pageView->setBackgroundBrush(brush);
      }
      // The labels as text, where the objects are on the output page.
      // Only while the labels are drawn: on screen they stay where they are.
      QVObjectsContext& objects = vc->state()->objects();
      // Lets the label layers turn canvas points into output points while they draw. The function
      // must be cleared after the loop, because it describes only this snapshot's view.
      objects.setCanvasToExportView(
          [canvas, sceneToOut](QPointF c) { return sceneToOut.map(canvas->convertPointTo(c, nullptr)); });
      for (const Shown& s : shown) {
        if (!s.label) continue;
        switch (objkind::kindOf(s.object)) {
          case SELECTED_OBJECT_TEXT:
            objkind::text(s.object)->getTextContext(&p);
            break;
          case SELECTED_OBJECT_CAMERA:
            objkind::camera(s.object)->camTextLayer()->getTextContext(&p, s.object);
            break;
          case SELECTED_OBJECT_SYMBOL:
            objkind::symbol(s.object)->symbolTextLayer()->getTextContext(&p, s.object);
            break;
          case SELECTED_OBJECT_SHAPE: {
            QVShapeLayer* shape = objkind::shape(s.object);
            // Among shapes only rulers and areas draw a label here; a shape of another type is
            // passed over even if it has one.
            if (shape->shapeType() == SHAPE_TYPE_RULER || shape->shapeType() == SHAPE_TYPE_AREA)
              shape->rulerTextLayer()->getTextContext(&p, shape);
            break;
          }
        }
      }
      objects.setCanvasToExportView({});
      // end() reports whether the painter finished properly; if begin() failed, painted is still
      // false. The labels come back whatever the result.
      painted = p.end();
      showHideAllTextsWhileExportToPdfIsHide(false);
    }
  }
  if (!painted || overlay.isEmpty()) return fail("the overlay could not be written");

  page->sourcePath = openDrawingPath();
  // Page numbers count from 1 and the index from 0, so page 3 gives index 2.
  page->pageIndex = int(vc->state()->currentPageNo()) - 1;
  page->size = size;
  page->frameToOutput = frameToOut;
  page->overlayData = overlay;
  page->overlayPath.clear();
  return true;
}

// Prepares the screen, takes the snapshot, stores it in the temporary folder and puts the screen
// back. The screen is restored before the result is checked, so a failed export leaves it in order
// as well.
std::vector<QVMailAttachmentInfo> QVExportVC::getCurrentPdfData() {
  QVPdfContainerVC* vc = parts_.drawing;
  if (!vc || !parts_.transfer) return {};
  QWidget* toolbox = vc->toolBarVC();
  // A missing toolbox counts as hidden, so the toolbox is shown again only if it was showing
  // before.
  const bool toolboxHidden = !toolbox || toolbox->isHidden();
  vc->btnZoomExtents_click();
  if (toolbox) toolbox->hide();
  if (vc->pdfScrollView()) vc->pdfScrollView()->setBackgroundBrush(Qt::NoBrush);
  vc->scaleDownAllSymbols();

  QString error;
  const QByteArray bytes = getPdfFromView(&error);
  const QString name = appendPageNumberToPdfName(QFileInfo(openDrawingPath()).fileName());
  const QString temp = QVHelper::instance()->pathTemp();
  // An unset temporary folder or an unsafe name leaves the path empty, which makes the store below
  // fail without touching the disk.
  const QString path = temp.isEmpty() || !files::isSafeName(name) ? QString() : temp + "/" + name;
  const bool stored = !bytes.isEmpty() && !path.isEmpty() && files::makePath(temp) &&
                      files::writeAtomic(path, bytes);

  vc->btnZoomExtents_click();
  if (toolbox && !toolboxHidden) toolbox->show();
  if (vc->pdfScrollView()) vc->pdfScrollView()->setBackgroundColorToOriginal();

  if (!stored) {
    // Empty bytes mean the snapshot itself failed and error holds the reason; otherwise it was the
    // writing that failed.
    qWarning("export: no snapshot of %s: %s", qPrintable(name),
             qPrintable(bytes.isEmpty() ? error : QStringLiteral("cannot write %1").arg(path)));
    parts_.transfer->showInternetConnectionErrorMessage();
    return {};
  }
  // Only the attachment's name gets the prefix; the stored file keeps the plain name.
  return {
      QVMailAttachmentInfo::initWithData(bytes, "application/pdf", "Pelko_" + name, path, getUploadPath())};
}
