#pragma once
// A layer: one item of the page scene with the geometry model the annotation
// objects are written against. A layer has bounds with an origin, sits with
// its anchor point at a position in its superlayer, and carries an affine
// transform applied about that anchor. It owns its sublayers through its own
// ordered list (insertion order is drawing order and the order in which a tap
// lists candidates); QGraphicsItem's childItems() sorts by z and is not used.
//
// Ownership: layers live in std::shared_ptr. A layer is the parent item of its
// sublayers only for painting; its destructor detaches them first, so the
// QGraphicsItem destructor never deletes a layer some shared_ptr still holds.
// Whoever owns a scene takes its top layers out before the scene goes
// (Layer::detachFromScene).

#include <QColor>
#include <QGraphicsItem>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <functional>
#include <memory>
#include <vector>

class Layer : public QGraphicsItem, public std::enable_shared_from_this<Layer> {
 public:
  Layer();
  ~Layer() override;
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  // Geometry ------------------------------------------------------------
  QRectF bounds() const { return bounds_; }
  void setBounds(const QRectF& b);
  // The anchor point's place in the superlayer.
  QPointF position() const { return position_; }
  void setPosition(QPointF p);
  // The anchor in unit coordinates of the bounds: (0.5, 0.5) is the centre.
  QPointF anchorPoint() const { return anchor_; }
  void setAnchorPoint(QPointF a);
  // The transform about the anchor point (rotation, scale).
  QTransform affineTransform() const { return affine_; }
  void setAffineTransform(const QTransform& t);
  // Relative changes: the rotation or scale is applied before the present
  // transform, as turning and pinching do.
  void rotateBy(double radians);
  void scaleBy(double factor);
  // Replaces the transform by a uniform scale and a rotation; the markers
  // that keep their size on screen set one and keep the other.
  void setScaleAndRotation(double scale, double radians);
  // Read back from the transform ("transform.rotation.z", "transform.scale").
  double transformRotation() const;
  double transformScale() const;
  // The axis-aligned box of the transformed bounds in the superlayer.
  QRectF frame() const;
  // Places an untransformed layer: bounds get the frame's size (origin kept)
  // and the position follows from the anchor point.
  void setFrame(const QRectF& f);

  // Depth: the z value among siblings (higher draws above).
  double depth() const { return zValue(); }
  void setDepth(double z) { setZValue(z); }
  // Hidden skips drawing and hit tests of the whole subtree.
  bool isHidden() const { return hidden_; }
  void setHidden(bool h);

  QString name() const { return name_; }
  void setName(const QString& n) { name_ = n; }

