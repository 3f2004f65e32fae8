#include "workspace/QVPDFScrollView.h"

#include <QGestureEvent>
#include <QGraphicsPixmapItem>
#include <QNativeGestureEvent>
#include <QPinchGesture>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>
#include <functional>
#include <QWheelEvent>
#include <QtMath>
#include <cmath>

#include "context/QVHelper.h"
#include "workspace/QVPdfContainerState.h"
#include "context/QVSettings.h"
#include "platform/GestureHost.h"
#include "platform/Layer.h"
#include "workspace/QVTiledPDFView.h"

namespace {

constexpr double kBackgroundZ = 0, kOldTiledZ = 1, kTiledZ = 2, kCanvasZ = 10;
// One gesture zooms at most this much (the scroll view's limits).
constexpr float kMaxZoomPerGesture = 1000.0f;
// One wheel notch scrolls this many points (three lines).
constexpr double kWheelNotchPoints = 60.0;

// The page's picture at the fit scale, behind everything. Where every tile of
// the tiled view over the part to paint is there, the tiles hide it, and it
// is not painted at all (scaled up at a high zoom it costs a good part of a
// frame).
class BackgroundItem : public QGraphicsPixmapItem {
 public:
  BackgroundItem(const QPixmap& pixmap, std::function<bool(const QRectF&)> hidden)
      : QGraphicsPixmapItem(pixmap), hidden_(std::move(hidden)) {
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
  }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override {
    if (hidden_ && hidden_(mapRectToScene(option->exposedRect))) return;
    QGraphicsPixmapItem::paint(painter, option, widget);
  }

 private:
  std::function<bool(const QRectF&)> hidden_;
};

QVPdfContainerState* state() { return QVPdfContainerState::instance(); }

QVSettings* settings() {
  QVHelper* h = QVHelper::instance();
  return h ? h->settings() : nullptr;
}

}  // namespace


QVPDFScrollView::QVPDFScrollView(const QRectF& frame) {
  setScene(&scene_);
  setGeometry(frame.toRect());
  resize(frame.size().toSize());
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setTransformationAnchor(QGraphicsView::NoAnchor);
  setResizeAnchor(QGraphicsView::NoAnchor);
  setDragMode(QGraphicsView::NoDrag);
  setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
  viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
  viewport()->grabGesture(Qt::PinchGesture);
  wheelEnd_.setSingleShot(true);
  wheelEnd_.setInterval(250);
  connect(&wheelEnd_, &QTimer::timeout, this, [this] {
    if (zooming_) scrollViewDidEndZooming(gestureScale_);
  });
  pan_.setPansWithMiddleButton(true);
  pan_.setHandler([this](gesture::Recognizer& r) { handlePan(r); });
  setScrollEnabled(true);
}

void QVPDFScrollView::setScrollEnabled(bool enabled) {
  scrollEnabled_ = enabled;
  // Two fingers always scroll, so the page moves also while a tool owns the
  // one-finger drag.
  pan_.setMinimumNumberOfTouches(enabled ? 1 : 2);
}

void QVPDFScrollView::handlePan(gesture::Recognizer& r) {
  if (r.state() != gesture::State::Changed) return;
  // Whole points move; the rest waits for the next step.
  const QPointF t = pan_.translation();
  const QPointF whole(std::round(t.x()), std::round(t.y()));
  pan_.setTranslation(t - whole);
  if (!zooming_) {
    scrollBy(-whole);
  } else if (panDrivesFocus_) {
    // Pinching: the page point under the fingers follows them.
    gestureFocus_ += whole;
    zoomGestureChanged(gestureScale_, gestureFocus_);
  }
}

void QVPDFScrollView::scrollBy(QPointF delta) {
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* v = verticalScrollBar();
  h->setValue(h->value() + qRound(delta.x()));
  v->setValue(v->value() + qRound(delta.y()));
}

QRectF QVPDFScrollView::visibleSceneRect() const {
  return mapToScene(viewport()->rect()).boundingRect();
}

