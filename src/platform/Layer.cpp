#include "platform/Layer.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleOptionGraphicsItem>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Past this many changing sublayers the picture saves little: they are all
// drawn one by one again until the next change.
constexpr size_t kMaxLive = 64;

// QGraphicsScene draws one item's subtree for a painter through its
// protected drawItems(), the same drawing the view's own painting does.
struct SceneDrawing : QGraphicsScene {
  static void drawSubtree(QGraphicsScene* scene, QPainter* painter, QGraphicsItem* top) {
    QGraphicsItem* items[] = {top};
    const QStyleOptionGraphicsItem options[1];
    void (QGraphicsScene::*draw)(QPainter*, int, QGraphicsItem*[], const QStyleOptionGraphicsItem[],
                                 QWidget*) = &SceneDrawing::drawItems;
    (scene->*draw)(painter, 1, items, options, nullptr);
  }
};
}  // namespace

// Stands in for a container while its picture is in use: the container
// covers nothing then, so the scene's index never offers it and the scene
// passes over its thousands of still sublayers, and this item draws the
// container's own look and the picture, with the sublayers drawn one by one
// as its children. Left under the container, a moving sublayer would have
// the scene walk the whole list of its siblings twice a frame, to find what
// changed and to draw.
struct Layer::Lift : QGraphicsItem {
  explicit Lift(Layer* owner) : owner(owner) { setAcceptedMouseButtons(Qt::NoButton); }
  ~Lift() override {
    if (scene()) scene()->removeItem(this);
  }
  // Takes the container's place and clip.
  void place() {
    prepareGeometryChange();
    rect = owner->boundingRect();
    clip = owner->shape();
    setFlag(ItemClipsToShape, owner->masksToBounds_);
    setFlag(ItemClipsChildrenToShape, owner->masksToBounds_);
    setTransform(owner->transform());
    setPos(owner->pos());
    setZValue(owner->zValue());
  }
  bool inPlace() const { return transform() == owner->transform() && pos() == owner->pos(); }
  QRectF boundingRect() const override { return rect; }
  QPainterPath shape() const override { return clip; }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget* widget) override {
    owner->paintLifted(painter, widget);
  }

  Layer* owner;
  QRectF rect;
  QPainterPath clip;
};

namespace {
// The view whose own painting `widget` is (its viewport), or null for a
// render into an image.
QGraphicsView* paintingView(QWidget* widget) {
  return widget ? qobject_cast<QGraphicsView*>(widget->parentWidget()) : nullptr;
}
}  // namespace

// The picture of a container's still sublayers in the view's device pixels.
struct Layer::StillPicture {
  QImage image;
  QTransform view;      // the view's transform it was drawn with
  QTransform lastView;  // the one of the last painting
  QPointer<QWidget> widget;
  bool valid = false;
  bool inUse = false;      // this painting draws the still sublayers from it
  bool rendering = false;  // the picture is being drawn
  // The still sublayers are marked as painting nothing, so the scene passes
  // over them at once instead of working out where each one lies.
  bool muted = false;
  QRectF area;  // the picture's rectangle, in the view's coordinates
  std::vector<Layer*> live;
  // More sublayers changed since the last painting than a picture pays
  // for (a zoom end relabels every ruler): until the next painting they
  // are all drawn one by one, and none starts a new picture.
  bool crowded = false;
  // The stand-in and the sublayers drawn as its children (those painted
  // after the picture, in their order), while the picture is in use.
  std::unique_ptr<Lift> lift;
  std::vector<Layer*> lifted;
  bool liftQueued = false;
  bool away = false;       // the container covers nothing: the stand-in draws it
  double topPictured = 0;  // the depth of the last one in the picture
};

Layer::Layer() { applyGeometry(); }

