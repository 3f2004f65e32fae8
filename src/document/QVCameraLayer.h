#pragma once
// A camera position: a numbered camera marker that may carry a photo taken
// from there.

#include <memory>
#include <optional>

#include "document/QVAnnotationLayer.h"
#include "document/QVCamTextLayer.h"
#include "document/QVMarkerLayer.h"

class QVCameraLayer : public QVMarkerLayer, public QVAnnotationLayer {
 public:
  // initWithValues
  explicit QVCameraLayer(QVObjectsContext& objects) : QVAnnotationLayer(objects) {}
  // A new marker at a canvas point, compensated for the current zoom.
  static std::shared_ptr<QVCameraLayer> initWithPosition(QVObjectsContext& objects, QPointF position,
                                                         const QString& number);
  // A marker from its record; null when the record is not a dictionary.
  static std::shared_ptr<QVCameraLayer> initWithDictionary(QVObjectsContext& objects, const QVariant& record);
  // initWithDictionary in two steps: the record's values, and the layer
  // made from them. Neither touches the canvas or the selection overlay, so
  // a page's records are made on several threads.
  struct Record {
    QPointF position;  // as stored: PDF page units
    QString number, cameraId, photoFile;
    bool isLocked = false, isPhotoUpdated = false;
    double angle = 0;
  };
  static std::optional<Record> readRecord(const QVariant& record);
  static std::shared_ptr<QVCameraLayer> initWithRecord(QVObjectsContext& objects, const Record& record);
  QVariantMap getDictionary() const override;
  // A copy with a new id and the next camera number, without photo.
  std::shared_ptr<QVCameraLayer> clonedCamera() const;

  // The shared operations of annotation objects.
  Layer* layer() override { return this; }
  const Layer* layer() const override { return this; }
  QVSelectedObjectType selectedObjectType() const override { return SELECTED_OBJECT_CAMERA; }
  QString objectId() const override { return cameraId; }
  std::shared_ptr<Layer> clonedObject() const override { return clonedCamera(); }
  void updateObjectRotation(double angle) override { updateCameraRotation(angle); }
  void updateForZoom() override { updateCameraScaleToPdfScale(); }

  void addCamNumber(const QString& number);
  void showCamNumber();
  void hideCamNumber();
  void highlight() override;
  void unhighlight() override;
  void updateCameraScale(double x) { updateMarkerScale(x); }
  void updateCameraScaleTo(double k) { updateMarkerScaleTo(k); }
  void updateCameraScaleToPdfScale() { updateMarkerScaleTo(currentZoom(objects())); }
  void updateCameraRotation(double angle) { updateMarkerRotation(angle); }
  void updateCameraRotationTo(double angle) { updateMarkerRotationTo(angle); }

  QVCamTextLayer* camTextLayer() const { return static_cast<QVCamTextLayer*>(captionLayer()); }
  // The photo's full path inside the user's photo folder; empty when the
  // camera has no photo or its name would lead outside that folder.
  QString photoPath() const;

  QString cameraId;
  QString number;
  QString photoFile;
  bool isPhotoUpdated = false;

 private:
  // initWithPosition without hiding the selection overlay.
  static std::shared_ptr<QVCameraLayer> made(QVObjectsContext& objects, QPointF position,
                                             const QString& number);
  void showUnhighlighted();
};
