/*
 * Turns a segment or an area value into a text layer: geometry gives the rotation and
 * actualValue_, the units and drawing scale of objects_ turn that value into text, and the zoom
 * factor gives the font size. A length is either measured or typed, and isUserDefinedLength_
 * decides which text and style the updates apply. Text and font must be set before updateBounds,
 * and the font size before updatePosition, since each step reads what the earlier one left. For
 * export, getExportText works out the placement from the shape and getTextContext paints it.
 */
#include "document/QVRulerTextLayer.h"

#include "document/QVObjectsContext.h"
#include "document/QVShapeLayer.h"
#include "platform/NumberText.h"

#include <QFont>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
const QColor kOrange = QColor::fromRgbF(1.0, 0.5, 0.0, 1.0);

// Degrees of an angle as "%.0f" would print them, read back.
double wholeDegrees(double radians) {
  // Rounding to whole degrees lets callers compare exactly with 0, 90, 180 and 270: 89.7 becomes
  // 90. An angle of -0.2 becomes -0, which equals 0 and does not count as negative.
  const double d = radians * 180.0 / kPi;
  return num::leadingDouble(num::fixed(d, 0));
}
}  // namespace

QVRulerTextLayer::QVRulerTextLayer(const QVObjectsContext& objects) : objects_(&objects) {
  setTextColor(objects.rulerShapeColor());
  setAlignment(Alignment::Center);
  setBounds(QRectF(0, 0, 200, 23));
  setFontSize(15);
  setDepth(0);
  getAllActionsToDisable();
}

std::shared_ptr<QVRulerTextLayer> QVRulerTextLayer::initWithValues(const QVObjectsContext& objects) {
  return std::make_shared<QVRulerTextLayer>(objects);
}

// The value is set before the text derived from it, and the bounds are fitted last, to the
// finished text. The label stays at the given position, while a length label is placed from its
// segment.
std::shared_ptr<QVRulerTextLayer> QVRulerTextLayer::initWithAreaTextPosition(const QVObjectsContext& objects,
                                                                             QPointF position, double area) {
  auto l = initWithValues(objects);
  l->setPosition(position);
  l->actualValue_ = area;
  l->updateAreaText();
  l->updateContentScaleAndOthers();
  return l;
}

std::shared_ptr<QVRulerTextLayer> QVRulerTextLayer::initWithStartEndPoints(const QVObjectsContext& objects,
                                                                           QPointF s, QPointF e) {
  auto l = initWithValues(objects);
  l->updateLengthAndRotation(s, e);
  return l;
}

std::shared_ptr<QVRulerTextLayer> QVRulerTextLayer::initWithStartEndPointsForTextUnderline(
    const QVObjectsContext& objects, QPointF s, QPointF e, qint32 length) {
  auto l = initWithValues(objects);
  l->updateUserDefinedLengthAndRotation(s, e, length);
  return l;
}

// Rotation goes first because updateBounds reads it and puts it back. Position goes last because
// its distance from the segment depends on the zoomed font size.
void QVRulerTextLayer::updateLengthAndRotation(QPointF s, QPointF e) {
  updateTextRotation(s, e);
  updateLength(s, e);
  updateContentScaleAndOthers(s, e);
}

void QVRulerTextLayer::updateTextRotation(QPointF s, QPointF e) {
  QTransform t;
  t.rotateRadians(objgeom::getRoation(s, e));
  setAffineTransform(t);
}

void QVRulerTextLayer::updateLength(QPointF s, QPointF e) {
  // In typed mode the new distance is stored, but the text goes on showing the typed number.
  actualValue_ = objgeom::getDistance(s, e);
  updateRulerText();
}

void QVRulerTextLayer::updateUserDefinedPositionAndRotation(QPointF s, QPointF e) {
  updateTextRotation(s, e);
  updatePosition(s, e);
}

void QVRulerTextLayer::updateUserDefinedLengthAndRotation(QPointF s, QPointF e, qint32 length) {
  updateTextRotation(s, e);
  // The orange survives the next call: updateFontSize applies the typed style again, but with the
  // colour the label has by then.
  updateUserDefinedLength(length, kOrange);
  updateContentScaleAndOthers(s, e);
}

void QVRulerTextLayer::updatePosition(QPointF s, QPointF e) {
  const QPointF m = objgeom::getMidPoint(s, e);
  const double a = objgeom::getRoation(s, e);
  // Shifts the midpoint at a right angle to the segment by 0.7 of the font size, which is 10.5
  // units at size 15.
  setPosition(objgeom::getPoint(m, a - kPi / 2, 0.7 * fontSize()));
}

QString QVRulerTextLayer::lengthUnitText(bool metric) { return metric ? QStringLiteral(" mm") : QStringLiteral(" in"); }