Layer::~Layer() {
  if (still_)
    for (Layer* l : still_->live) l->live_ = false;
  // Sublayers are owned by their shared_ptrs, not by this item: take them
  // out before QGraphicsItem's destructor would delete them.
  for (auto& s : sublayers_) {
    s->superlayer_ = nullptr;
    if (s->scene()) s->scene()->removeItem(s.get());
    s->setParentItem(nullptr);
  }
  sublayers_.clear();
}

void Layer::setBounds(const QRectF& b) {
  prepareGeometryChange();
  bounds_ = b;
  boundsKnown_ = false;
  applyGeometry();
}

void Layer::setPosition(QPointF p) {
  position_ = p;
  setPos(p);
  noteChange();
}

void Layer::setAnchorPoint(QPointF a) {
  anchor_ = a;
  applyGeometry();
}

void Layer::setAffineTransform(const QTransform& t) {
  affine_ = t;
  applyGeometry();
}

void Layer::rotateBy(double radians) {
  QTransform r;
  r.rotateRadians(radians);
  setAffineTransform(r * affine_);
}

void Layer::scaleBy(double factor) { setAffineTransform(QTransform::fromScale(factor, factor) * affine_); }

void Layer::setScaleAndRotation(double scale, double radians) {
  QTransform t;
  t.rotateRadians(radians);
  t.scale(scale, scale);
  setAffineTransform(t);
}

double Layer::transformRotation() const { return std::atan2(affine_.m12(), affine_.m11()); }

double Layer::transformScale() const { return std::hypot(affine_.m11(), affine_.m12()); }

QRectF Layer::frame() const { return mapRectToParent(bounds_); }

void Layer::setFrame(const QRectF& f) {
  setBounds(QRectF(bounds_.topLeft(), f.size()));
  setPosition(QPointF(f.x() + anchor_.x() * f.width(), f.y() + anchor_.y() * f.height()));
}

void Layer::setHidden(bool h) {
  hidden_ = h;
  setVisible(!h);
}

void Layer::setContents(const QImage& image) {
  const bool before = paintsBounds();
  contents_ = image;
  paintedBoundsMayHaveChanged(before);
  contentChanged();
}

void Layer::setBackgroundColor(const QColor& c) {
  const bool before = paintsBounds();
  background_ = c;
  paintedBoundsMayHaveChanged(before);
  contentChanged();
}

void Layer::setBorderWidth(double w) {
  const bool before = paintsBounds();
  borderWidth_ = std::isfinite(w) ? std::max(0.0, w) : 0.0;
  paintedBoundsMayHaveChanged(before);
  contentChanged();
}

void Layer::setBorderColor(const QColor& c) {
  borderColor_ = c;
  contentChanged();
}

void Layer::setCornerRadius(double r) {
  prepareGeometryChange();
  cornerRadius_ = std::isfinite(r) ? std::max(0.0, r) : 0.0;
  contentChanged();
}

void Layer::setMasksToBounds(bool m) {
  prepareGeometryChange();
  masksToBounds_ = m;
  boundsKnown_ = false;
  setFlag(QGraphicsItem::ItemClipsToShape, m);
  setFlag(QGraphicsItem::ItemClipsChildrenToShape, m);
  noteChange();
}

void Layer::applyGeometry() {
  const QPointF a(bounds_.x() + anchor_.x() * bounds_.width(), bounds_.y() + anchor_.y() * bounds_.height());
  setTransform(QTransform::fromTranslate(-a.x(), -a.y()) * affine_);
  setPos(position_);
  noteChange();
}

void Layer::attach(const std::shared_ptr<Layer>& layer) {
  if (!layer || layer.get() == this) return;
  std::shared_ptr<Layer> keep = layer;  // the old superlayer may hold the last reference
  if (layer->superlayer_) layer->removeFromSuperlayer();
  else if (layer->scene()) layer->scene()->removeItem(layer.get());
  layer->superlayer_ = this;
  layer->setParentItem(this);
  if (still_) {
    // Not in the picture yet: it is made again with the new one in it (a
    // page read is thousands of them, none of them changing).
    forgetReach();
    paintOrderKnown_ = false;
    landLive();
    still_->valid = false;
    muteStillSublayers(false);
  } else {
    layer->noteChange();
  }
}

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) { insertSublayer(layer, sublayers_.size()); }

