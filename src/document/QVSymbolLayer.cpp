#include "document/QVSymbolLayer.h"

#include <QImage>

#include "document/QVObjectsContext.h"
#include "document/QVRecordValues.h"
#include "document/QVSubSymbolsLayer.h"
#include "platform/Files.h"
#include "platform/NumberText.h"
#include "platform/Plist.h"

std::shared_ptr<QVSymbolLayer> QVSymbolLayer::initWithPosition(QVObjectsContext& objects, QPointF position,
                                                               const QVSymbolInfo& info,
                                                               const QString& symbolText, IconsRead* icons) {
  auto s = std::make_shared<QVSymbolLayer>(objects);
  s->setPosition(position);
  s->symbolInfo = info.clone();
  s->addSymbolText(symbolText);
  s->setSymbolIconIsHighlighted(false, icons);
  s->updateSymbolScaleToPdfScale();
  return s;
}

void QVSymbolLayer::addSymbolText(const QString& text) {
  caption_ = QVSymbolTextLayer::initWithText(text);
  addSublayer(caption_);
}

namespace {
QImage iconOf(const QString& path) {
  QImage icon;
  if (!path.isEmpty() && files::exists(path)) icon.load(path);
  return icon;
}
}  // namespace

void QVSymbolLayer::setSymbolIconIsHighlighted(bool, IconsRead* icons) {
  const QString path = symbolInfo ? symbolInfo->symbolPathFile() : QString();
  if (!icons) {
    setContents(iconOf(path));
    return;
  }
  auto it = icons->constFind(path);
  if (it == icons->cend()) it = icons->insert(path, iconOf(path));
  setContents(*it);
}

void QVSymbolLayer::highlight() {
  setSymbolIconIsHighlighted(true);
  setDepth(0.9);
  if (auto* overlay = objects().subSymbolsLayer())
    overlay->showAtPosition(position(), isLocked(), SELECTED_OBJECT_SYMBOL);
}

void QVSymbolLayer::unhighlight() {
  setSymbolIconIsHighlighted(false);
  setDepth(0.1);
  if (auto* overlay = objects().subSymbolsLayer()) overlay->hide();
}

std::shared_ptr<QVSymbolLayer> QVSymbolLayer::initWithDictionary(QVObjectsContext& objects,
                                                                 const QVariant& record, IconsRead* icons) {
  if (plist::kindOf(record) != plist::Kind::Dict) return nullptr;
  const QVariantMap d = record.toMap();
  // A part that is there but is no dictionary is a fault; a missing one
  // reads as empty.
  for (const char* part : {"GeneralInfo", "SymbolInfo"})
    if (d.contains(QLatin1String(part)) && !plist::dict(d, QLatin1String(part))) return nullptr;
  const QVariantMap general = plist::dict(d, QStringLiteral("GeneralInfo")).value_or(QVariantMap());
  auto info = QVSymbolInfo::initWithDictionary(plist::dict(d, QStringLiteral("SymbolInfo")).value_or(QVariantMap()));
  const QPointF stored = records::point(general, QStringLiteral("Position"));
  auto s = initWithPosition(objects, getPositionToPdfScale(objects, stored), *info,
                            plist::string(general, QStringLiteral("SymbolText")), icons);
  s->symbolId = plist::string(general, QStringLiteral("SymbolId"));
  s->setIsLocked(plist::boolean(general, QStringLiteral("IsLocked")));
  // initWithPosition has loaded the icon already.
  s->updateSymbolScaleToPdfScale();
  s->updateSymbolRotation(records::realFloat(general, QStringLiteral("Angle"), 0.0));
  return s;
}

QVariantMap QVSymbolLayer::getDictionary() const {
  const QPointF position = getPositionToScale1();
  const QString caption = captionText();
  const bool locked = isLocked();
  const double angle = double(float(getRotation()));
  const QVSymbolInfo info = symbolInfo ? *symbolInfo : QVSymbolInfo();
  RecordInputs inputs;
  inputs << symbolId << position << caption << locked << angle << info.symbolId() << info.symbolName()
         << info.formIcon() << info.formURL();
  return storedRecord_.get(inputs, [&] {
    const QVariantMap general{{QStringLiteral("SymbolId"), symbolId},
                              {QStringLiteral("Position"), num::pointText(position)},
                              {QStringLiteral("SymbolText"), caption},
                              {QStringLiteral("IsLocked"), locked},
                              {QStringLiteral("Angle"), angle}};
    return QVariantMap{{QStringLiteral("GeneralInfo"), general}, {QStringLiteral("SymbolInfo"), info.getDictionary()}};
  });
}

std::shared_ptr<QVSymbolLayer> QVSymbolLayer::clonedSymbol() const {
  const qint64 next = objects().symbolTextNextNumber();
  objects().setSymbolTextNextNumber(next + 1);
  auto s = initWithPosition(objects(), position(), symbolInfo ? *symbolInfo : QVSymbolInfo(),
                            QString::number(next));
  s->symbolId = objgeom::uniqueId();
  s->setIsLocked(isLocked());
  s->setAffineTransform(affineTransform());
  return s;
}
