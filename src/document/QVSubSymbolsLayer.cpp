/*
 * Overlay that puts small markers around the selected object: lock, delete, camera photo and
 * number, a form image and two round handles. They are sublayers of one container, built once and
 * then shown, hidden and moved, so their positions are relative to the container's. Each show
 * method places the container and reveals the markers that fit the selection, subject to the
 * settings in the objects context. photoFile_ and camNumber_ must be filled before a camera is
 * shown, since showing it uses them up.
 */
#include "document/QVSubSymbolsLayer.h"

#include <QImage>
#include <cmath>

#include "document/QVMarkerImages.h"
#include "document/QVObjectsContext.h"
#include "platform/Files.h"
#include "platform/NumberText.h"

namespace {

// Kinds of the selected object, and the one shape kind placed apart.
constexpr int kShape = 1, kText = 2, kCamera = 3, kSymbol = 6;
// The same value as SHAPE_TYPE_AREA in QVShapeLayer.h; the two must stay equal for areas to get
// their own marker places.
constexpr int kShapeArea = 5;

// The point at the given distance along an angle in radians; a negative distance goes the opposite
// way.
QPointF moved(QPointF p, double angle, double distance) {
  return QPointF(p.x() + distance * std::cos(angle), p.y() + distance * std::sin(angle));
}

void square(Layer& l, double side) {
  l.setBounds(QRectF(0, 0, side, side));
  Layer::getAllActionsToDisable();
}

}  // namespace

QVLockLayer::QVLockLayer() {
  square(*this, kSide);
  setShowsLocked(false);
}

// Changes the flag and the picture only. Whether the marker is visible is decided by
// showLockUnlockSymbol.
void QVLockLayer::setShowsLocked(bool locked) {
  locked_ = locked;
  setContents(markerimages::image(locked ? QStringLiteral("locked.png") : QStringLiteral("unlocked.png")));
}

QVDeleteLayer::QVDeleteLayer() {
  square(*this, kSide);
  setContents(markerimages::image(QStringLiteral("delete1.png")));
}

double QVCircleLayer::getCircleSize(bool isPhone) { return isPhone ? 30 : 50; }

QVCircleLayer::QVCircleLayer(bool isPhone) {
  const double side = getCircleSize(isPhone);
  square(*this, side);
  // Half the side as radius turns the square into a disc.
  setCornerRadius(side / 2);
  setBackgroundColor(Qt::black);
  setOpacity(0.5);
}

double QVPhotoLayer::getPhotoSize(bool isPhone) { return isPhone ? 105 : 210; }

QVPhotoLayer::QVPhotoLayer(bool isPhone) {
  const double side = getPhotoSize(isPhone);
  square(*this, side);
  setCornerRadius(isPhone ? 17.5 : 35);
  setMasksToBounds(true);
  setOpacity(0.8);
  // Half the side plus 17.5 keeps the same clearance for both sizes: y is 70 on a phone and 122.5
  // on a tablet.
  setPosition(QPointF(0, side / 2 + 17.5));
}

double QVGotoFormLayer::getFormSize(bool isPhone) { return isPhone ? 20 : 40; }

QVGotoFormLayer::QVGotoFormLayer(bool isPhone) {
  square(*this, getFormSize(isPhone));
  setContents(markerimages::image(QStringLiteral("gotoForm.png")));
  setMasksToBounds(true);
  setOpacity(0.8);
  setPosition(QPointF(5, -25));
}

QVSubSymbolsLayer::QVSubSymbolsLayer(const QVObjectsContext& objects) : objects_(&objects) {
  setBounds(QRectF());
  setPosition(QPointF(0, 0));
  // The container has empty bounds, so clipping to them would cut off every marker.
  setMasksToBounds(false);
  setDepth(1.0);
  setHidden(true);
  Layer::getAllActionsToDisable();
}

// The constructor makes only the hidden container; the markers come from the calls here. A layer
// made without them has no markers to show, which the null checks in the other methods allow for.
std::shared_ptr<QVSubSymbolsLayer> QVSubSymbolsLayer::initWithSubSymbols(const QVObjectsContext& objects) {
  auto o = std::make_shared<QVSubSymbolsLayer>(objects);
  o->addLockUnlockSymbol();
  o->addDeleteSymbol();
  o->addCamNumber(o->camNumber_);
  o->addPhotoImage();
  o->addGotoFormImage();
  o->addCircleSymbols();
  return o;
}