void Layer::insertSublayer(const std::shared_ptr<Layer>& layer, size_t index) {
  if (!layer || layer.get() == this) return;
  std::shared_ptr<Layer> keep = layer;
  attach(keep);
  index = std::min(index, sublayers_.size());
  const bool appended = index == sublayers_.size();
  sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), keep);
  // A new child item already stacks above its siblings, so an append keeps
  // the order; only an insertion in the middle needs the whole list again.
  if (!appended) restack();
}

void Layer::restack() {
  // Keep Qt's stacking order among equal depths the same as our list.
  for (size_t i = sublayers_.size(); i-- > 1;) sublayers_[i - 1]->stackBefore(sublayers_[i].get());
}

void Layer::removeFromSuperlayer() {
  Layer* parent = superlayer_;
  if (!parent) return;
  std::shared_ptr<Layer> keep = weak_from_this().lock();  // outlive the erase below
  auto& list = parent->sublayers_;
  list.erase(std::remove_if(list.begin(), list.end(), [this](const std::shared_ptr<Layer>& s) { return s.get() == this; }),
             list.end());
  superlayer_ = nullptr;
  parent->noteSublayerGone(this);
  if (scene()) scene()->removeItem(this);
  setParentItem(nullptr);
}

void Layer::removeAllSublayers() {
  removeSublayersWhere([](const Layer*) { return true; });
}

void Layer::removeSublayersWhere(const std::function<bool(const Layer*)>& pick) {
  landLive();
  std::vector<std::shared_ptr<Layer>> kept, taken;
  kept.reserve(sublayers_.size());
  for (auto& s : sublayers_) (pick(s.get()) ? taken : kept).push_back(std::move(s));
  sublayers_ = std::move(kept);
  if (taken.empty()) return;
  auto takeOut = [this](Layer* s) {
    s->leaving_ = false;
    noteSublayerGone(s);
    s->superlayer_ = nullptr;
    if (s->scene()) s->scene()->removeItem(s);
    s->setParentItem(nullptr);
  };
  QGraphicsScene* sc = scene();
  if (!sc || taken.size() < 32) {
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) takeOut(it->get());
    return;
  }
  // The scene searches lists for each item it drops, from the front, and
  // moves every later one down: the items still to be polished (a page read
  // but not yet shown holds all of its objects there), those still to be
  // indexed (behind whatever waited there before them), and the parent's
  // children (the sketch layer lies below every object). Taken one by one,
  // clearing a page would cost the square of its objects. So: polish, let
  // a query bring the index up to date, and go through the children in
  // their order, taking out the leaving ones and putting the kept ones (a
  // few) aside, out of this item but in the scene; they come back in their
  // order. One repaint of the views replaces one area per item.
  QMetaObject::invokeMethod(sc, "_q_polishItems", Qt::DirectConnection);
  (void)sc->items(QRectF(0, 0, 1, 1));
  sc->update();
  for (auto& s : taken) s->leaving_ = true;
  std::vector<Layer*> aside;
  const QList<QGraphicsItem*> order = childItems();
  for (QGraphicsItem* item : order) {
    auto* s = dynamic_cast<Layer*>(item);
    if (!s || s->superlayer_ != this) continue;  // not one of ours
    if (s->leaving_) {
      takeOut(s);
    } else {
      s->setParentItem(nullptr);
      aside.push_back(s);
    }
  }
  for (Layer* s : aside) s->setParentItem(this);
  for (auto& s : taken)
    if (s->leaving_) takeOut(s.get());  // not among this item's children
}

void Layer::detachFromScene() {
  if (superlayer_) return;
  if (scene()) scene()->removeItem(this);  // lands the lifted sublayers first
}