QString QVRulerTextLayer::areaUnitText(bool metric, bool forPdf) {
  if (forPdf) return metric ? QStringLiteral(" m2") : QStringLiteral(" ft2");
  return metric ? QStringLiteral(" m\u00B2") : QStringLiteral(" ft\u00B2");
}

qint64 QVRulerTextLayer::getRulerLengthAsLong() const {
  // Canvas units become a real length through the drawing scale: in metric units at scale 100, a
  // distance of 25 gives 2500 before the final rounding.
  double l = actualValue_;
  if (!objects_->isMetric()) l *= objgeom::mmToInchesMultiplyValue();
  l *= objects_->userDrawingScale();
  return objgeom::getRoundNumberFromDouble(l, 10);
}

QString QVRulerTextLayer::getRulerLengthWithUnits() const {
  return QString::number(getRulerLengthAsLong()) + lengthUnitText(objects_->isMetric());
}

qint64 QVRulerTextLayer::getUserDefinedLengthAsPerCurrentUnits() const {
  // The typed length is held in millimetres and is not multiplied by the drawing scale. For inches
  // it is made an integer once before the final rounding.
  qint64 u = userDefinedLength_;
  if (!objects_->isMetric()) u = num::toInteger(double(u) * objgeom::mmToInchesMultiplyValue());
  return objgeom::getRoundNumberFromDouble(double(u), 10);
}

QString QVRulerTextLayer::getUserDefinedLengthWithUnits() const {
  return QString::number(getUserDefinedLengthAsPerCurrentUnits()) + lengthUnitText(objects_->isMetric());
}

QString QVRulerTextLayer::getUserDefinedLengthAsString() const {
  return QString::number(getUserDefinedLengthAsPerCurrentUnits());
}

QString QVRulerTextLayer::getRulerLengthAsString() const {
  if (isUserDefinedLength_) return QString::number(num::leadingInteger(getUserDefinedLengthAsString()));
  return QString::number(getRulerLengthAsLong());
}

QString QVRulerTextLayer::areaNumberText() const {
  double a = actualValue_;
  if (!objects_->isMetric())
    a = a * objgeom::meterToFeetsMultiplyValue() * objgeom::meterToFeetsMultiplyValue();
  // An area grows with the square of the drawing scale, and 1000000 square millimetres make a
  // square metre. At scale 100 a metric value of 500 gives 500 * 10000 / 1000000, shown as 5.0.
  const double s = objects_->userDrawingScale();
  a = a * (s * s / 1000000.0);
  return num::fixed(a, 1);
}

QString QVRulerTextLayer::getAreaTextWithUnits() const {
  return areaNumberText() + areaUnitText(objects_->isMetric(), false);
}

QString QVRulerTextLayer::getAreaTextWithUnitsForPdf() const {
  return areaNumberText() + areaUnitText(objects_->isMetric(), true);
}

void QVRulerTextLayer::updateRulerText() {
  if (isUserDefinedLength_) {
    updateUserDefinedLength(userDefinedLength_);
  } else {
    // Clears the font and underline that typed mode may have left, so a label can return to its
    // measured length. The text colour is kept.
    setFontFamily(QString());
    setUnderlined(false);
    setText(getRulerLengthWithUnits());
  }
  updateBounds();
}

void QVRulerTextLayer::updateAreaText() { setText(getAreaTextWithUnits()); }

void QVRulerTextLayer::updateUserDefinedLength(qint32 length) { updateUserDefinedLength(length, textColor()); }

void QVRulerTextLayer::updateUserDefinedLengthColor(const QColor& color) {
  updateUserDefinedLength(userDefinedLength_, color);
}

// The other typed-length updates end here, and the call itself switches the label to typed mode.
// Font, size and text come before updateBounds, which measures the result.
void QVRulerTextLayer::updateUserDefinedLength(qint32 length, const QColor& color) {
  userDefinedLength_ = length;
  isUserDefinedLength_ = true;
  setTextColor(color);
  setFontFamily(QStringLiteral("Arial"));
  setFontSize(getFontSize());
  setUnderlined(true);
  setText(getUserDefinedLengthWithUnits());
  updateBounds();
}

void QVRulerTextLayer::updateColor(const QColor& color) {
  if (isUserDefinedLength_) updateUserDefinedLengthColor(color);
  else setTextColor(color);
}

std::array<double, 4> QVRulerTextLayer::getForegroundColorComponents() const {
  const QColor c = textColor().toRgb();
  return {c.redF(), c.greenF(), c.blueF(), c.alphaF()};
}

// At zoom 3 the size is 5 canvas units, which the zoom enlarges to 15 again. The zoom factor must
// not be zero.
double QVRulerTextLayer::getFontSize() const { return 15.0 / objects_->zoomFactor(); }

void QVRulerTextLayer::updateContentScale() { setContentsScale(objects_->zoomFactor()); }

void QVRulerTextLayer::updateFontSize() {
  setFontSize(getFontSize());
  if (isUserDefinedLength_) updateUserDefinedLength(userDefinedLength_);
}

