/*
 * Creates, stores, resizes, selects and exports one-line text objects. initWithPosition applies
 * the context's settings, initWithTextInfo goes through it and then puts the stored values over
 * them, and a clone is made by passing getTextInfo back in. The bounds are measured from the text
 * and font, so a change to either has to be followed by updateBounds.
 */
#include "document/QVTextLayer.h"

#include <QFont>
#include <cmath>

#include "document/QVMarkerLayer.h"
#include "document/QVObjectsContext.h"
#include "document/QVSubSymbolsLayer.h"

namespace {

}  // namespace

QVTextLayer::QVTextLayer(QVObjectsContext& objects) : QVAnnotationLayer(objects) {
  // Makes position() the middle of the left edge; the shifts in getTextContext count on this.
  setAnchorPoint(QPointF(0, 0.5));
  setAlignment(Alignment::Left);
  setMasksToBounds(false);
  setFontFamily(QStringLiteral("Helvetica"));
  setDepth(0);
  Layer::getAllActionsToDisable();
}

std::shared_ptr<QVTextLayer> QVTextLayer::initWithPosition(QVObjectsContext& objects, QPointF position,
                                                           const QString& text) {
  auto t = std::make_shared<QVTextLayer>(objects);
  t->setText(text);
  t->setPosition(position);
  const QColor c = objects.normalShapeColor();
  t->setTextColor(c);
  t->setBorderColor(c);
  const double pdfScale = objects.pdfScale();
  t->setContentsScale(objects.pdfScaleToScale1() * pdfScale);
  // Comes after setText because it also measures the bounds, which need the final text.
  t->updateFontSizeTo(objects.textFontSize());
  // Keeps the contents scale with the zoom divided out, so updateContentScale can multiply by a
  // later zoom. With pdfScaleToScale1 2 and zoom 1.5 the scale is 3 and 2 is kept; at zoom 4 it
  // becomes 8. A zero, negative or non-finite zoom leaves the default of 1.
  if (std::isfinite(pdfScale) && pdfScale > 0)
    t->contentScaleToScale1 = float(t->contentsScale() / pdfScale);
  return t;
}

std::shared_ptr<QVTextLayer> QVTextLayer::initWithTextInfo(QVObjectsContext& objects,
                                                           const QVTextInfo& info) {
  auto t = initWithPosition(objects, getPositionToPdfScale(objects, info.position), info.textValue);
  t->setTextColor(info.color);
  t->textId = info.textId;
  t->textName = info.textName;
  t->excelCellReference = info.excelCellReference;
  t->updateFontSizeTo(info.fontSize);
  t->updateTextRotation(info.rotation);
  t->setIsLocked(info.isLocked);
  return t;
}

QVTextInfo QVTextLayer::getTextInfo() const {
  QVTextInfo i;
  i.textId = textId;
  i.textName = textName;
  i.excelCellReference = excelCellReference;
  i.position = getPositionToScale1();
  i.textValue = text();
  i.color = textColor();
  i.fontSize = float(fontSize());
  i.rotation = float(getRotation());
  i.isLocked = isLocked();
  return i;
}

QVariantMap QVTextLayer::getDictionary() const {
  const QVTextInfo info = getTextInfo();
  // The record includes the version, so it counts as an input. The name and cell reference are not
  // written there and are left out.
  const QString version = objgeom::plistVersion();
  RecordInputs inputs;
  // What getSymbolInfoDictionary writes.
  inputs << info.textId << info.position << info.textValue << info.color.redF() << info.color.greenF()
         << info.color.blueF() << info.color.alphaF() << info.fontSize << info.rotation << info.isLocked << version;
  return storedRecord_.get(inputs, [&] { return info.getSymbolInfoDictionary(); });
}

std::shared_ptr<QVTextLayer> QVTextLayer::clonedText() const {
  QVTextInfo info = getTextInfo();
  info.textId = objgeom::uniqueId();
  auto t = initWithTextInfo(objects(), info);
  // getTextInfo narrows the rotation to float; copying the whole transform gives the clone the
  // original's exact one.
  t->setAffineTransform(affineTransform());
  return t;
}

