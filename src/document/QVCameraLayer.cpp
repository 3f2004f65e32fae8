/*
 * Builds camera markers for a new position, a stored record or a copy, all through made(), and
 * turns them back into a record for the page store. A record passes through readRecord, which
 * needs no context, and then initWithRecord, which converts the position with the context's scale;
 * getDictionary goes the opposite way. Highlighting swaps the marker's image and moves the display
 * of its number to the selection overlay.
 */
#include "document/QVCameraLayer.h"

#include <array>
#include <cmath>

#include "document/QVMarkerImages.h"
#include "document/QVObjectsContext.h"
#include "document/QVRecordValues.h"
#include "document/QVSubSymbolsLayer.h"
#include "platform/Files.h"
#include "platform/NumberText.h"
#include "platform/Plist.h"

namespace {

}  // namespace

// The overlay is hidden here and not in made(), which initWithRecord also uses from loading
// threads. clonedCamera comes through here, so copying a camera hides the overlay as well.
std::shared_ptr<QVCameraLayer> QVCameraLayer::initWithPosition(QVObjectsContext& objects, QPointF position,
                                                               const QString& number) {
  auto c = made(objects, position, number);
  if (auto* overlay = objects.subSymbolsLayer()) overlay->hide();
  return c;
}

std::shared_ptr<QVCameraLayer> QVCameraLayer::made(QVObjectsContext& objects, QPointF position,
                                                   const QString& number) {
  auto c = std::make_shared<QVCameraLayer>(objects);
  c->number = number;
  c->setPosition(position);
  c->addCamNumber(number);
  c->showUnhighlighted();
  // At a zoom factor of 2 this sets the transform's scale to 0.5, so the 35-unit marker covers
  // 17.5 canvas units.
  c->updateCameraScaleToPdfScale();
  return c;
}

// The caption must be a QVCamTextLayer, because camTextLayer() casts to that type without a check;
// the base class's addCaption makes a plain QVMarkerTextLayer.
void QVCameraLayer::addCamNumber(const QString& n) {
  caption_ = QVCamTextLayer::initWithNumber(n);
  addSublayer(caption_);
}

void QVCameraLayer::showCamNumber() {
  if (caption_) caption_->setHidden(false);
}

void QVCameraLayer::hideCamNumber() {
  if (caption_) caption_->setHidden(true);
}

void QVCameraLayer::unhighlight() {
  showUnhighlighted();
  if (auto* overlay = objects().subSymbolsLayer()) overlay->hide();
}

// Resets what highlight() changes on the marker: image, depth and the caption's visibility.
// Anything more that highlight() changes needs its reset here.
void QVCameraLayer::showUnhighlighted() {
  setContents(markerimages::image(QStringLiteral("cam.png")));
  setDepth(0.1);
  showCamNumber();
}

void QVCameraLayer::highlight() {
  setContents(markerimages::image(QStringLiteral("cam_highlight.png")));
  setDepth(0.9);
  // The overlay is given the number below, so the marker's own caption is hidden to avoid showing
  // it twice.
  hideCamNumber();
  if (auto* overlay = objects().subSymbolsLayer()) {
    overlay->setPhotoFile(photoFile);
    overlay->setCamNumber(number);
    overlay->showAtPosition(position(), isLocked(), SELECTED_OBJECT_CAMERA);
  }
}

namespace {
// Positions in kCameraKeyNames; the last entry is not a key but their count.
enum CameraKey : size_t {
  kAngle,
  kCameraId,
  kIsLocked,
  kIsPhotoUpdated,
  kNumber,
  kPhotoFile,
  kPosition,
  kCameraKeys
};
// Must stay in the order of CameraKey. Too many names do not compile, but a missing one leaves an
// empty name at the end.
constexpr std::array<QStringView, kCameraKeys> kCameraKeyNames{
    u"Angle", u"CameraId", u"IsLocked", u"IsPhotoUpdated", u"Number", u"PhotoFile", u"Position"};
}  // namespace

