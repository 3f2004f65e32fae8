/*
 * Gives annotation objects their drawing values, settings and file paths through three optional
 * links, so objects also work with nothing linked. Reads fall back to defaults, empty strings or
 * values given in the getter, and writes are dropped when no drawing is linked. The zoom factor
 * and the stored-to-canvas ratio are checked before they are returned; the plain scale getters
 * pass on what the drawing holds. The objgeom functions use no link and forward to QVHelper.
 */
#include "document/QVObjectsContext.h"

#include <cmath>

#include "context/QVHelper.h"
#include "context/QVSettings.h"
#include "document/QVDrawingContext.h"
#include "document/QVDrawingFiles.h"
#include "document/QVDrawingSettings.h"

// Null in two cases: no settings object is linked, or the linked one itself has no settings.
const QVSettings* QVObjectsContext::settings() const { return settings_ ? settings_->settings() : nullptr; }

// What the getters without a fallback of their own read when no settings are
// linked.
const QVSettings& QVObjectsContext::settingsOrDefaults() const {
  // Made once on first use and kept until the program ends, so the returned reference stays valid.
  static const QVSettings defaults;
  const QVSettings* s = settings();
  return s ? *s : defaults;
}

// Without linked values the defaults are read and writes go nowhere.
const QVDrawingContext& QVObjectsContext::state() const {
  // Shared by every context without a drawing. It stays at its initial values, such as scales of 1
  // and a camera number of 1, because the setters check drawing_ and do not come through here.
  static const QVDrawingContext none;
  return drawing_ ? *drawing_ : none;
}

// This getter and the five after it carry their own fallback and bypass settingsOrDefaults():
// without settings they give false, red, 20 or 0, whatever a default QVSettings holds.
bool QVObjectsContext::isShowLockSymbol() const { return settings() && settings()->isShowLockSymbol(); }
bool QVObjectsContext::isShowDeleteSymbol() const { return settings() && settings()->isShowDeleteSymbol(); }
bool QVObjectsContext::isShowCameraPhoto() const { return settings() && settings()->isShowCameraPhoto(); }
QColor QVObjectsContext::normalShapeColor() const {
  return settings() ? settings()->normalShapeColor() : QColor(Qt::red);
}
double QVObjectsContext::textFontSize() const { return settings() ? settings()->textFontSize() : 20.0; }
int QVObjectsContext::loadDataFrom() const { return settings() ? settings()->loadDataFrom() : 0; }

// Asks the link directly, so the kind of device is known even when its settings are null.
bool QVObjectsContext::isIPhone() const { return settings_ && settings_->isPhone(); }
int QVObjectsContext::currentCommand() const { return settingsOrDefaults().currentCommand(); }
int QVObjectsContext::fingerToPointGap() const { return settingsOrDefaults().fingerToPointGap(); }
double QVObjectsContext::viewRotation() const { return settingsOrDefaults().viewRotation(); }
bool QVObjectsContext::isMetric() const { return settingsOrDefaults().isMetric(); }
QColor QVObjectsContext::rulerShapeColor() const { return settingsOrDefaults().rulerShapeColor(); }

double QVObjectsContext::pdfScale() const { return state().pdfScale(); }
// Passed on unchecked, so code that divides by it needs its own guard, as the position conversions
// in QVAnnotationLayer have.
double QVObjectsContext::pdfScaleToScale1() const { return state().pdfScaleToScale1(); }
double QVObjectsContext::pdfScaleToScale1FromPlist() const { return state().pdfScaleToScale1FromPlist(); }
double QVObjectsContext::userDrawingScale() const { return state().userDrawingScale(); }
double QVObjectsContext::storedToCanvasRatio() const {
  // The ratio itself: on the device that wrote the page it is exactly 1.
  const double ratio = pdfScaleToScale1FromPlist() / pdfScaleToScale1();
  // A current scale of zero makes the ratio infinite or NaN, which ends here as 1.
  return std::isfinite(ratio) && ratio > 0 ? ratio : 1.0;
}
double QVObjectsContext::zoomFactor() const {
  const double k = state().zoomFactor();
  // Markers are scaled by the inverse of this value, so it has to be positive and finite; 1 leaves
  // them at their natural size.
  return std::isfinite(k) && k > 0 ? k : 1.0;
}
double QVObjectsContext::textScaleDownValueWhileExport() const {
  return state().textScaleDownValueWhileExport();
}
qint64 QVObjectsContext::cameraNumber() const { return state().cameraNumber(); }
// Const because it changes the linked drawing and not this object, which lets code holding a const
// context advance the counter.
void QVObjectsContext::setCameraNumber(qint64 n) const {
  if (drawing_) drawing_->setCameraNumber(long(n));
}
qint64 QVObjectsContext::symbolTextNextNumber() const { return state().symbolTextNextNumber(); }
void QVObjectsContext::setSymbolTextNextNumber(qint64 n) const {
  if (drawing_) drawing_->setSymbolTextNextNumber(long(n));
}
int QVObjectsContext::currentPageNo() const { return int(state().currentPageNo()); }
void QVObjectsContext::setPdfScaleToScale1FromPlist(double s) const {
  // Narrowed to float, so the value read back can differ slightly from the one passed in; the
  // user's drawing scale below keeps double precision.
  if (drawing_) drawing_->setPdfScaleToScale1FromPlist(float(s));
}
void QVObjectsContext::setUserDrawingScale(double s) const {
  if (drawing_) drawing_->setUserDrawingScale(s);
}

QString QVObjectsContext::currentDrawingDataPathFile(const QString& name) const {
  // An empty path stands both for no linked files and for a name the linked files have no path
  // for, so callers need one test.
  return files_ ? files_->dataPathFile(name) : QString();
}
QString QVObjectsContext::photoPathFile(const QString& name) const {
  return files_ ? files_->photoPathFile(name) : QString();
}
QString QVObjectsContext::currentPdfBaseName() const { return files_ ? files_->pdfBaseName() : QString(); }
QString QVObjectsContext::applicationTitle() const { return files_ ? files_->applicationTitle() : QString(); }

namespace objgeom {
QString uniqueId() { return QVHelper::getUniqueId(); }
QString plistVersion() { return QVHelper::instance()->plistVersion(); }
double mmToInchesMultiplyValue() { return QVHelper::mmToInchesMultiplyValue; }
double meterToFeetsMultiplyValue() { return QVHelper::meterToFeetsMultiplyValue; }
qint64 getRoundNumberFromDouble(double value, qint64 roundingTo) {
  return QVHelper::getRoundNumberFromDouble(value, roundingTo);
}

double getAngle(QPointF s, QPointF e) { return QVHelper::getAngle(s, e); }
// The angle and distance are cut to float, about seven significant digits, while the starting
// point is passed on in full.
QPointF getPoint(QPointF p, double a, double d) { return QVHelper::getPoint(p, float(a), float(d)); }
QPointF getMidPoint(QPointF a, QPointF b) { return QVHelper::getMidPoint(a, b); }
double getDistance(QPointF a, QPointF b) { return QVHelper::getDistance(a, b); }
double getRoation(QPointF a, QPointF b) { return QVHelper::getRoation(a, b); }
}  // namespace objgeom