void QVSubSymbolsLayer::addLockUnlockSymbol() {
  lockLayer_ = std::make_shared<QVLockLayer>();
  addSublayer(lockLayer_);
}

void QVSubSymbolsLayer::addDeleteSymbol() {
  deleteLayer_ = std::make_shared<QVDeleteLayer>();
  addSublayer(deleteLayer_);
}

void QVSubSymbolsLayer::addCamNumber(const QString& number) {
  camTextLayer_ = QVCamTextLayer::initWithNumber(number);
  camTextLayer_->setPosition(QPointF(kMarkerOffset, 0));
  camTextLayer_->setHidden(true);
  addSublayer(camTextLayer_);
}

void QVSubSymbolsLayer::addPhotoImage() {
  photoLayer_ = std::make_shared<QVPhotoLayer>(objects_->isIPhone());
  photoLayer_->setHidden(true);
  addSublayer(photoLayer_);
}

void QVSubSymbolsLayer::addGotoFormImage() {
  gotoFormLayer_ = std::make_shared<QVGotoFormLayer>(objects_->isIPhone());
  gotoFormLayer_->setHidden(true);
  addSublayer(gotoFormLayer_);
}

void QVSubSymbolsLayer::addCircleSymbols() {
  circleLayer1_ = std::make_shared<QVCircleLayer>(objects_->isIPhone());
  circleLayer2_ = std::make_shared<QVCircleLayer>(objects_->isIPhone());
  circleLayer1_->setHidden(true);
  circleLayer2_->setHidden(true);
  addSublayer(circleLayer1_);
  addSublayer(circleLayer2_);
}

// Hides every marker first, so nothing from the previous selection stays, then shows those for the
// new kind. The position is in the parent layer's coordinates.
void QVSubSymbolsLayer::showAtPosition(QPointF position, bool isLocked, int kind) {
  selectedObjectType_ = kind;
  hideDeleteSymbol();
  hideLockUnlockSymbol();
  hidePhoto();
  hideCamNumber();
  hideCircleSymbols();
  hideGotoFormImage();
  setPosition(position);
  setHidden(false);
  showLockUnlockSymbol(isLocked);
  showDeleteSymbol(isLocked);
  if (kind == kCamera) {
    showPhoto();
    showCamNumber();
  }
  // Besides placing the markers, these two calls undo the turn showCirclesWithLockDelete may have
  // given them.
  updateDeleteSymbolPosition();
  updateLockSymbolPosition();
}

void QVSubSymbolsLayer::showAtPosition(QPointF position, bool isLocked, int kind, int shapeType) {
  // Stored before the call below, which already places the markers by it.
  shapeType_ = shapeType;
  showAtPosition(position, isLocked, kind);
}

// Also drives the delete marker, which a locked object must not offer. With the lock symbol
// switched off in the settings it returns before touching that marker, so callers follow up with
// showDeleteSymbol.
void QVSubSymbolsLayer::showLockUnlockSymbol(bool isLocked) {
  if (!lockLayer_) return;
  if (!objects_->isShowLockSymbol()) {
    lockLayer_->setHidden(true);
    return;
  }
  if (isLocked) {
    lockLayer_->setShowsLocked(true);
    hideDeleteSymbol();
  } else {
    lockLayer_->setShowsLocked(false);
    showDeleteSymbol(false);
  }
  lockLayer_->setHidden(false);
}

void QVSubSymbolsLayer::showDeleteSymbol(bool isLocked) {
  if (!deleteLayer_) return;
  deleteLayer_->setHidden(!objects_->isShowDeleteSymbol() || isLocked);
}