void QVRulerTextLayer::updateBounds() {
  // The rotation is taken out while the bounds are fitted, then restored. Only the rotation comes
  // back, so a scale in the transform is dropped. A preferred size of 40 by 18 gives bounds of 60
  // by 18.
  const double r = transformRotation();
  setAffineTransform(QTransform());
  const QSizeF s = preferredSize();
  setBounds(QRectF(0, 0, 1.5 * s.width(), s.height()));
  QTransform t;
  t.rotateRadians(r);
  setAffineTransform(t);
}

// A measured text is not computed again here, so a change of units or drawing scale also needs
// updateRulerText or updateAreaText.
void QVRulerTextLayer::updateContentScaleAndOthers() {
  updateContentScale();
  updateFontSize();
  updateBounds();
}

void QVRulerTextLayer::updateContentScaleAndOthers(QPointF s, QPointF e) {
  updateContentScaleAndOthers();
  updatePosition(s, e);
}

QVRulerTextLayer::ExportText QVRulerTextLayer::getExportText(const QVShapeLayer* shape) const {
  ExportText out;
  if (!shape) return out;
  const double t = objects_->textScaleDownValueWhileExport();
  // The factor applies twice: a height of 20 with a factor of 0.5 gives a font size of 5.
  const double f = bounds().height() * t * t;
  out.fontSize = f;
  QPointF p = objects_->canvasToExportView(shape->position());
  double rho = 0;
  if (shape->shapeType() == SHAPE_TYPE_AREA) {
    rho = transformRotation();
    double d = wholeDegrees(rho);
    // Brings negative angles into range, so -90 is handled as 270. Only the quarter turns below
    // shift the point; at other angles it stays at the shape's position.
    if (d < 0) d += 360;
    const double w = frame().width();
    if (d == 0 || d == 90) p += QPointF(-w / 4, -f / 1.7);
    else if (d == 180) p += QPointF(w / 4, -f / 1.7);
    else if (d == 270) p += QPointF(-w / 4, f / 1.7);
    out.text = getAreaTextWithUnitsForPdf();
  } else if (shape->shapeType() == SHAPE_TYPE_RULER) {
    const double alpha = objgeom::getAngle(shape->startPoint(), shape->endPoint());
    // A segment at 135 degrees gets its text at 315, while one at 330 keeps its own angle.
    double d = wholeDegrees(alpha);
    if (d < 0) d += 360;
    // Along the segment, but never upside down.
    if (d == 0 || d == 180 || d == 360) rho = 0;
    else if (d > 90 && d < 270) rho = alpha + kPi;
    else rho = alpha;
    p = objects_->canvasToExportView(objgeom::getMidPoint(shape->startPoint(), shape->endPoint()));
    // The text starts two font sizes back from the midpoint and 1.3 to the side, whatever its
    // length.
    p = objgeom::getPoint(p, rho, -2 * f);
    p = objgeom::getPoint(p, rho + kPi / 2, -1.3 * f);
    out.text = isUserDefinedLength_ ? getUserDefinedLengthWithUnits() : getRulerLengthWithUnits();
    if (isUserDefinedLength_) {
      // With f = 10 the text moves from 13 to 15 units off the segment, and the underline lies 12
      // units back towards it, at 3. Its length is 6 units a character, so "1200 mm" gets 42.
      p = objgeom::getPoint(p, rho + kPi / 2, -0.2 * f);
      const QPointF q1 = objgeom::getPoint(p, rho + kPi / 2, 1.2 * f);
      const QPointF q2 = objgeom::getPoint(q1, rho, 6.0 * double(out.text.size()));
      out.hasUnderline = true;
      out.underline = QLineF(q1, q2);
    }
  }
  out.point = p;
  out.rotation = rho;
  return out;
}

QPainter* QVRulerTextLayer::getTextContext(QPainter* c, const QVShapeLayer* shape) const {
  if (!c || !shape) return c;
  const ExportText e = getExportText(shape);
  const QColor color = textColor();
  c->save();
  // The underline is already in view coordinates, so it is drawn before the painter is moved and
  // turned for the text.
  if (e.hasUnderline) {
    c->setPen(QPen(color, 1.0));
    c->drawLine(e.underline);
  }
  if (!e.text.isEmpty() && e.fontSize > 0 && std::isfinite(e.fontSize)) {
    // Laid out at a reference size and scaled, so fractional sizes hold.
    constexpr double kRef = 100.0;
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(int(kRef));
    font.setHintingPreference(QFont::PreferNoHinting);
    c->translate(e.point);
    c->rotate(e.rotation * 180.0 / kPi);
    // A font size of 12 gives a factor of 0.12 on the reference size.
    c->scale(e.fontSize / kRef, e.fontSize / kRef);
    c->setFont(font);
    c->setPen(color);
    c->drawText(QPointF(0, 0), e.text);
  }
  c->restore();
  return c;
}