QPointF Layer::convertPointFrom(QPointF p, const Layer* from) const {
  return from ? mapFromItem(from, p) : mapFromScene(p);
}

QPointF Layer::convertPointTo(QPointF p, const Layer* to) const { return to ? mapToItem(to, p) : mapToScene(p); }

bool Layer::containsPoint(QPointF p) const {
  // Half-open, so an empty box contains nothing: a zero-size container is
  // never hit itself.
  return p.x() >= bounds_.left() && p.x() < bounds_.right() && p.y() >= bounds_.top() && p.y() < bounds_.bottom();
}

Layer* Layer::hitTest(QPointF pointInSuperlayer) {
  if (hidden_ || !mayContain(pointInSuperlayer)) return nullptr;
  const QPointF p = mapFromParent(pointInSuperlayer);
  if (masksToBounds_ && !containsPoint(p)) return nullptr;
  // Topmost first: the reverse of the painting order (depth, then list order).
  if (!paintOrderKnown_) {
    paintOrder_.clear();
    paintOrder_.reserve(sublayers_.size());
    for (auto& s : sublayers_) paintOrder_.push_back(s.get());
    std::stable_sort(paintOrder_.begin(), paintOrder_.end(),
                     [](Layer* a, Layer* b) { return a->depth() < b->depth(); });
    paintOrderKnown_ = true;
  }
  for (auto it = paintOrder_.rbegin(); it != paintOrder_.rend(); ++it)
    if (Layer* hit = (*it)->hitTest(p)) return hit;
  return containsPoint(p) ? this : nullptr;
}

QRectF Layer::reach() const {
  if (!reachKnown_) {
    QRectF r = bounds_;
    for (const auto& s : sublayers_) r |= s->reach();
    // A little more than the corners give, for the rounding of the exact
    // test's mapping.
    reach_ = mapRectToParent(r).adjusted(-0.5, -0.5, 0.5, 0.5);
    reachKnown_ = true;
  }
  return reach_;
}

void Layer::forgetReach() {
  // Also the painting order of the superlayer: a depth may have changed.
  if (superlayer_) superlayer_->paintOrderKnown_ = false;
  for (Layer* l = this; l; l = l->superlayer_) l->reachKnown_ = false;
}

bool Layer::paintsBounds() const {
  return masksToBounds_ || (background_.isValid() && background_.alpha() > 0) || !contents_.isNull() ||
         borderWidth_ > 0;
}

void Layer::paintedBoundsMayHaveChanged(bool before) {
  // boundingRect() still gives the old rectangle until contentChanged().
  if (paintsBounds() != before) prepareGeometryChange();
}

QRectF Layer::boundingRect() const {
  if (still_ && still_->away) return QRectF(-1e6, -1e6, 0, 0);  // empty, far from any view
  if (!boundsKnown_) {
    // A stroke or a text in bounds as large as the page reaches only what
    // it paints: the scene then finds it only where it is.
    paintedBounds_ = paintsBounds() ? bounds_.united(paintedRect()) : paintedRect();
    boundsKnown_ = true;
  }
  return paintedBounds_;
}

QPainterPath Layer::shape() const {
  QPainterPath path;
  if (masksToBounds_) path.addRoundedRect(bounds_, cornerRadius_, cornerRadius_);
  else path.addRect(boundingRect());
  return path;
}

void Layer::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget* widget) {
  if (still_ && still_->rendering) return;  // its own look is drawn by the view, not into the picture
  Layer* top = nullptr;
  if (Layer* owner = pictureOwner(&top)) {
    const StillPicture& pic = *owner->still_;
    if (pic.rendering) {
      // Into the picture: those below every changing one that reach it.
      if (!top->pictured_ || !pic.area.intersects(painter->worldTransform().mapRect(boundingRect()))) return;
    } else if (pic.inUse && top->pictured_) {
      return;  // in the picture
    }
  }
  paintOwn(painter);
  if (still_) paintStillPicture(painter, widget);
}