QVPDFScrollView::~QVPDFScrollView() {
  wheelEnd_.stop();
  ownHost_.reset();
  // The tiled views stop before they go, so no late tile reaches them.
  if (tiledPDFView_) tiledPDFView_->setIsCallDrawLayer(false);
  if (oldTiledPDFView_) oldTiledPDFView_->setIsCallDrawLayer(false);
  // The canvas belongs to its shared pointer, not to the scene.
  if (pdfObjectsView_) pdfObjectsView_->detachFromScene();
  pdfObjectsView_.reset();
  setScene(nullptr);
  scene_.clear();
  // Every opening of a page builds a new list with a new id, so the tiles of
  // this one can never be asked for again: they would only push the tiles of
  // later pages out of the cache.
  if (page_ && page_->content()) pdf::TileCache::shared().removeSource(page_->content()->id());
}

std::unique_ptr<QVPDFScrollView> QVPDFScrollView::initWithFrame(const QRectF& frame,
                                                                const QString& pdfPathFile, long showPageNo,
                                                                QString* error, CanvasMaker* canvasMaker,
                                                                TileRenderer renderer) {
  auto fail = [error](const QString& m) -> std::unique_ptr<QVPDFScrollView> {
    if (error) *error = m;
    return nullptr;
  };
  QString why;
  auto doc = pdf::Document::open(pdfPathFile, &why);
  if (!doc) return fail(why);
  const int count = doc->pageCount();
  if (count < 1) return fail(QStringLiteral("the file has no pages"));
  long pageNo = showPageNo;
  if (pageNo < 1) pageNo = 1;
  if (pageNo > count) pageNo = count;
  auto page = doc->loadPage(int(pageNo - 1), &why);
  if (!page) return fail(why);
  const QRectF media = page->mediaBox();
  if (!(media.width() > 0) || !(media.height() > 0)) return fail(QStringLiteral("the page has no size"));
  doc.reset();  // the page keeps what it needs

  std::unique_ptr<QVPDFScrollView> view(new QVPDFScrollView(frame));
  view->canvasMaker_ = canvasMaker;
  view->renderer_ = std::move(renderer);
  QVPdfContainerState* st = state();
  st->setNTotalPages(count);
  st->setCurrentPageNo(pageNo);
  view->page_ = page;
  view->mediaBox_ = media;
  if (QVSettings* s = settings()) s->updateSettingsAccordingToDrawingSize(media.size(), st->drawingScales());
  const QRectF pageRect = view->updatePdfScaleGetRect(media);
  const float fit = st->pdfScale();
  view->fitScale_ = fit;

  // Background picture at the fit scale, one pixel per point, from the list;
  // the first tiled view is at the same scale and takes its tiles from it.
  auto content = page->content();
  const QSize pixels = content->frameSize(double(fit));
  QImage background;
  if (view->renderer_) {
    background = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    background.fill(Qt::white);
  } else {
    background = pdf::renderFrame(pdf::listRenderer(content), pixels, double(fit));
    pdf::seedTiles(content->id(), double(fit), background);
  }
  QVPDFScrollView* self = view.get();
  view->backgroundImageView_ = new BackgroundItem(QPixmap::fromImage(background), [self](const QRectF& sceneRect) {
    const QVTiledPDFView* tiles = self->tiledPDFView_;
    return tiles && tiles->isVisible() && tiles->hasTiles(tiles->mapRectFromScene(sceneRect));
  });
  view->scene_.addItem(view->backgroundImageView_);
  view->backgroundImageView_->setZValue(kBackgroundZ);
  view->backgroundImageView_->setTransformationMode(Qt::FastTransformation);

  view->tiledPDFView_ = view->makeTiledView(fit);
  view->addPdfObjectsView(pageRect);
  st->setPdfScaleToScale1(1.0f / fit);
  view->setBackgroundColorToOriginal();
  view->layoutSubviews();
  return view;
}

QRectF QVPDFScrollView::updatePdfScaleGetRect(const QRectF& mediaBox) {
  const double W = width(), H = height();
  const double pw = mediaBox.width(), ph = mediaBox.height();
  const int o = QVHelper::getInterfaceOrientation();
  float scale;
  if (o == 1 || o == 2)
    scale = std::abs(H - ph) > std::abs(W - pw) ? float(H / ph) : float(W / pw);
  else
    scale = std::abs(H - pw) > std::abs(W - ph) ? float(H / pw) : float(W / ph);
  state()->setPdfScale(scale);
  return QRectF(mediaBox.topLeft(), QSizeF(pw * scale, ph * scale));
}

