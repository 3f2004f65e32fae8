#pragma once
// What every annotation object (shape, text, camera, symbol) offers the
// canvas, the selection and the page store. An object is a Layer of some kind
// that also derives from this interface; layer() gives that layer.

#include "document/QVSelectedObjectType.h"
#include "document/QVStoredRecord.h"
#include "platform/Layer.h"

#include <QPointF>
#include <QString>
#include <QVariantMap>
#include <memory>

class QVObjectsContext;

class QVAnnotationLayer {
 public:
  // The context the object reads its drawing values and settings from; it
  // outlives the object (the drawing screen or test that made both).
  explicit QVAnnotationLayer(QVObjectsContext& objects) : objects_(&objects) {}
  virtual ~QVAnnotationLayer() = default;

  QVObjectsContext& objects() const { return *objects_; }

  virtual Layer* layer() = 0;
  virtual const Layer* layer() const = 0;
  virtual QVSelectedObjectType selectedObjectType() const = 0;
  // The object's id ("ShapeId", "TextId", ...).
  virtual QString objectId() const = 0;

  // A copy with a new id, not yet on any canvas.
  virtual std::shared_ptr<Layer> clonedObject() const = 0;
  // The record the page store writes.
  virtual QVariantMap getDictionary() const = 0;

  virtual void highlight() = 0;
  virtual void unhighlight() = 0;
  // position += delta.
  virtual void movePosition(QPointF delta);
  // Turns by an angle on top of the present rotation (rulers and lines
  // ignore it).
  virtual void updateObjectRotation(double angle) = 0;
  // Pinches by a factor; kinds that are not pinched ignore it.
  virtual void updateObjectScale(double) {}
  // Refreshes what keeps its screen size at the end of a zoom.
  virtual void updateForZoom() {}

  bool isLocked() const { return isLocked_; }
  virtual void setIsLocked(bool locked) { isLocked_ = locked; }

  // Position in PDF page units (times pdfScaleToScale1), and back.
  QPointF getPositionToScale1() const;
  static QPointF getPositionToPdfScale(const QVObjectsContext& objects, QPointF pdfPoint);
  // "transform.rotation.z" and "transform.scale" of the layer.
  double getRotation() const;
  double getScale() const;

  // Whether a layer is one of the annotation objects: any kind derived from
  // this interface, and the text and camera objects.
  static bool isPelkoLayer(const Layer* layer);
  static QVAnnotationLayer* from(Layer* layer);

 protected:
  // getDictionary's last record and what it was built from.
  StoredRecord storedRecord_;

 private:
  QVObjectsContext* objects_;
  bool isLocked_ = false;
};