void Layer::paintOwn(QPainter* painter) {
  painter->save();
  QPainterPath outline;
  outline.addRoundedRect(bounds_, cornerRadius_, cornerRadius_);
  if (background_.isValid() && background_.alpha() > 0) painter->fillPath(outline, background_);
  if (!contents_.isNull()) {
    if (masksToBounds_) painter->setClipPath(outline, Qt::IntersectClip);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(bounds_, contents_);
  }
  painter->restore();
  painter->save();
  if (masksToBounds_) painter->setClipPath(outline, Qt::IntersectClip);
  paintContent(painter);
  painter->restore();
  if (borderWidth_ > 0) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(borderColor_, borderWidth_);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const double h = borderWidth_ / 2;
    const double r = std::max(0.0, cornerRadius_ - h);
    painter->drawRoundedRect(bounds_.adjusted(h, h, -h, -h), r, r);
    painter->restore();
  }
}

// Changes and the picture --------------------------------------------------------

void Layer::contentChanged() {
  // Whatever changed may have changed what paintedRect() says.
  boundsKnown_ = false;
  update();
  noteChange();
}

QVariant Layer::itemChange(GraphicsItemChange change, const QVariant& value) {
  switch (change) {
    case ItemVisibleHasChanged:
      // The scene's polish reports every new item as shown again.
      if (value.toBool() == shown_) break;
      shown_ = value.toBool();
      noteChange();
      break;
    case ItemZValueHasChanged:
      // A changing one that no longer lies above the picture's: the
      // picture is made again, with it among the others.
      if (live_ && superlayer_ && superlayer_->still_ && superlayer_->still_->valid &&
          depth() <= superlayer_->still_->topPictured) {
        Layer* owner = superlayer_;
        owner->landLive();
        owner->still_->valid = false;
        owner->muteStillSublayers(false);
      }
      noteChange();
      break;
    case ItemOpacityHasChanged:
      noteChange();
      break;
    case ItemSceneChange:
      // The stand-in stays in the scene the container leaves.
      if (still_) {
        landLive();
        if (still_->lift && still_->lift->scene()) still_->lift->scene()->removeItem(still_->lift.get());
      }
      break;
    default:
      break;
  }
  return QGraphicsItem::itemChange(change, value);
}

Layer* Layer::pictureOwner(Layer** top) const {
  const Layer* t = this;
  for (Layer* up = superlayer_; up; up = up->superlayer_) {
    if (up->still_) {
      *top = const_cast<Layer*>(t);
      return up;
    }
    t = up;
  }
  return nullptr;
}

void Layer::noteChange() {
  forgetReach();
  if (still_) {
    // The container itself moved or was scaled: every layer is drawn again.
    dropStillPicture(true);
    return;
  }
  Layer* top = nullptr;
  Layer* owner = pictureOwner(&top);
  if (!owner || top->live_) return;
  StillPicture& pic = *owner->still_;
  if (pic.rendering || pic.crowded) return;
  if (pic.live.size() >= kMaxLive) {
    owner->dropStillPicture(true);
    pic.crowded = true;
    return;
  }
  owner->landLive();
  top->live_ = true;
  pic.live.push_back(top);
  pic.valid = false;
  owner->muteStillSublayers(false);
}

void Layer::noteSublayerGone(Layer* sublayer) {
  forgetReach();
  paintOrderKnown_ = false;
  if (!still_) {
    noteChange();  // a part of a sublayer went
    return;
  }
  const bool pictured = sublayer->pictured_;
  sublayer->pictured_ = false;
  auto& lifted = still_->lifted;
  const auto at = std::find(lifted.begin(), lifted.end(), sublayer);
  const bool wasLifted = at != lifted.end();
  if (wasLifted) {
    lifted.erase(at);  // its item leaves the stand-in with it
    if (lifted.empty()) landLive();
  }
  if (!sublayer->live_) {
    if (pictured) muteSubtree(sublayer, false);
    if (!wasLifted) landLive();
    still_->valid = false;
    muteStillSublayers(false);
    return;
  }
  sublayer->live_ = false;
  auto& live = still_->live;
  live.erase(std::remove(live.begin(), live.end(), sublayer), live.end());
}

