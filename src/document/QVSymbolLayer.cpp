/*
 * Builds symbol layers from a catalogue entry, a stored record or another symbol, and turns them
 * back into records. All the ways in end in initWithPosition, which works in canvas coordinates;
 * records hold page units, converted on the way in by getPositionToPdfScale and on the way out by
 * getPositionToScale1. Selecting a symbol reloads its icon, changes its depth and drives the
 * selection overlay that the context holds.
 */
#include "document/QVSymbolLayer.h"

#include <QImage>
#include <array>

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
  // Set before the icon is asked for: setSymbolIconIsHighlighted takes the path from symbolInfo,
  // and with none set the symbol would get an empty picture.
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
// An empty path, a missing file and a file QImage cannot read all give a null image, so callers
// need no error path.
QImage iconOf(const QString& path) {
  QImage icon;
  if (!path.isEmpty() && files::exists(path)) icon.load(path);
  return icon;
}
}  // namespace

// Without a cache the file is read anew, as on each highlight and unhighlight. An icon that
// reaches the disk after the symbol was placed therefore appears the next time the symbol is
// selected or released.
void QVSymbolLayer::setSymbolIconIsHighlighted(bool, IconsRead* icons) {
  const QString path = symbolInfo ? symbolInfo->symbolPathFile() : QString();
  setContents(icons ? icons->icon(path) : iconOf(path));
}

// The lock is held while the file is read, so two threads asking for the same path read it once.
// Null images are kept as well, so a missing icon is looked for once per load. The image is copied
// out before the lock is released.
QImage QVSymbolLayer::IconsRead::icon(const QString& path) {
  QMutexLocker hold(&lock_);
  auto it = icons_.constFind(path);
  if (it == icons_.cend()) it = icons_.insert(path, iconOf(path));
  return *it;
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
  auto r = readRecord(record);
  return r ? initWithRecord(objects, *r, icons) : nullptr;
}

// Keeps an absent part apart from a part of the wrong kind. An empty dictionary gives a record at
// (0, 0), unlocked and with angle 0, while one whose "GeneralInfo" is a string gives nothing.
std::optional<QVSymbolLayer::Record> QVSymbolLayer::readRecord(const QVariant& record) {
  const QVariantMap* d = plist::dictValue(&record);
  if (!d) return std::nullopt;
  // A part that is there but is no dictionary is a fault; a missing one
  // reads as empty.
  const QVariant* generalPart = nullptr;
  // Both pointers lead into the caller's record and stay null when the key is absent, which the
  // check below relies on.
  const QVariant* infoPart = nullptr;
  for (auto it = d->cbegin(); it != d->cend(); ++it) {
    if (it.key() == QLatin1StringView("GeneralInfo"))
      generalPart = &it.value();
    else if (it.key() == QLatin1StringView("SymbolInfo"))
      infoPart = &it.value();
  }
  const QVariantMap* general = plist::dictValue(generalPart);
  const QVariantMap* infoRecord = plist::dictValue(infoPart);
  if ((generalPart && !general) || (infoPart && !infoRecord)) return std::nullopt;
  Record r;
  r.info = QVSymbolInfo::initWithDictionary(infoRecord ? *infoRecord : QVariantMap());
  if (general) {
    // These constants index both names and f, so they must stay in the same order as the names;
    // kKeys comes last to give the count.
    enum : size_t { kAngle, kIsLocked, kPosition, kSymbolId, kSymbolText, kKeys };
    static constexpr std::array<QStringView, kKeys> names{u"Angle", u"IsLocked", u"Position", u"SymbolId",
                                                          u"SymbolText"};
    const records::Fields<kKeys> f(*general, names);
    r.position = records::point(f[kPosition], names[kPosition]);
    r.symbolText = plist::stringValue(f[kSymbolText]);
    r.symbolId = plist::stringValue(f[kSymbolId]);
    r.isLocked = plist::booleanValue(f[kIsLocked]);
    r.angle = records::realFloat(f[kAngle], names[kAngle], 0.0);
  }
  return r;
}

// Needs r.info to be set, as readRecord does; it is dereferenced without a test.
std::shared_ptr<QVSymbolLayer> QVSymbolLayer::initWithRecord(QVObjectsContext& objects, const Record& r,
                                                             IconsRead* icons) {
  auto s = initWithPosition(objects, getPositionToPdfScale(objects, r.position), *r.info, r.symbolText,
                            icons);
  s->symbolId = r.symbolId;
  s->setIsLocked(r.isLocked);
  // initWithPosition has loaded the icon and set the zoom's scale already.
  s->updateSymbolRotation(r.angle);
  return s;
}

// Hands back the kept record while its inputs are unchanged. Every value that ends up in the
// record must also be among the inputs, or a change to it would leave the old record in use; the
// four info values stand for the entry's own dictionary.
QVariantMap QVSymbolLayer::getDictionary() const {
  const QPointF position = getPositionToScale1();
  const QString caption = captionText();
  const bool locked = isLocked();
  // Cut to float precision, so 0.1 is compared and stored as about 0.1000000015.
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

// Takes the caption number from the context and moves the counter on: with 7 next, the copy is
// captioned "7" and the counter becomes 8. The position is already in canvas coordinates and needs
// no conversion, so the copy lies exactly on the original.
std::shared_ptr<QVSymbolLayer> QVSymbolLayer::clonedSymbol() const {
  const qint64 next = objects().symbolTextNextNumber();
  objects().setSymbolTextNextNumber(next + 1);
  auto s = initWithPosition(objects(), position(), symbolInfo ? *symbolInfo : QVSymbolInfo(),
                            QString::number(next));
  s->symbolId = objgeom::uniqueId();
  s->setIsLocked(isLocked());
  // Comes after initWithPosition, which has set a scale for the current zoom; the original's
  // transform takes its place, so size and angle match.
  s->setAffineTransform(affineTransform());
  return s;
}
