/*
 * Converts the plain values of a text object to and from property-list dictionaries, in two
 * separate forms. The full record carries the look of the text and is refused when its colour is
 * unusable; the general form carries the name and cell reference instead and is never refused.
 * Positions are written as text in both.
 */
#include "document/QVTextInfo.h"

#include "document/QVObjectsContext.h"
#include "document/QVRecordValues.h"
#include "platform/NumberText.h"
#include "platform/Plist.h"

namespace {

// Text that does not parse as a point gives (0, 0).
QPointF pointOf(const QVariantMap& d, const QString& key) {
  return num::parsePoint(plist::string(d, key)).value_or(QPointF());
}

}  // namespace

QVTextInfo QVTextInfo::initWithTextId(const QString& textId) {
  QVTextInfo t;
  t.textId = textId;
  return t;
}

std::optional<QVTextInfo> QVTextInfo::initWithTextDictionary(const QVariant& record) {
  if (plist::kindOf(record) != plist::Kind::Dict) return std::nullopt;
  const QVariantMap d = record.toMap();
  const QString colorText = plist::string(d, QStringLiteral("Color"));
  // Counts commas only: "1,0,0" has two and is refused, "1,0,0,1" has three and passes. What
  // stands between them is left to parseColor.
  if (colorText.count(QLatin1Char(',')) < 3) return std::nullopt;  // four parts
  QVTextInfo t;
  t.textId = plist::string(d, QStringLiteral("TextId"));
  t.position = records::point(d, QStringLiteral("Position"));
  t.textValue = plist::string(d, QStringLiteral("TextValue"));
  const num::Rgba c = num::parseColor(colorText);
  t.color = QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a));
  t.fontSize = float(records::realFloat(d, QStringLiteral("FontSize"), 0.0));
  t.rotation = float(records::realFloat(d, QStringLiteral("Rotation"), 0.0));
  t.isLocked = plist::boolean(d, QStringLiteral("IsLocked"));
  return t;
}

// QVTextLayer::getDictionary keeps this record while its inputs stay: a new
// input here is one there too.
QVariantMap QVTextInfo::getSymbolInfoDictionary() const {
  // Keys in their sorted order, each put at the end.
  QVariantMap d;
  // The end is a hint that saves the map a search, and it holds only while keys arrive in
  // ascending order. A key out of order would still be stored correctly, just more slowly.
  auto put = [&d](const QString& key, const QVariant& value) { d.insert(d.cend(), key, value); };
  put(QStringLiteral("Color"), num::colorText(color.redF(), color.greenF(), color.blueF(), color.alphaF()));
  // Widening a float to double is exact, and the reader narrows it back, so the size survives
  // saving unchanged.
  put(QStringLiteral("FontSize"), double(fontSize));
  put(QStringLiteral("IsLocked"), isLocked);
  put(QStringLiteral("Position"), num::pointText(position));
  put(QStringLiteral("Rotation"), double(rotation));
  put(QStringLiteral("TextId"), textId);
  put(QStringLiteral("TextValue"), textValue);
  // Written for the record's sake; initWithTextDictionary does not look at it.
  put(QStringLiteral("VersionInfo"), objgeom::plistVersion());
  return d;
}

// What this form does not carry keeps the class defaults: black, font size 1, no rotation,
// unlocked.
QVTextInfo QVTextInfo::initWithGeneralTextDictionary(const QVariantMap& d) {
  QVTextInfo t;
  t.textId = plist::string(d, QStringLiteral("TextId"));
  t.textName = plist::string(d, QStringLiteral("TextName"));
  t.excelCellReference = plist::string(d, QStringLiteral("ExcelCellReference"));
  t.position = pointOf(d, QStringLiteral("Position"));
  return t;
}

QVariantMap QVTextInfo::getGeneralInfoDictionary() const {
  return QVariantMap{{QStringLiteral("TextId"), textId},
                     {QStringLiteral("TextName"), textName},
                     {QStringLiteral("ExcelCellReference"), excelCellReference},
                     {QStringLiteral("Position"), num::pointText(position)}};
}