void Layer::setCachesStillSublayers(bool on) {
  if (on == bool(still_)) return;
  if (on) {
    still_ = std::make_unique<StillPicture>();
  } else {
    dropStillPicture(true);
    still_.reset();
  }
  update();
}

void Layer::muteSubtree(Layer* layer, bool mute) {
  layer->setFlag(QGraphicsItem::ItemHasNoContents, mute);
  for (auto& s : layer->sublayers_) muteSubtree(s.get(), mute);
}

void Layer::muteStillSublayers(bool mute) {
  if (!still_ || still_->muted == mute) return;
  still_->muted = mute;
  for (auto& s : sublayers_)
    if (s->pictured_) muteSubtree(s.get(), mute);
}

void Layer::choosePictured() {
  // The picture is drawn below every sublayer, so it can only hold those
  // painted before the first changing one: the ones above it are drawn
  // one by one too, which keeps the order of the painting.
  std::vector<Layer*> order;
  order.reserve(sublayers_.size());
  for (auto& s : sublayers_) order.push_back(s.get());
  std::stable_sort(order.begin(), order.end(), [](Layer* a, Layer* b) { return a->depth() < b->depth(); });
  bool below = true;
  still_->topPictured = -std::numeric_limits<double>::infinity();
  for (Layer* l : order) {
    below = below && !l->live_;
    l->pictured_ = below;
    if (below) still_->topPictured = l->depth();
  }
}

void Layer::dropStillPicture(bool forgetLive) {
  if (!still_) return;
  landLive();
  muteStillSublayers(false);
  still_->valid = false;
  still_->inUse = false;
  still_->image = QImage();
  if (forgetLive) {
    for (Layer* l : still_->live) l->live_ = false;
    still_->live.clear();
  }
}

bool Layer::paintStillPicture(QPainter* painter, QWidget* widget) {
  StillPicture& pic = *still_;
  pic.inUse = false;
  pic.crowded = false;
  // Only a view's own painting, of a top layer of its scene.
  QGraphicsView* view = paintingView(widget);
  if (!view || !scene() || parentItem()) {
    muteStillSublayers(false);  // a render into an image draws every layer
    return false;
  }
  const QTransform vt = view->viewportTransform();
  const bool moved = vt != pic.lastView || widget != pic.widget;
  pic.lastView = vt;
  if (pic.live.empty()) {
    muteStillSublayers(false);
    pic.widget = widget;
    return false;
  }
  const qreal dpr = widget->devicePixelRatioF();
  const QSize size(qRound(widget->width() * dpr), qRound(widget->height() * dpr));
  if (moved || (pic.valid && pic.image.size() != size)) {
    // Scrolled or zoomed: the view draws every layer until something
    // changes again.
    dropStillPicture(true);
    pic.widget = widget;
    return false;
  }
  if (!pic.valid) {
    muteStillSublayers(false);
    choosePictured();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHints(painter->renderHints());
    p.setWorldTransform(vt);
    pic.area = QRectF(widget->rect()).adjusted(-2, -2, 2, 2);
    pic.rendering = true;
    SceneDrawing::drawSubtree(scene(), &p, this);
    pic.rendering = false;
    p.end();
    pic.image = std::move(image);
    pic.view = vt;
    pic.widget = widget;
    pic.valid = true;
  }
  painter->save();
  painter->setWorldTransform(QTransform());
  painter->setOpacity(1.0);
  painter->drawImage(QPointF(0, 0), pic.image);
  painter->restore();
  pic.inUse = true;
  muteStillSublayers(true);
  queueLift();
  return true;
}