std::shared_ptr<QVCameraLayer> QVCameraLayer::initWithDictionary(QVObjectsContext& objects,
                                                                 const QVariant& record) {
  auto r = readRecord(record);
  return r ? initWithRecord(objects, *r) : nullptr;
}

std::optional<QVCameraLayer::Record> QVCameraLayer::readRecord(const QVariant& record) {
  const QVariantMap* d = plist::dictValue(&record);
  if (!d) return std::nullopt;
  const records::Fields<kCameraKeys> f(*d, kCameraKeyNames);
  Record r;
  // Stays in PDF page units, since there is no context here to take the scale from.
  r.position = records::point(f[kPosition], kCameraKeyNames[kPosition]);
  r.number = plist::stringValue(f[kNumber]);
  r.cameraId = plist::stringValue(f[kCameraId]);
  r.photoFile = plist::stringValue(f[kPhotoFile]);
  r.isLocked = plist::booleanValue(f[kIsLocked]);
  r.isPhotoUpdated = plist::booleanValue(f[kIsPhotoUpdated]);
  r.angle = records::realFloat(f[kAngle], kCameraKeyNames[kAngle], 0.0);
  return r;
}

std::shared_ptr<QVCameraLayer> QVCameraLayer::initWithRecord(QVObjectsContext& objects, const Record& r) {
  auto c = made(objects, getPositionToPdfScale(objects, r.position), r.number);
  c->cameraId = r.cameraId;
  c->photoFile = r.photoFile;
  c->setIsLocked(r.isLocked);
  c->isPhotoUpdated = r.isPhotoUpdated;
  // Set after made() has put the zoom compensation into the transform; turning to an absolute
  // angle keeps that scale.
  c->updateCameraRotationTo(r.angle);
  return c;
}

QVariantMap QVCameraLayer::getDictionary() const {
  const QPointF position = getPositionToScale1();
  const bool locked = isLocked();
  // Cut to float precision before it is compared or stored: 0.1 becomes about 0.1000000015.
  const double angle = double(float(getRotation()));
  const QString version = objgeom::plistVersion();
  RecordInputs inputs;
  // Each value the record is built from has to be listed here. One left out could change and still
  // leave the earlier record in use.
  inputs << cameraId << position << number << photoFile << locked << angle << isPhotoUpdated << version;
  return storedRecord_.get(inputs, [&] {
    // Keys in their sorted order, each put at the end.
    QVariantMap d;
    // The end position is a hint that spares QMap a search while keys arrive in ascending order,
    // so a new key belongs in its sorted place below.
    auto put = [&d](const QString& key, const QVariant& value) { d.insert(d.cend(), key, value); };
    put(QStringLiteral("Angle"), angle);
    put(QStringLiteral("CameraId"), cameraId);
    put(QStringLiteral("IsLocked"), locked);
    put(QStringLiteral("IsPhotoUpdated"), isPhotoUpdated);
    put(QStringLiteral("Number"), number);
    put(QStringLiteral("PhotoFile"), photoFile);
    put(QStringLiteral("Position"), num::pointText(position));
    put(QStringLiteral("VersionInfo"), version);
    return d;
  });
}

std::shared_ptr<QVCameraLayer> QVCameraLayer::clonedCamera() const {
  const qint64 next = objects().cameraNumber();
  auto c = initWithPosition(objects(), position(), QString::number(next));
  c->cameraId = objgeom::uniqueId();
  c->setIsLocked(isLocked());
  // Replaces the transform made() set, so the copy takes over both the rotation and the scale of
  // this camera.
  c->setAffineTransform(affineTransform());
  // Advances the counter past the number just used: with 4 as the next number, the copy is "4" and
  // the counter becomes 5.
  objects().setCameraNumber(next + 1);
  return c;
}

QString QVCameraLayer::photoPath() const {
  // Answered here so that an empty name is not passed on to the folder lookup.
  if (photoFile.isEmpty()) return QString();
  return objects().photoPathFile(photoFile);
}
