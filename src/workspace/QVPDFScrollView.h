#pragma once
// The page view: one PDF page, scrollable and zoomable, with the annotation
// canvas laid exactly over it. Scene coordinates are view points at the
// current zoom level: the current tiled view fills the page rectangle at
// `pdfScale`. A zoom gesture scales the view; at its end a new tiled view is
// made at the new scale, the old one stays behind as a placeholder and the
// background picture (the page at the fit scale) stays behind everything.

#include <QGraphicsView>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/Gesture.h"
#include "platform/PdfTiles.h"

class Layer;
class QGraphicsPixmapItem;
class QVTiledPDFView;
namespace gesture {
class GestureHost;
}

class QVPDFScrollView : public QGraphicsView {
  Q_OBJECT
 public:
  // What the page view needs of the annotation canvas: the drawing screen
  // hands one in. Without one (the page view on its own: its tests and the
  // benchmarks) the canvas is a plain layer shown enlarged by pdfScale / fit
  // scale.
  class CanvasMaker {
   public:
    virtual ~CanvasMaker() = default;
    // Makes the canvas for the page view (frame: the page view's frame).
    virtual std::shared_ptr<Layer> makeCanvas(QVPDFScrollView& view, const QRectF& frame) = 0;
    // The canvas's `updateScale:`.
    virtual void updateCanvasScale(Layer& canvas, float pdfScale) = 0;
  };

  // The smallest pdfScale a zoom can reach.
  static constexpr float kMinPdfScale = 1e-4f;
  // The step with which zoom extents returns to the fit scale.
  static constexpr float kZoomExtentsStep = 0.0001f;

  // Where the tiles of a page come from in place of MuPDF (a test's
  // renderer); unset: the page's own display list.
  using TileRenderer = std::function<pdf::RenderFn(std::shared_ptr<const pdf::PageContent>)>;

  // Opens a page; null (with `error`) when the file is no readable PDF or has
  // no pages, and then nothing of the drawing screen's state has changed.
  static std::unique_ptr<QVPDFScrollView> initWithFrame(const QRectF& frame, const QString& pdfPathFile,
                                                        long showPageNo, QString* error = nullptr,
                                                        CanvasMaker* canvasMaker = nullptr,
                                                        TileRenderer renderer = {});
  ~QVPDFScrollView() override;

  // Fit scale of the media box for the view's present size: stores it as
  // pdfScale and gives the media box's origin with the scaled size.
  QRectF updatePdfScaleGetRect(const QRectF& mediaBox);
  // pdfScale after a zoom step; stored in the drawing screen's state too.
  float updateGetPdfScale(float zoomStep);

  void addPdfObjectsView(const QRectF& rect);
  void layoutSubviews();
  void setBackgroundColorToOriginal();

  // The zoom of one gesture.
  void scrollViewWillBeginZooming();
  // During a gesture: the gesture's scale so far, about a point of the view.
  void zoomGestureChanged(float scale, QPointF focus);
  void scrollViewDidEndZooming(float scale);
  bool isZooming() const { return zooming_; }
  // Back to the fit scale.
  void zoomExtents();
  // The zoom of the gesture under way; 1 between gestures, since every
  // gesture starts from a tiled view made at its level.
  float zoomScale() const { return zooming_ ? gestureScale_ : 1.0f; }
  // Zooms so that the rectangle (scene coordinates) fills the view, its
  // centre in the middle as far as the page allows.
  void zoomToRect(const QRectF& sceneRect);

  // Scrolling: the page's own pan. One finger or the left button pans while
  // scrolling is on; two fingers and the middle button always do. The
  // recogniser is fed by whoever takes the viewport's touches (the canvas),
  // or by the page view's own host when there is no canvas.
  gesture::PanRecognizer* panGestureRecognizer() { return &pan_; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled);
  // Moves the visible region by the vector (view points), within the page.
  void scrollBy(QPointF delta);
  // The visible region in scene coordinates.
  QRectF visibleSceneRect() const;
  // Stops and removes the placeholder of the previous zoom level.
  void dropOldTiledView();

  QVTiledPDFView* tiledPDFView() const { return tiledPDFView_; }
  QVTiledPDFView* oldTiledPDFView() const { return oldTiledPDFView_; }
  const std::shared_ptr<Layer>& pdfObjectsView() const { return pdfObjectsView_; }
  QGraphicsPixmapItem* backgroundImageView() const { return backgroundImageView_; }
  std::shared_ptr<pdf::Page> pdfPageRef() const { return page_; }
  QRectF mediaBox() const { return mediaBox_; }
  float fitScale() const { return fitScale_; }

  // The part of the current tiled view on screen, in its coordinates.
  QRectF visibleTileRect() const;
  // Whether every visible tile of the current tiled view is there.
  bool hasVisibleTiles() const;

 signals:
  // After a zoom end, with the new pdfScale: the selection is cleared and the
  // objects of constant size on screen are rescaled by whoever listens.
  void zoomEnded(float pdfScale);
  void tilesArrived();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void wheelEvent(QWheelEvent* e) override;
  bool viewportEvent(QEvent* e) override;

 private:
  explicit QVPDFScrollView(const QRectF& frame);
  QVTiledPDFView* makeTiledView(float scale);
  void handlePan(gesture::Recognizer& r);
  CanvasMaker* canvasMaker_ = nullptr;
  TileRenderer renderer_;
  void requestVisibleTiles();

  QGraphicsScene scene_;
  std::shared_ptr<pdf::Page> page_;
  QRectF mediaBox_;
  float fitScale_ = 1;
  QVTiledPDFView* tiledPDFView_ = nullptr;     // owned by the scene
  QVTiledPDFView* oldTiledPDFView_ = nullptr;  // owned by the scene
  QGraphicsPixmapItem* backgroundImageView_ = nullptr;
  std::shared_ptr<Layer> pdfObjectsView_;
  bool zooming_ = false;
  bool panDrivesFocus_ = false;  // a pinch: the fingers' pan moves the page
  bool placing_ = false;  // a zoom end is moving the view: no tile requests
  float gestureScale_ = 1;
  QPointF gestureFocus_;     // view point
  QPointF gestureAnchor_;    // scene point under it when the gesture began
  QTimer wheelEnd_;
  float pinchBase_ = 1;
  gesture::PanRecognizer pan_;
  bool scrollEnabled_ = true;
  std::unique_ptr<gesture::GestureHost> ownHost_;
};