void QVSubSymbolsLayer::hideLockUnlockSymbol() {
  if (lockLayer_) lockLayer_->setHidden(true);
}
void QVSubSymbolsLayer::hideDeleteSymbol() {
  if (deleteLayer_) deleteLayer_->setHidden(true);
}
void QVSubSymbolsLayer::hidePhoto() {
  if (photoLayer_) photoLayer_->setHidden(true);
}
void QVSubSymbolsLayer::hideCamNumber() {
  if (camTextLayer_) camTextLayer_->setHidden(true);
}
void QVSubSymbolsLayer::hideCircleSymbols() {
  if (circleLayer1_) circleLayer1_->setHidden(true);
  if (circleLayer2_) circleLayer2_->setHidden(true);
}
void QVSubSymbolsLayer::hideGotoFormImage() {
  if (gotoFormLayer_) gotoFormLayer_->setHidden(true);
}

void QVSubSymbolsLayer::showPhoto() {
  const QString name = photoFile_;
  // The name is used up even when nothing gets shown, so an old photo can't appear for the next
  // camera.
  photoFile_.clear();
  if (!photoLayer_ || !objects_->isShowCameraPhoto() || name.isEmpty()) return;
  // The name comes from a record: it must stay inside the photo folder.
  const QString path = objects_->photoPathFile(name);
  if (path.isEmpty()) return;
  // Stays a null image when the file is missing, and setting it still replaces the picture of the
  // camera shown before.
  QImage photo;
  if (files::exists(path)) photo.load(path);
  photoLayer_->setContents(photo);
  photoLayer_->setHidden(false);
}

void QVSubSymbolsLayer::showCamNumber() {
  const QString number = camNumber_;
  // Used up like the photo name, so it must be set again before each camera is shown.
  camNumber_.clear();
  if (!camTextLayer_ || number.isEmpty()) return;
  camTextLayer_->setText(number);
  camTextLayer_->setHidden(false);
  camTextLayer_->updateBounds();
}

void QVSubSymbolsLayer::updateLayerPositionTo(QPointF position, Layer* forLayer) {
  if (!forLayer) return;
  forLayer->setHidden(false);
  forLayer->setPosition(position);
}

namespace {
// Where the delete marker goes for a kind (the lock marker mirrors it), or
// nothing when nothing is shown.
std::optional<QPointF> deletePlace(int kind, int shapeType) {
  // Example: for an area the delete marker goes to (-d, -20) and the lock marker to (d, -20).
  // Cameras and symbols use fixed places at 28 either side instead of d.
  const double d = QVSubSymbolsLayer::kMarkerOffset;
  switch (kind) {
    case kShape:
      return shapeType == kShapeArea ? QPointF(-d, -20) : QPointF(-d, 0);
    case kText:
      return QPointF(-d, -14);
    case kCamera:
    case kSymbol:
      return QPointF(-28, -24.5);
    default:
      return std::nullopt;
  }
}
}  // namespace

void QVSubSymbolsLayer::updateDeleteSymbolPosition() {
  if (!deleteLayer_) return;
  deleteLayer_->setAffineTransform(QTransform());
  // A kind without a place leaves the marker where it was.
  if (auto p = deletePlace(selectedObjectType_, shapeType_)) deleteLayer_->setPosition(*p);
}

void QVSubSymbolsLayer::updateLockSymbolPosition() {
  if (!lockLayer_) return;
  lockLayer_->setAffineTransform(QTransform());
  if (auto p = deletePlace(selectedObjectType_, shapeType_)) lockLayer_->setPosition(QPointF(-p->x(), p->y()));
}