void QVTextLayer::updateContentScale() { setContentsScale(contentScaleToScale1 * objects().pdfScale()); }

void QVTextLayer::updateFontSizeTo(double size) {
  setFontSize(size);
  updateBounds();
}

void QVTextLayer::updateScale(double factor) {
  // A zero, negative or NaN factor would ruin the font size for good, since later factors multiply
  // what is there.
  if (!std::isfinite(factor) || factor <= 0) return;
  setFontSize(fontSize() * factor);
  updateBounds();
  // The same fifteenth as in highlight: size 30 has a border of 2, and a factor of 1.5 makes that
  // 45 and 3.
  setBorderWidth(fontSize() / 15);
}

void QVTextLayer::updateText(const QString& t) {
  setText(t);
  updateBounds();
}

// Only the size changes. As the position is the middle of the left edge, unturned text grows to
// the right and equally up and down.
void QVTextLayer::updateBounds() { setBounds(QRectF(bounds().topLeft(), getTextBoundsSize())); }

QSizeF QVTextLayer::getTextBoundsSize() const {
  // Measured along the text's own axes, which is what a quarter-turned text
  // needs; texts turn in quarter turns only.
  const QSizeF s = preferredSize();
  // An invalid QSizeF is negative, so it is raised to zero here.
  double w = std::max(0.0, s.width()), h = std::max(0.0, s.height());
  // Text without descenders gets a lower box: a height of 20 becomes 16.4.
  if (!hasDescender(text())) h *= 0.82;
  return QSizeF(w, h);
}

void QVTextLayer::highlight() {
  setBorderWidth(fontSize() / 15);
  // Set anew on each selection, since initWithTextInfo changes the text colour but not the
  // border's.
  setBorderColor(textColor());
  setDepth(0.9);
  if (auto* overlay = objects().subSymbolsLayer())
    overlay->showAtPosition(frame().topLeft(), isLocked(), SELECTED_OBJECT_TEXT);
}

void QVTextLayer::unhighlight() {
  setBorderWidth(0);
  setHidden(false);
  setDepth(0.1);
  if (auto* overlay = objects().subSymbolsLayer()) overlay->hide();
}

// Saves and restores the painter's state, so the caller's transform, font and pen are unchanged
// afterwards. A null painter is simply handed back.
QPainter* QVTextLayer::getTextContext(QPainter* context) const {
  if (!context) return context;
  context->save();
  const double r = getRotation();
  // Whole degrees, so that rounding noise in the radians does not defeat the comparisons below;
  // -90 becomes 270.
  double d = std::round(r * 180.0 / M_PI);
  if (d < 0) d += 360;
  const QRectF f = frame();
  // The thickness of the line across its reading direction: the frame's height when level, its
  // width when quarter-turned.
  const double s = (d == 0 || d == 180) ? f.height() : f.width();
  QPointF p = objects().canvasToExportView(position());
  // Moves from the middle of the left edge to the corner where drawing starts, half a thickness
  // towards the top of the letters. Level text 20 high at y 50 starts at y 40; at 90 degrees the
  // letters' top faces right, so x grows instead.
  if (d == 0) p.ry() -= s / 2;
  else if (d == 90) p.rx() += s / 2;
  else if (d == 180) p.ry() += s / 2;
  else if (d == 270) p.rx() -= s / 2;
  context->translate(p);
  context->rotate(r * 180.0 / M_PI);
  if (s > 0 && std::isfinite(s)) {
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(100);
    // setPixelSize takes whole pixels only, so the font stays at 100 and the painter is scaled: a
    // thickness of 24.5 gives 0.245. The huge rectangle below keeps the text from being cut off.
    context->scale(s / 100, s / 100);
    context->setFont(font);
    context->setPen(textColor());
    context->drawText(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text());
  }
  context->restore();
  return context;
}