// The stand-in ------------------------------------------------------------------

void Layer::setAway(bool away) {
  // The index and the views learn of it as of any change of the rectangle.
  prepareGeometryChange();
  still_->away = away;
}

void Layer::queueLift() {
  StillPicture& pic = *still_;
  if (!pic.lifted.empty() || pic.liftQueued) return;
  // Not while the scene draws: the items change parents.
  const std::weak_ptr<Layer> self = weak_from_this();
  if (self.expired()) return;
  pic.liftQueued = true;
  QTimer::singleShot(0, [self] {
    if (auto l = self.lock(); l && l->still_) l->liftLive();
  });
}

void Layer::liftLive() {
  StillPicture& pic = *still_;
  pic.liftQueued = false;
  // A container that clips: what its sublayers draw lies in its bounds.
  if (!pic.lifted.empty() || !pic.valid || !pic.inUse || !scene() || parentItem() || !isVisible() ||
      !masksToBounds_)
    return;
  // Another item under the container (an edit field) is drawn by the scene.
  if (size_t(childItems().size()) != sublayers_.size()) return;
  std::vector<Layer*> order;
  for (auto& s : sublayers_)
    if (!s->pictured_) order.push_back(s.get());
  if (order.empty() || order.size() > kMaxLive) return;
  std::stable_sort(order.begin(), order.end(), [](Layer* a, Layer* b) { return a->depth() < b->depth(); });
  if (!pic.lift) pic.lift = std::make_unique<Lift>(this);
  Lift& lift = *pic.lift;
  lift.place();
  if (lift.scene() != scene()) scene()->addItem(&lift);
  lift.stackBefore(this);  // drawn where the container is
  lift.setVisible(true);
  // Added in painting order, so equal depths keep their order.
  for (Layer* l : order) l->setParentItem(&lift);
  pic.lifted = std::move(order);
  setAway(true);
}

void Layer::landLive() {
  if (!still_ || !still_->lift) return;
  StillPicture& pic = *still_;
  std::vector<Layer*> back = std::move(pic.lifted);
  pic.lifted.clear();
  if (back.empty() && !pic.lift->isVisible()) return;
  for (Layer* l : back) l->setParentItem(this);
  // A returning item stacks above its siblings: back to its place in the
  // list among equal depths, the last first.
  for (size_t i = sublayers_.size(); i-- > 0;) {
    Layer* l = sublayers_[i].get();
    if (i + 1 < sublayers_.size() && std::find(back.begin(), back.end(), l) != back.end())
      l->stackBefore(sublayers_[i + 1].get());
  }
  pic.lift->setVisible(false);
  setAway(false);
}

void Layer::paintLifted(QPainter* painter, QWidget* widget) {
  StillPicture& pic = *still_;
  QGraphicsView* view = paintingView(widget);
  if (!view) {
    // A render into an image draws every layer: back under the container,
    // the lifted ones are drawn with it when the render reaches it through
    // any of them.
    landLive();
    return;
  }
  const qreal dpr = widget->devicePixelRatioF();
  const QSize size(qRound(widget->width() * dpr), qRound(widget->height() * dpr));
  if (pic.lifted.empty() || !pic.valid || widget != pic.widget || view->viewportTransform() != pic.view ||
      pic.image.size() != size || !pic.lift->inPlace()) {
    // Scrolled, zoomed or changed: the container is drawn here once as
    // without a picture (this painting has passed it over), and on its own
    // from the next one on.
    landLive();
    painter->save();
    painter->setWorldTransform(pic.lift->sceneTransform().inverted() * painter->worldTransform());
    SceneDrawing::drawSubtree(scene(), painter, this);
    painter->restore();
    return;
  }
  paintOwn(painter);
  painter->save();
  painter->setWorldTransform(QTransform());
  painter->setOpacity(1.0);
  painter->drawImage(QPointF(0, 0), pic.image);
  painter->restore();
}