float QVPDFScrollView::updateGetPdfScale(float zoomStep) {
  QVPdfContainerState* st = state();
  const float fit = 1.0f / st->pdfScaleToScale1();
  if (zoomStep == kZoomExtentsStep) {
    st->setPdfScale(fit);
    return st->pdfScale();
  }
  float p = st->pdfScale() * zoomStep;
  // Never zero, negative or not a number: every size on the page divides by it.
  if (!(p > kMinPdfScale)) p = kMinPdfScale;
  QVSettings* s = settings();
  if (s && s->isFitDwgWhenZoomedOut() && p <= fit) p = fit;
  st->setPdfScale(p);
  return p;
}

QVTiledPDFView* QVPDFScrollView::makeTiledView(float scale) {
  const QRectF frame(mediaBox_.topLeft(), mediaBox_.size() * double(scale));
  auto* t = new QVTiledPDFView(frame, scale);
  auto content = page_->content();
  if (renderer_)
    t->setPage(content->id(), renderer_(content));
  else
    t->setPage(content);
  t->setZValue(kTiledZ);
  scene_.addItem(t);
  connect(t, &QVTiledPDFView::tileArrived, this, &QVPDFScrollView::tilesArrived);
  return t;
}

void QVPDFScrollView::addPdfObjectsView(const QRectF&) {
  std::shared_ptr<Layer> canvas;
  if (canvasMaker_) canvas = canvasMaker_->makeCanvas(*this, QRectF(pos(), size()));
  if (!canvas) {
    canvas = std::make_shared<Layer>();
    canvas->setBounds(QRectF(QPointF(0, 0), mediaBox_.size() * double(fitScale_)));
  }
  canvas->setAnchorPoint(QPointF(0, 0));
  canvas->setDepth(kCanvasZ);
  scene_.addItem(canvas.get());
  pdfObjectsView_ = std::move(canvas);
  // A canvas made by the maker takes the viewport's touches and feeds the
  // page's pan; a plain one leaves them to the page view.
  if (!canvasMaker_ && !ownHost_) {
    ownHost_ = std::make_unique<gesture::GestureHost>(viewport());
    ownHost_->addRecognizer(&pan_, false);
  }
}

void QVPDFScrollView::setBackgroundColorToOriginal() { setBackgroundBrush(QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f)); }

void QVPDFScrollView::layoutSubviews() {
  // No frame and no scroll bars: the view's own size is its viewport's.
  const double W = width(), H = height();
  const QSizeF s = tiledPDFView_ ? tiledPDFView_->frameSize() : QSizeF(0, 0);
  const double w = s.width(), h = s.height();
  const double x = w < W ? (W - w) / 2 : 0;
  const double y = h < H ? (H - h) / 2 : 0;
  if (tiledPDFView_) tiledPDFView_->setPos(x, y);
  if (oldTiledPDFView_ && oldTiledPDFView_ != tiledPDFView_) {
    oldTiledPDFView_->setPos(x, y);
    const double ow = oldTiledPDFView_->frameSize().width();
    if (ow > 0) oldTiledPDFView_->setScale(w / ow);
  }
  if (backgroundImageView_) {
    backgroundImageView_->setPos(x, y);
    const double bw = mediaBox_.width() * double(fitScale_);
    if (bw > 0) backgroundImageView_->setScale(w / bw);
  }
  if (pdfObjectsView_) {
    pdfObjectsView_->setPosition(QPointF(x, y));
    pdfObjectsView_->setDepth(kCanvasZ);
  }
  scene_.setSceneRect(QRectF(0, 0, qMax(W, w), qMax(H, h)));
}