  // Looks --------------------------------------------------------------
  // Image contents, drawn scaled into the bounds.
  const QImage& contents() const { return contents_; }
  void setContents(const QImage& image);
  QColor backgroundColor() const { return background_; }
  void setBackgroundColor(const QColor& c);
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double w);
  QColor borderColor() const { return borderColor_; }
  void setBorderColor(const QColor& c);
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double r);
  // Clips contents and sublayers to the (rounded) bounds.
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool m);
  // Rendering resolution hint; painting is vector, so only kept.
  double contentsScale() const { return contentsScale_; }
  void setContentsScale(double s) { contentsScale_ = s; }

  // Sublayers ----------------------------------------------------------
  const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
  Layer* superlayer() const { return superlayer_; }
  void addSublayer(const std::shared_ptr<Layer>& layer);
  void insertSublayer(const std::shared_ptr<Layer>& layer, size_t index);
  void removeFromSuperlayer();
  void removeAllSublayers();
  // Takes out every sublayer `pick` chooses, in one pass over the list;
  // removing many one by one costs the list's length each time. The others
  // keep their order.
  void removeSublayersWhere(const std::function<bool(const Layer*)>& pick);
  // Takes a top layer out of its scene without deleting it.
  void detachFromScene();

  // Still sublayers from one picture: a container of many sublayers (a
  // page's canvas) draws those that have not changed since it last drew
  // them from one picture of the view's pixels, and only the few that
  // change (a dragged object, the selection's markers) one by one. A
  // sublayer counts as changing from its first change until the view moves
  // or zooms; any change of a still one makes the picture again. Only a
  // view's own painting uses the picture (a render into an image draws
  // every layer). While a picture is in use, the changing ones are drawn
  // above a stand-in of the container, so a frame of a drag costs the same
  // however many still ones there are.
  void setCachesStillSublayers(bool on);
  bool cachesStillSublayers() const { return bool(still_); }
  // Whether this sublayer of such a container is drawn on its own.
  bool isDrawnLive() const { return live_; }

  // Points --------------------------------------------------------------
  // Converts between this layer's coordinates and another's; a null layer
  // stands for the scene.
  QPointF convertPointFrom(QPointF p, const Layer* from) const;
  QPointF convertPointTo(QPointF p, const Layer* to) const;
  // Whether a point in this layer's coordinates lies in its bounds.
  virtual bool containsPoint(QPointF p) const;
  // The deepest visible layer under a point given in the superlayer's
  // coordinates, topmost sublayer first; null when none. A layer that does
  // not mask to its bounds passes the test on to its sublayers even where its
  // own bounds do not reach (a zero-size container finds its children).
  Layer* hitTest(QPointF pointInSuperlayer);
  // False when neither this layer nor any of its sublayers can contain the
  // point (in the superlayer's coordinates): a quick test before the exact
  // one, kept from one call to the next until the subtree changes.
  bool mayContain(QPointF pointInSuperlayer) const { return reach().contains(pointInSuperlayer); }

  // No implicit animations exist here; kept so callers can say they want
  // none.
  static void getAllActionsToDisable() {}

  // QGraphicsItem
  QRectF boundingRect() const override;
  QPainterPath shape() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  // What a subclass paints beyond the bounds (strokes, text).
  virtual QRectF paintedRect() const { return bounds_; }
  // Draws the layer's own content in its coordinates, above background and
  // contents and below the border.
  virtual void paintContent(QPainter*) {}
  // Call before anything that paintedRect() depends on changes.
  void geometryWillChange() {
    boundsKnown_ = false;
    prepareGeometryChange();
  }
  // Call after a change of what the layer paints (it repaints the layer and
  // tells a container that draws it from a picture).
  void contentChanged();
  QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

 private:
  void applyGeometry();
  // Whether the layer paints over its bounds (or clips to them), so they
  // belong to what it covers.
  bool paintsBounds() const;
  void paintedBoundsMayHaveChanged(bool before);
  void attach(const std::shared_ptr<Layer>& layer);
  void restack();
  struct StillPicture;
  // What a change of this layer means for a container drawing it from a
  // picture.
  void noteChange();
  void noteSublayerGone(Layer* sublayer);
  // The nearest container with a picture above this layer, and its sublayer
  // that holds this one (or this one itself).
  Layer* pictureOwner(Layer** top) const;
  bool paintStillPicture(QPainter* painter, QWidget* widget);
  void paintOwn(QPainter* painter);
  static void muteSubtree(Layer* layer, bool mute);
  void muteStillSublayers(bool mute);
  void choosePictured();
  void dropStillPicture(bool forgetLive);
  struct Lift;
  void queueLift();
  void liftLive();
  void landLive();
  void paintLifted(QPainter* painter, QWidget* widget);
  void setAway(bool away);

  QRectF bounds_;
  QPointF position_;
  QPointF anchor_{0.5, 0.5};
  QTransform affine_;
  bool hidden_ = false;
  QString name_;
  QImage contents_;
  QColor background_;
  double borderWidth_ = 0;
  QColor borderColor_ = Qt::black;
  double cornerRadius_ = 0;
  bool masksToBounds_ = false;
  double contentsScale_ = 1.0;
  std::vector<std::shared_ptr<Layer>> sublayers_;
  Layer* superlayer_ = nullptr;
  std::unique_ptr<StillPicture> still_;
  bool live_ = false;
  bool pictured_ = false;  // in the container's picture
  bool shown_ = true;      // the visibility last reported
  bool leaving_ = false;   // being taken out by removeSublayersWhere
  // What mayContain() tests, and the sublayers in painting order.
  QRectF reach() const;
  void forgetReach();
  mutable QRectF reach_;
  mutable bool reachKnown_ = false;
  std::vector<Layer*> paintOrder_;
  bool paintOrderKnown_ = false;
  // boundingRect() as last worked out: the scene asks for it on every
  // painting, and a text measures itself for it.
  mutable QRectF paintedBounds_;
  mutable bool boundsKnown_ = false;
};
