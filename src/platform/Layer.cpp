#include "platform/Layer.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

Layer::Layer() { applyGeometry(); }

Layer::~Layer() {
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
  applyGeometry();
}

void Layer::setPosition(QPointF p) {
  position_ = p;
  setPos(p);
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
  contents_ = image;
  update();
}

void Layer::setBackgroundColor(const QColor& c) {
  background_ = c;
  update();
}

void Layer::setBorderWidth(double w) {
  borderWidth_ = std::isfinite(w) ? std::max(0.0, w) : 0.0;
  update();
}

void Layer::setBorderColor(const QColor& c) {
  borderColor_ = c;
  update();
}

void Layer::setCornerRadius(double r) {
  prepareGeometryChange();
  cornerRadius_ = std::isfinite(r) ? std::max(0.0, r) : 0.0;
  update();
}

void Layer::setMasksToBounds(bool m) {
  prepareGeometryChange();
  masksToBounds_ = m;
  setFlag(QGraphicsItem::ItemClipsToShape, m);
  setFlag(QGraphicsItem::ItemClipsChildrenToShape, m);
}

void Layer::applyGeometry() {
  const QPointF a(bounds_.x() + anchor_.x() * bounds_.width(), bounds_.y() + anchor_.y() * bounds_.height());
  setTransform(QTransform::fromTranslate(-a.x(), -a.y()) * affine_);
  setPos(position_);
}

void Layer::attach(const std::shared_ptr<Layer>& layer) {
  if (!layer || layer.get() == this) return;
  std::shared_ptr<Layer> keep = layer;  // the old superlayer may hold the last reference
  if (layer->superlayer_) layer->removeFromSuperlayer();
  else if (layer->scene()) layer->scene()->removeItem(layer.get());
  layer->superlayer_ = this;
  layer->setParentItem(this);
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
  if (scene()) scene()->removeItem(this);
  setParentItem(nullptr);
}

void Layer::removeAllSublayers() {
  removeSublayersWhere([](const Layer*) { return true; });
}

void Layer::removeSublayersWhere(const std::function<bool(const Layer*)>& pick) {
  std::vector<std::shared_ptr<Layer>> kept, taken;
  kept.reserve(sublayers_.size());
  for (auto& s : sublayers_) (pick(s.get()) ? taken : kept).push_back(std::move(s));
  sublayers_ = std::move(kept);
  // Last first: the scene drops the last of a parent's children without
  // searching its list.
  for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
    Layer* s = it->get();
    s->superlayer_ = nullptr;
    if (s->scene()) s->scene()->removeItem(s);
    s->setParentItem(nullptr);
  }
}

void Layer::detachFromScene() {
  if (superlayer_) return;
  if (scene()) scene()->removeItem(this);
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
  if (hidden_) return nullptr;
  const QPointF p = mapFromParent(pointInSuperlayer);
  if (masksToBounds_ && !containsPoint(p)) return nullptr;
  // Topmost first: the reverse of the painting order (depth, then list order).
  // Most layers keep their sublayers at one depth, already in painting order.
  bool inOrder = true;
  for (size_t i = 1; i < sublayers_.size() && inOrder; ++i)
    inOrder = !(sublayers_[i]->depth() < sublayers_[i - 1]->depth());
  if (inOrder) {
    for (auto it = sublayers_.rbegin(); it != sublayers_.rend(); ++it)
      if (Layer* hit = (*it)->hitTest(p)) return hit;
    return containsPoint(p) ? this : nullptr;
  }
  std::vector<Layer*> order;
  order.reserve(sublayers_.size());
  for (auto& s : sublayers_) order.push_back(s.get());
  std::stable_sort(order.begin(), order.end(), [](Layer* a, Layer* b) { return a->depth() < b->depth(); });
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (Layer* hit = (*it)->hitTest(p)) return hit;
  return containsPoint(p) ? this : nullptr;
}

QRectF Layer::boundingRect() const { return bounds_.united(paintedRect()); }

QPainterPath Layer::shape() const {
  QPainterPath path;
  if (masksToBounds_) path.addRoundedRect(bounds_, cornerRadius_, cornerRadius_);
  else path.addRect(boundingRect());
  return path;
}

void Layer::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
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