void QVPDFScrollView::dropOldTiledView() {
  if (!oldTiledPDFView_ || oldTiledPDFView_ == tiledPDFView_) {
    oldTiledPDFView_ = nullptr;
    return;
  }
  oldTiledPDFView_->setIsCallDrawLayer(false);
  scene_.removeItem(oldTiledPDFView_);
  delete oldTiledPDFView_;
  oldTiledPDFView_ = nullptr;
}

void QVPDFScrollView::scrollViewWillBeginZooming() {
  if (zooming_) return;
  dropOldTiledView();
  oldTiledPDFView_ = tiledPDFView_;
  if (oldTiledPDFView_) oldTiledPDFView_->setZValue(kOldTiledZ);
  if (pdfObjectsView_) pdfObjectsView_->setHidden(true);
  zooming_ = true;
  panDrivesFocus_ = false;
  gestureScale_ = 1;
  gestureFocus_ = QPointF(width() / 2.0, height() / 2.0);
  gestureAnchor_ = mapToScene(gestureFocus_.toPoint());
}

void QVPDFScrollView::zoomGestureChanged(float scale, QPointF focus) {
  if (!zooming_) scrollViewWillBeginZooming();
  if (!(scale >= 0)) scale = 0;
  gestureScale_ = qMin(scale, kMaxZoomPerGesture);
  if (focus != gestureFocus_) {
    // The scene point under the fingers stays under them.
    gestureAnchor_ = mapToScene(focus.toPoint());
    gestureFocus_ = focus;
  }
  const double s = qMax(double(gestureScale_), 1e-6);
  setTransform(QTransform::fromScale(s, s));
  horizontalScrollBar()->setValue(qRound(gestureAnchor_.x() * s - gestureFocus_.x()));
  verticalScrollBar()->setValue(qRound(gestureAnchor_.y() * s - gestureFocus_.y()));
}

void QVPDFScrollView::scrollViewDidEndZooming(float scale) {
  if (!zooming_) scrollViewWillBeginZooming();
  wheelEnd_.stop();
  const float before = state()->pdfScale();
  const float p = updateGetPdfScale(qMin(scale, kMaxZoomPerGesture));
  const double applied = before > 0 ? double(p) / double(before) : 1.0;

  // The anchor point, in the coordinates of the new level.
  const QPointF anchor = gestureAnchor_ - (tiledPDFView_ ? tiledPDFView_->pos() : QPointF());
  // The view passes through other scroll positions below (new scene size,
  // then one axis at a time); only the final one asks for tiles, so no
  // worker starts on tiles that are never shown.
  placing_ = true;
  setTransform(QTransform());
  tiledPDFView_ = makeTiledView(p);
  if (pdfObjectsView_) {
    pdfObjectsView_->setHidden(false);
    if (canvasMaker_) {
      canvasMaker_->updateCanvasScale(*pdfObjectsView_, p);
    } else {
      const double k = double(p) * double(state()->pdfScaleToScale1());
      pdfObjectsView_->setAffineTransform(QTransform::fromScale(k, k));
    }
  }
  zooming_ = false;
  layoutSubviews();
  const QPointF target = anchor * applied + tiledPDFView_->pos();
  horizontalScrollBar()->setValue(qRound(target.x() - gestureFocus_.x()));
  verticalScrollBar()->setValue(qRound(target.y() - gestureFocus_.y()));
  placing_ = false;
  requestVisibleTiles();
  emit zoomEnded(p);
}

void QVPDFScrollView::zoomToRect(const QRectF& sceneRect) {
  if (!(sceneRect.width() > 0) || !(sceneRect.height() > 0)) return;
  const double step = std::min(double(width()) / sceneRect.width(), double(height()) / sceneRect.height());
  if (!(step > 0) || !std::isfinite(step)) return;
  scrollViewWillBeginZooming();
  // The rectangle's centre comes to the middle of the view.
  gestureAnchor_ = sceneRect.center();
  gestureFocus_ = QPointF(width() / 2.0, height() / 2.0);
  zoomGestureChanged(float(step), gestureFocus_);
  scrollViewDidEndZooming(float(step));
}

void QVPDFScrollView::zoomExtents() {
  scrollViewWillBeginZooming();
  scrollViewDidEndZooming(kZoomExtentsStep);
}

