#pragma once
// The page drawn at one fixed scale, in 512 x 512 tiles rendered on worker
// threads. Item coordinates are frame pixels at that scale. Tiles not yet
// there are left transparent, so the placeholders behind show through.

#include <QGraphicsObject>
#include <memory>

#include "platform/PdfTiles.h"

class QVTiledPDFView : public QGraphicsObject {
  Q_OBJECT
 public:
  // `frame`: the page rectangle at `scale` (its size is used; the page view
  // places the item).
  QVTiledPDFView(const QRectF& frame, float scale);
  ~QVTiledPDFView() override;

  // The page it draws from its display list; null leaves it without a page.
  void setPage(std::shared_ptr<const pdf::PageContent> page);
  // The same with another renderer (tests use a blocking one).
  void setPage(quint64 source, pdf::RenderFn render);
  bool hasPage() const { return bool(renderer_); }

  float pdfScale() const { return pdfScale_; }
  QSizeF frameSize() const { return size_; }
  // Once NO (the view is discarded) it renders no more tiles and drops the
  // ones still on their way.
  bool isCallDrawLayer() const { return isCallDrawLayer_; }
  void setIsCallDrawLayer(bool on);

  // Asks for the tiles under a rectangle of item coordinates (and a margin).
  void requestTiles(const QRectF& visible);
  // Whether every tile under the rectangle is there.
  bool hasTiles(const QRectF& visible) const;
  int pendingTiles() const { return renderer_ ? renderer_->pending() : 0; }
  pdf::TileRenderer* renderer() const { return renderer_.get(); }

  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 signals:
  void tileArrived();

 private:
  QSizeF size_;
  float pdfScale_;
  bool isCallDrawLayer_ = true;
  std::unique_ptr<pdf::TileRenderer> renderer_;
};
