#pragma once
// The selection overlay: the decorations around the selected object (lock
// and delete markers, end handles of rulers and lines, a camera's photo and
// number, the go-to-form marker of a room outline). It has no size of its
// own: its position is the point the object shows it at, and every marker is
// placed relative to it in screen points (the overlay is scaled by 1/k).

#include <QPointF>
#include <QString>
#include <memory>

#include "document/QVCamTextLayer.h"
#include "platform/Layer.h"

class QVObjectsContext;

class QVLockLayer : public Layer {
 public:
  QVLockLayer();
  // Shows "locked.png" or "unlocked.png".
  void setShowsLocked(bool locked);
  bool showsLocked() const { return locked_; }
  static constexpr double kSide = 24.5;

 private:
  bool locked_ = false;
};

class QVDeleteLayer : public Layer {
 public:
  QVDeleteLayer();
  static constexpr double kSide = 24.5;
};

// An end handle: a black disc at half opacity.
class QVCircleLayer : public Layer {
 public:
  explicit QVCircleLayer(bool isPhone);
  static double getCircleSize(bool isPhone);
};

class QVPhotoLayer : public Layer {
 public:
  explicit QVPhotoLayer(bool isPhone);
  static double getPhotoSize(bool isPhone);
};

class QVGotoFormLayer : public Layer {
 public:
  explicit QVGotoFormLayer(bool isPhone);
  static double getFormSize(bool isPhone);
};

class QVSubSymbolsLayer : public Layer {
 public:
  // initWithValues: hidden, no markers yet. The settings, device and zoom
  // come from the objects context, which outlives the overlay.
  explicit QVSubSymbolsLayer(const QVObjectsContext& objects);
  // initWithSubSymbols: with every marker.
  static std::shared_ptr<QVSubSymbolsLayer> initWithSubSymbols(const QVObjectsContext& objects);

  void showAtPosition(QPointF position, bool isLocked, int selectedObjectType);
  void showAtPosition(QPointF position, bool isLocked, int selectedObjectType, int shapeType);
  // The end handles of a ruler or line; the points are in fromLayer's
  // coordinates (the canvas layer, the overlay's own superlayer).
  bool showCircles(bool isLocked, QPointF startPoint, QPointF endPoint, const Layer* fromLayer);
  // End handles, with the lock and delete markers turned along the segment.
  bool showCirclesWithLockDelete(bool isLocked, QPointF startPoint, QPointF endPoint,
                                 const Layer* fromLayer);
  void showGoToFormAtPosition(QPointF position);
  void hideGotoFormImage();

  void showLockUnlockSymbol(bool isLocked);
  void showDeleteSymbol(bool isLocked);
  void hideLockUnlockSymbol();
  void hideDeleteSymbol();
  void showPhoto();
  void hidePhoto();
  void showCamNumber();
  void hideCamNumber();
  void hideCircleSymbols();
  void updateLayerPositionTo(QPointF position, Layer* forLayer);
  void updateDeleteSymbolPosition();
  void updateLockSymbolPosition();
  void movePositionTo(QPointF position) { setPosition(position); }
  void hide();

  // transform := scale 1/k, the rotation kept.
  void updateScaleTo(double k);
  // transform := rotation, the scale kept.
  void updateRotationTo(double angle);
  double getRotation() const { return transformRotation(); }
  double getScale() const { return transformScale(); }

  QVLockLayer* lockLayer() const { return lockLayer_.get(); }
  QVDeleteLayer* deleteLayer() const { return deleteLayer_.get(); }
  QVCamTextLayer* camTextLayer() const { return camTextLayer_.get(); }
  QVPhotoLayer* photoLayer() const { return photoLayer_.get(); }
  QVGotoFormLayer* gotoFormLayer() const { return gotoFormLayer_.get(); }
  QVCircleLayer* circleLayer1() const { return circleLayer1_.get(); }
  QVCircleLayer* circleLayer2() const { return circleLayer2_.get(); }

  QString photoFile() const { return photoFile_; }
  void setPhotoFile(const QString& f) { photoFile_ = f; }
  QString camNumber() const { return camNumber_; }
  void setCamNumber(const QString& n) { camNumber_ = n; }
  int selectedObjectType() const { return selectedObjectType_; }
  void setSelectedObjectType(int t) { selectedObjectType_ = t; }
  int shapeType() const { return shapeType_; }
  void setShapeType(int t) { shapeType_ = t; }

  // Markers sit this far left and right of the overlay's point.
  static constexpr double kMarkerOffset = 70.0 / 3.0;

 private:
  void addLockUnlockSymbol();
  void addDeleteSymbol();
  void addCamNumber(const QString& number);
  void addPhotoImage();
  void addGotoFormImage();
  void addCircleSymbols();

  const QVObjectsContext* objects_;
  std::shared_ptr<QVLockLayer> lockLayer_;
  std::shared_ptr<QVDeleteLayer> deleteLayer_;
  std::shared_ptr<QVCamTextLayer> camTextLayer_;
  std::shared_ptr<QVPhotoLayer> photoLayer_;
  std::shared_ptr<QVGotoFormLayer> gotoFormLayer_;
  std::shared_ptr<QVCircleLayer> circleLayer1_, circleLayer2_;
  QString photoFile_;
  QString camNumber_;
  int selectedObjectType_ = 0;
  int shapeType_ = 0;
};
