#include "document/QVTextInfo.h"

#include "document/QVObjectsContext.h"
#include "platform/NumberText.h"
#include "platform/Plist.h"

namespace {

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
  if (colorText.split(QLatin1Char(',')).size() < 4) return std::nullopt;
  QVTextInfo t;
  t.textId = plist::string(d, QStringLiteral("TextId"));
  t.position = pointOf(d, QStringLiteral("Position"));
  t.textValue = plist::string(d, QStringLiteral("TextValue"));
  const num::Rgba c = num::parseColor(colorText);
  t.color = QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a));
  t.fontSize = float(plist::real(d, QStringLiteral("FontSize"), 0.0));
  t.rotation = float(plist::real(d, QStringLiteral("Rotation"), 0.0));
  t.isLocked = plist::boolean(d, QStringLiteral("IsLocked"));
  return t;
}

QVariantMap QVTextInfo::getSymbolInfoDictionary() const {
  return QVariantMap{
      {QStringLiteral("TextId"), textId},
      {QStringLiteral("Position"), num::pointText(position)},
      {QStringLiteral("TextValue"), textValue},
      {QStringLiteral("Color"), num::colorText(color.redF(), color.greenF(), color.blueF(), color.alphaF())},
      {QStringLiteral("FontSize"), double(fontSize)},
      {QStringLiteral("Rotation"), double(rotation)},
      {QStringLiteral("IsLocked"), isLocked},
      {QStringLiteral("VersionInfo"), objctx::plistVersion()},
  };
}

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