// Puts a handle beyond each end of a segment and this layer at the middle. s and e are in the
// coordinates of from, or of the parent when from is null. A locked object changes nothing and
// still gives true.
bool QVSubSymbolsLayer::showCircles(bool isLocked, QPointF s, QPointF e, const Layer* from) {
  if (isLocked) return true;
  const double a = std::atan2(e.y() - s.y(), e.x() - s.x());
  // Must match QVShapePath::endGap, so that the handle of a ruler or line drawn by touch comes
  // back under the finger. On a phone at zoom 2 it is 15: ends at (0, 0) and (100, 0) give handles
  // at (-15, 0) and (115, 0).
  const double l = (objects_->isIPhone() ? 30.0 : 50.0) / objects_->zoomFactor();
  const QPointF h1 = moved(s, a, -l), h2 = moved(e, a, l);
  setHidden(false);
  const QPointF mid((h1.x() + h2.x()) / 2, (h1.y() + h2.y()) / 2);
  Layer* parent = superlayer();
  // Has to come before the handles are placed, because converting their points into this layer's
  // coordinates depends on its position.
  setPosition(parent && from && parent != from ? parent->convertPointFrom(mid, from) : mid);
  if (circleLayer1_ && circleLayer2_) {
    updateLayerPositionTo(from ? convertPointFrom(h1, from) : mapFromParent(h1), circleLayer1_.get());
    updateLayerPositionTo(from ? convertPointFrom(h2, from) : mapFromParent(h2), circleLayer2_.get());
  }
  hideDeleteSymbol();
  hideLockUnlockSymbol();
  hidePhoto();
  hideCamNumber();
  return true;
}

bool QVSubSymbolsLayer::showCirclesWithLockDelete(bool isLocked, QPointF s, QPointF e,
                                                  const Layer* from) {
  // Goes first: for an unlocked segment it moves this layer to the middle, the origin the markers
  // are placed around. It also hides both markers, so they are shown again below.
  showCircles(isLocked, s, e, from);
  const QPointF s1 = from ? convertPointFrom(s, from) : mapFromParent(s);
  const QPointF e1 = from ? convertPointFrom(e, from) : mapFromParent(e);
  // Read back at two decimals, as the markers are placed by it.
  double a = num::parseDouble(num::fixed(std::atan2(e1.y() - s1.y(), e1.x() - s1.x()), 2)).value_or(0);
  // Folds the angle into the right half-turn, so 3.00 becomes about -0.14. The rounding matters
  // for a segment pointing straight left: its angle reads 3.14, just under M_PI, and is folded to
  // nearly 0.
  if (a > -M_PI && a < -M_PI / 2) a += M_PI;
  else if (a > M_PI / 2 && a < M_PI) a -= M_PI;
  // Along the segment either side of its middle, a little below it, so the
  // markers never stand upside down.
  const QPointF lockAt = moved(moved(QPointF(0, 0), a, kMarkerOffset), a + M_PI / 2, 17);
  // For a level segment the lock marker lands at (kMarkerOffset, 17) and the delete marker at
  // (-kMarkerOffset, 17).
  const QPointF deleteAt = moved(moved(QPointF(0, 0), a, -kMarkerOffset), a + M_PI / 2, 17);
  QTransform turn;
  turn.rotateRadians(a);
  if (lockLayer_) {
    updateLayerPositionTo(lockAt, lockLayer_.get());
    lockLayer_->setAffineTransform(turn);
  }
  if (deleteLayer_) {
    updateLayerPositionTo(deleteAt, deleteLayer_.get());
    deleteLayer_->setAffineTransform(turn);
  }
  // updateLayerPositionTo has just made both markers visible; these calls come last so that the
  // settings and the lock state decide.
  showLockUnlockSymbol(isLocked);
  showDeleteSymbol(isLocked);
  return true;
}

void QVSubSymbolsLayer::showGoToFormAtPosition(QPointF position) {
  hideDeleteSymbol();
  hideLockUnlockSymbol();
  hidePhoto();
  hideCamNumber();
  hideCircleSymbols();
  setPosition(position);
  setHidden(false);
  if (gotoFormLayer_) gotoFormLayer_->setHidden(false);
}

// The photo, number, form and handles keep their own hidden flags, which showAtPosition resets.
void QVSubSymbolsLayer::hide() {
  hideLockUnlockSymbol();
  hideDeleteSymbol();
  setHidden(true);
}

// Scales by the inverse of k to cancel the magnification: 2 gives 0.5. Zero, negative and
// non-finite values are ignored and the last scale stays. The rotation is passed back in
// unchanged, as both are set together.
void QVSubSymbolsLayer::updateScaleTo(double k) {
  if (!std::isfinite(k) || k <= 0) return;
  setScaleAndRotation(1 / k, transformRotation());
}

void QVSubSymbolsLayer::updateRotationTo(double angle) { setScaleAndRotation(transformScale(), angle); }