QRectF QVPDFScrollView::visibleTileRect() const {
  if (!tiledPDFView_) return QRectF();
  const QPolygonF scenePoly = mapToScene(QRect(0, 0, width(), height()));
  return tiledPDFView_->mapFromScene(scenePoly).boundingRect().intersected(tiledPDFView_->boundingRect());
}

bool QVPDFScrollView::hasVisibleTiles() const {
  const QRectF r = visibleTileRect();
  return tiledPDFView_ && (r.isEmpty() || tiledPDFView_->hasTiles(r));
}

void QVPDFScrollView::requestVisibleTiles() {
  if (placing_) return;
  if (tiledPDFView_) tiledPDFView_->requestTiles(visibleTileRect());
}

void QVPDFScrollView::resizeEvent(QResizeEvent* e) {
  QGraphicsView::resizeEvent(e);
  if (!zooming_) layoutSubviews();
  requestVisibleTiles();
}

void QVPDFScrollView::scrollContentsBy(int dx, int dy) {
  QGraphicsView::scrollContentsBy(dx, dy);
  requestVisibleTiles();
}

void QVPDFScrollView::wheelEvent(QWheelEvent* e) {
  if (!(e->modifiers() & Qt::ControlModifier)) {
    // A trackpad gives points, a wheel notches; both scroll either way, and
    // Shift turns a vertical wheel sideways.
    QPointF d = !e->pixelDelta().isNull() ? QPointF(e->pixelDelta())
                                          : QPointF(e->angleDelta()) / 120.0 * kWheelNotchPoints;
    if ((e->modifiers() & Qt::ShiftModifier) && d.x() == 0) d = QPointF(d.y(), 0);
    if (!zooming_) scrollBy(-d);
    e->accept();
    return;
  }
  // A burst of Ctrl+wheel steps is one zoom gesture.
  if (!zooming_) scrollViewWillBeginZooming();
  const double steps = e->angleDelta().y() / 120.0;
  zoomGestureChanged(gestureScale_ * float(std::pow(2.0, steps / 4.0)), e->position());
  wheelEnd_.start();
  e->accept();
}

bool QVPDFScrollView::viewportEvent(QEvent* e) {
  if (e->type() == QEvent::Gesture) {
    auto* ge = static_cast<QGestureEvent*>(e);
    if (auto* pinch = static_cast<QPinchGesture*>(ge->gesture(Qt::PinchGesture))) {
      const QPointF focus = viewport()->mapFromGlobal(pinch->centerPoint().toPoint());
      switch (pinch->state()) {
        case Qt::GestureStarted:
          scrollViewWillBeginZooming();
          if (pan_.isTracking()) {
            // The fingers' pan moves the page while they pinch, from where
            // they came down (the pinch only begins once they have moved).
            panDrivesFocus_ = true;
            gestureFocus_ = pan_.translationOrigin();
            gestureAnchor_ = mapToScene(gestureFocus_.toPoint());
          }
          zoomGestureChanged(float(pinch->totalScaleFactor()), panDrivesFocus_ ? gestureFocus_ : focus);
          break;
        case Qt::GestureUpdated:
          zoomGestureChanged(float(pinch->totalScaleFactor()), panDrivesFocus_ ? gestureFocus_ : focus);
          break;
        case Qt::GestureFinished:
        case Qt::GestureCanceled:
          if (zooming_) scrollViewDidEndZooming(float(pinch->totalScaleFactor()));
          break;
        default:
          break;
      }
      ge->accept(pinch);
      return true;
    }
  }
  if (e->type() == QEvent::NativeGesture) {
    auto* ne = static_cast<QNativeGestureEvent*>(e);
    switch (ne->gestureType()) {
      case Qt::ZoomNativeGesture:
        if (!zooming_) scrollViewWillBeginZooming();
        zoomGestureChanged(gestureScale_ * float(1.0 + ne->value()), ne->position());
        return true;
      case Qt::EndNativeGesture:
        if (zooming_) scrollViewDidEndZooming(gestureScale_);
        return true;
      default:
        break;
    }
  }
  return QGraphicsView::viewportEvent(e);
}
