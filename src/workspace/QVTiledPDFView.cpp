/*
 * Paints a page from tiles that a renderer delivers one by one. A renderer is built by setPage,
 * requestTiles asks it for an area, and each finished tile repaints its own rectangle and emits
 * tileArrived. Painting only draws what has arrived and requests nothing itself.
 */
#include "workspace/QVTiledPDFView.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QtMath>

QVTiledPDFView::QVTiledPDFView(const QRectF& frame, float scale) : size_(frame.size()), pdfScale_(scale) {
  // Without this flag Qt reports the whole bounding rectangle as exposed, and each paint would
  // walk through all tiles.
  setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
}

QVTiledPDFView::~QVTiledPDFView() = default;

void QVTiledPDFView::setPage(std::shared_ptr<const pdf::PageContent> page) {
  if (!page) {
    renderer_.reset();
    update();
    return;
  }
  const quint64 id = page->id();
  setPage(id, pdf::listRenderer(page));
  // Must follow the call above, which creates the renderer. The captured pointer keeps the page
  // alive as long as the callback exists.
  renderer_->setAnnounce([page](const QList<QRect>& regions, double scale) { page->announce(regions, scale); });
}

void QVTiledPDFView::setPage(quint64 source, pdf::RenderFn render) {
  const QSize pixels = pdf::pixelSize(size_);
  renderer_ = std::make_unique<pdf::TileRenderer>(source, std::move(render), double(pdfScale_), pixels);
  renderer_->setSplitsVisibleTiles(true);
  connect(renderer_.get(), &pdf::TileRenderer::tileReady, this, [this](int col, int row) {
    update(QRectF(renderer_->tileRect(col, row)));
    emit tileArrived();
  });
  if (!isCallDrawLayer_) renderer_->stop();
  update();
}

void QVTiledPDFView::setIsCallDrawLayer(bool on) {
  isCallDrawLayer_ = on;
  if (!on && renderer_) renderer_->stop();
}

void QVTiledPDFView::requestTiles(const QRectF& visible) {
  if (!renderer_ || !isCallDrawLayer_) return;
  renderer_->request(visible.toAlignedRect());
}

bool QVTiledPDFView::hasTiles(const QRectF& visible) const {
  return renderer_ && renderer_->hasAll(visible.toAlignedRect());
}

QRectF QVTiledPDFView::boundingRect() const { return QRectF(QPointF(0, 0), size_); }

void QVTiledPDFView::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) {
  if (!renderer_) return;
  // Clipping to the frame keeps the tile indexes from going negative or past the page. QRect's
  // right and bottom are inclusive, hence the <= in the loops: with 512 pixel tiles, an exposed
  // span from x = 600 to 1099 covers columns 1 and 2.
  const QRect exposed = option->exposedRect.toAlignedRect().intersected(QRect(QPoint(0, 0), renderer_->frameSize()));
  if (exposed.isEmpty()) return;
  const int ts = pdf::kTileSize;
  for (int row = exposed.top() / ts; row <= exposed.bottom() / ts; ++row) {
    for (int col = exposed.left() / ts; col <= exposed.right() / ts; ++col) {
      if (const QImage* tile = renderer_->tile(col, row))
        painter->drawImage(renderer_->tileRect(col, row).topLeft(), *tile);
    }
  }
}
