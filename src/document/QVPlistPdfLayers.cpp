#include "document/QVPlistPdfLayers.h"

#include <algorithm>
#include <utility>

#include <QSet>
#include <cmath>

#include "context/QVHelper.h"
#include "document/QVDrawingContext.h"
#include "document/QVObjectsContext.h"
#include "document/QVPdfDataFile.h"
#include "document/QVRecordValues.h"
#include "document/QVSubSymbolsLayer.h"
#include "platform/Files.h"
#include "platform/Plist.h"

namespace {

// What one kind's list needs: the key of its records in the page, and how a
// record becomes a layer (null for a faulty record).
template <class L>
using Reader = std::shared_ptr<L> (*)(QVObjectsContext&, const QVariant&);

std::optional<QVTextInfo> readTextInfo(const QVObjectsContext& objects, const QVariant& r) {
  auto info = QVTextInfo::initWithTextDictionary(r);
  if (!info) return std::nullopt;
  // The font size is in the writing device's canvas units.
  if (auto size = records::scaledFloat(info->fontSize, objects.storedToCanvasRatio())) {
    info->fontSize = float(*size);
  } else {
    records::logOnce(QStringLiteral("\"FontSize\" beyond single precision read as missing"));
    info->fontSize = 0;
  }
  return info;
}

// Gives an object a fresh id when it has none or shares one with an object
// of its kind read before it: objects are filed by id, and two with one id
// would merge into one at the next save.
void ensureUniqueId(QString& id, QSet<QString>& used) {
  if (id.isEmpty() || used.contains(id)) id = objgeom::uniqueId();
  used.insert(id);
}

QString& idOf(QVShapeLayer&) {
  static QString unused;  // shapes get ids from their reader
  return unused;
}
QString& idOf(QVCameraLayer& c) { return c.cameraId; }
QString& idOf(QVTextLayer& t) { return t.textId; }
QString& idOf(QVSymbolLayer& s) { return s.symbolId; }

// Builds the layers of one kind. A record that cannot be read is skipped
// alone and goes into `unread` under the kind's key, as it was filed (a list
// for the array, its key for a dictionary), to be written back unchanged; a
// kind whose value is no list or dictionary at all is kept whole.
template <class L, class Read = Reader<L>>
std::vector<std::shared_ptr<L>> buildKind(QVObjectsContext& objects, const QVariantMap& page,
                                          const QString& key, bool isArray, Read read, bool uniqueIds,
                                          QVariantMap& unread) {
  std::vector<std::shared_ptr<L>> out;
  auto it = page.constFind(key);
  if (it == page.cend()) return out;
  if (plist::kindOf(*it) != (isArray ? plist::Kind::Array : plist::Kind::Dict)) {
    records::logOnce(QStringLiteral("\"%1\" of another type kept unread").arg(key));
    unread.insert(key, *it);
    return out;
  }
  auto note = [&key] { records::logOnce(QStringLiteral("faulty record of \"%1\" kept unread").arg(key)); };
  if (isArray) {
    QVariantList faulty;
    for (const QVariant& r : it->toList()) {
      if (auto layer = read(objects, r))
        out.push_back(std::move(layer));
      else faulty.append(r);
    }
    if (!faulty.isEmpty()) {
      note();
      unread.insert(key, faulty);
    }
    return out;
  }
  const QVariantMap all = it->toMap();
  QVariantMap faulty;
  for (auto r = all.cbegin(); r != all.cend(); ++r) {
    if (auto layer = read(objects, r.value()))
      out.push_back(std::move(layer));
    else faulty.insert(r.key(), r.value());
  }
  // A faulty record keeps its key, so no object read here may take it.
  if (uniqueIds) {
    QSet<QString> used;
    for (auto k = faulty.keyBegin(); k != faulty.keyEnd(); ++k) used.insert(*k);
    for (auto& layer : out) ensureUniqueId(idOf(*layer), used);
  }
  if (!faulty.isEmpty()) {
    note();
    unread.insert(key, faulty);
  }
  return out;
}

// buildKind with the records read side by side first: `prepare` reads one
// record's values without touching a layer or the canvas (on the thread
// pool too), `make` makes the layer from them here, in buildKind's order.
template <class L, class Prepare, class Make>
std::vector<std::shared_ptr<L>> buildKindSideBySide(QVObjectsContext& objects, const QVariantMap& page,
                                                    const QString& key, bool isArray, Prepare prepare,
                                                    Make make, bool uniqueIds, QVariantMap& unread) {
  using Prepared = decltype(prepare(std::as_const(objects), QVariant()));
  // The records in the order buildKind takes them; read on several threads,
  // so only through const references (nothing may detach).
  std::vector<const QVariant*> records;
  const auto it = page.constFind(key);
  if (it != page.cend()) {
    if (const QVariantList* list = isArray ? plist::arrayValue(&*it) : nullptr)
      for (const QVariant& r : *list) records.push_back(&r);
    if (const QVariantMap* map = isArray ? nullptr : plist::dictValue(&*it))
      for (const QVariant& r : *map) records.push_back(&r);
  }
  std::vector<Prepared> prepared(records.size());
  const QVObjectsContext& shared = objects;
  records::inChunks(qsizetype(records.size()), 128, [&](qsizetype begin, qsizetype end) {
    for (qsizetype i = begin; i < end; ++i) prepared[size_t(i)] = prepare(shared, *records[size_t(i)]);
  });
  size_t next = 0;
  auto read = [&](QVObjectsContext& o, const QVariant& r) -> std::shared_ptr<L> {
    // A list of another element type (never read from a file) is taken here.
    Prepared p = next < prepared.size() ? std::move(prepared[next]) : prepare(std::as_const(o), r);
    ++next;
    return p ? make(o, *p) : nullptr;
  };
  return buildKind<L>(objects, page, key, isArray, read, uniqueIds, unread);
}

qint64 nextNumberOf(const QStringList& numbers) { return pdfdata::nextNumber(numbers); }

QString chosenPath(const QVObjectsContext& objects, int loadDataFrom) {
  return loadDataFrom == LOAD_DATA_FROM_DEVICE ? QVPlistPdfLayers::getLocalPdfPlistWithFullPath(objects)
                                               : QVPlistPdfLayers::getServerPdfPlistWithFullPath(objects);
}

void keepUnread(QVObjectsContext& objects, const QVariantMap& records) {
  objects.unreadRecords() = {QVPlistPdfLayers::getLocalPdfPlistWithFullPath(objects), objects.currentPageNo(),
                             records};
}

// A page's scales for this canvas: the stored "PdfScaleToScale1", or this
// canvas's own when none was stored (the stored lengths are then taken as
// they are), and the drawing scale in millimetres per unit of this canvas,
// so that every measured length stays what it was on the writing device.
pdfdata::PageScales canvasScales(const QVObjectsContext& objects, const QVariant& generalInfo) {
  pdfdata::PageScales s = pdfdata::readScales(generalInfo);
  const double current = objects.pdfScaleToScale1();
  if (!s.isScaleToScale1Stored) {
    s.scaleToScale1FromPlist = float(current);
    return s;
  }
  const double ratio = double(s.scaleToScale1FromPlist) / current;
  if (s.isDrawingScaleStored && std::isfinite(ratio) && ratio > 0) {
    const double converted = s.drawingScale / ratio;
    if (std::isfinite(converted) && converted != 0) s.drawingScale = converted;
  }
  return s;
}

}  // namespace

QVShapeLayerArray QVShapeLayerArray::initWithDictionary(QVObjectsContext& objects, const QVariantMap& page,
                                                        QVariantMap& unread) {
  auto prepare = [](const QVObjectsContext& o, const QVariant& r) -> std::optional<QVShapeLayer::Record> {
    const QVariantMap* d = plist::dictValue(&r);
    return d ? QVShapeLayer::readRecord(o, *d) : std::nullopt;
  };
  return {buildKindSideBySide<QVShapeLayer>(objects, page, pdfdata::kShapes, true, prepare,
                                            QVShapeLayer::initWithRecord, false, unread)};
}

QVCameraLayerArray QVCameraLayerArray::initWithDictionary(QVObjectsContext& objects, const QVariantMap& page,
                                                          QVariantMap& unread) {
  auto prepare = [](const QVObjectsContext&, const QVariant& r) { return QVCameraLayer::readRecord(r); };
  return {buildKindSideBySide<QVCameraLayer>(objects, page, pdfdata::kCameras, false, prepare,
                                             QVCameraLayer::initWithRecord, true, unread)};
}

QVTextLayerArray QVTextLayerArray::initWithDictionary(QVObjectsContext& objects, const QVariantMap& page,
                                                      QVariantMap& unread) {
  return {buildKindSideBySide<QVTextLayer>(objects, page, pdfdata::kTexts, false, readTextInfo,
                                           QVTextLayer::initWithTextInfo, true, unread)};
}

QVSymbolLayerArray QVSymbolLayerArray::initWithDictionary(QVObjectsContext& objects, const QVariantMap& page,
                                                          QVariantMap& unread) {
  QVHelper::instance();  // the symbol records' readers look up the symbols folder there
  QVSymbolLayer::IconsRead icons;
  auto prepare = [](const QVObjectsContext&, const QVariant& r) { return QVSymbolLayer::readRecord(r); };
  auto make = [&icons](QVObjectsContext& o, const QVSymbolLayer::Record& r) {
    return QVSymbolLayer::initWithRecord(o, r, &icons);
  };
  return {buildKindSideBySide<QVSymbolLayer>(objects, page, pdfdata::kSymbols, false, prepare, make, true,
                                             unread)};
}

QString QVPlistPdfLayers::getLocalPdfPlistWithFullPath(const QVObjectsContext& objects) {
  return objects.currentDrawingDataPathFile(pdfdata::localFileName(objects.currentPdfBaseName()));
}

QString QVPlistPdfLayers::getServerPdfPlistWithFullPath(const QVObjectsContext& objects) {
  return objects.currentDrawingDataPathFile(getServerPdfPlistWithoutPath(objects));
}

QString QVPlistPdfLayers::getServerPdfPlistWithoutPath(const QVObjectsContext& objects) {
  return pdfdata::serverFileName(objects.currentPdfBaseName());
}

std::optional<QVariantMap> QVPlistPdfLayers::updateWithCurrentPdfPlistDataWithScaleValues(int loadDataFrom) {
  auto root = pdfdata::readRoot(chosenPath(*objects_, loadDataFrom));
  if (!root) return std::nullopt;
  if (!pdfdata::hasVersion(*root)) {
    initObjectsWithVer3_0Plist(*objects_, loadDataFrom);
    isOlderLayoutRead = true;
    return std::nullopt;
  }
  auto page = pdfdata::pageRecord(*root, objects_->currentPageNo());
  if (!page) return std::nullopt;
  const pdfdata::PageScales s = canvasScales(*objects_, page->value(pdfdata::kGeneralInfo));
  scaleToScale1FromPlist = s.scaleToScale1FromPlist;
  drawingScale = s.drawingScale;
  return page;
}

void QVPlistPdfLayers::updateWithCurrentPdfPlistDataObjects(const QVariantMap& page) {
  // The record readers convert canvas lengths with the page's scales, which
  // the loader has put into the drawing screen.
  shapeLayerArray = QVShapeLayerArray::initWithDictionary(*objects_, page, unreadRecords);
  cameraLayerArray = QVCameraLayerArray::initWithDictionary(*objects_, page, unreadRecords);
  textLayerArray = QVTextLayerArray::initWithDictionary(*objects_, page, unreadRecords);
  symbolLayerArray = QVSymbolLayerArray::initWithDictionary(*objects_, page, unreadRecords);
}

void QVPlistPdfLayers::initObjectsWithLocalOrServerPdfPlist(QVObjectsContext& objects) {
  const int from = objects.loadDataFrom();
  if (from == LOAD_DATA_FROM_DEVICE) {
    loadDataFromWhere(objects, pdfdata::exists(getLocalPdfPlistWithFullPath(objects))
                                   ? LOAD_DATA_FROM_DEVICE
                                   : LOAD_DATA_FROM_SERVER);
  } else if (from == LOAD_DATA_FROM_SERVER) {
    loadDataFromWhere(objects, LOAD_DATA_FROM_SERVER);
  }
}

void QVPlistPdfLayers::loadDataFromWhere(QVObjectsContext& objects, int loadDataFrom) {
  QVPlistPdfLayers holder(objects);
  auto page = holder.updateWithCurrentPdfPlistDataWithScaleValues(loadDataFrom);
  if (holder.isOlderLayoutRead) return;  // it set the scales, objects and unread records
  objects.setPdfScaleToScale1FromPlist(holder.scaleToScale1FromPlist);
  objects.setUserDrawingScale(holder.drawingScale);
  if (page) {
    holder.updateWithCurrentPdfPlistDataObjects(*page);
    addLayersToPdf(objects, holder);
  }
  keepUnread(objects, holder.unreadRecords);
}

void QVPlistPdfLayers::addLayersToPdf(QVObjectsContext& objects, const QVPlistPdfLayers& layers) {
  Layer* canvas = objects.canvasLayer();
  QStringList cameraNumbers, captions;
  for (const auto& s : layers.shapeLayerArray.shapeLayers)
    if (canvas) canvas->addSublayer(s);
  for (const auto& c : layers.cameraLayerArray.cameraLayers) {
    if (canvas) canvas->addSublayer(c);
    cameraNumbers << c->number;
  }
  for (const auto& t : layers.textLayerArray.textLayers)
    if (canvas) canvas->addSublayer(t);
  for (const auto& s : layers.symbolLayerArray.symbolLayers) {
    if (canvas) canvas->addSublayer(s);
    captions << s->captionText();
  }
  objects.setCameraNumber(nextNumberOf(cameraNumbers));
  objects.setSymbolTextNextNumber(nextNumberOf(captions));
}

void QVPlistPdfLayers::initObjectsWithVer3_0Plist(QVObjectsContext& objects, int loadDataFrom) {
  const QString path = chosenPath(objects, loadDataFrom);
  keepUnread(objects, QVariantMap());
  if (!pdfdata::exists(path)) return;
  const QVariantMap root = pdfdata::readRoot(path).value_or(QVariantMap());
  const QVariantMap entry =
      pdfdata::olderLayoutEntry(root, objects.currentPdfBaseName()).value_or(QVariantMap());
  const pdfdata::PageScales s = canvasScales(objects, entry.value(pdfdata::kGeneralInfo));
  objects.setPdfScaleToScale1FromPlist(s.scaleToScale1FromPlist);
  objects.setUserDrawingScale(s.drawingScale);

  // The same records as a page's, straight onto the canvas. The layout has
  // no symbols, but a file that holds them keeps them: they are shown and
  // go into the page at the next save.
  QVPlistPdfLayers holder(objects);
  holder.updateWithCurrentPdfPlistDataObjects(entry);
  Layer* canvas = objects.canvasLayer();
  QStringList numbers, captions;
  for (const auto& l : holder.shapeLayerArray.shapeLayers)
    if (canvas) canvas->addSublayer(l);
  for (const auto& l : holder.cameraLayerArray.cameraLayers) {
    if (canvas) canvas->addSublayer(l);
    numbers << l->number;
  }
  objects.setCameraNumber(nextNumberOf(numbers));
  for (const auto& l : holder.textLayerArray.textLayers)
    if (canvas) canvas->addSublayer(l);
  for (const auto& l : holder.symbolLayerArray.symbolLayers) {
    if (canvas) canvas->addSublayer(l);
    captions << l->captionText();
  }
  if (!holder.symbolLayerArray.symbolLayers.empty()) objects.setSymbolTextNextNumber(nextNumberOf(captions));
  keepUnread(objects, holder.unreadRecords);
}

QVariantMap QVPlistPdfLayers::getCurrentPageRecord(const QVObjectsContext& objects) {
  QVariantList shapes;
  QVariantMap texts, cameras, symbols;
  // Objects read from a page come in the order of their ids, so each one
  // is put in at the end without searching the map; a later one still
  // finds its place.
  if (Layer* canvas = objects.canvasLayer()) {
    shapes.reserve(qsizetype(canvas->sublayers().size()));
    for (const auto& sub : canvas->sublayers()) {
      Layer* l = sub.get();
      if (auto* s = dynamic_cast<QVShapeLayer*>(l)) {
        if (!s->isPlacedFromXml()) shapes.append(s->getDictionary());
      } else if (auto* t = dynamic_cast<QVTextLayer*>(l)) {
        texts.insert(texts.cend(), t->textId, t->getDictionary());
      } else if (auto* c = dynamic_cast<QVCameraLayer*>(l)) {
        cameras.insert(cameras.cend(), c->cameraId, c->getDictionary());
      } else if (auto* y = dynamic_cast<QVSymbolLayer*>(l)) {
        symbols.insert(symbols.cend(), y->symbolId, y->getDictionary());
      }
    }
  }
  return QVariantMap{
      {pdfdata::kGeneralInfo, pdfdata::generalInfo(objects.pdfScale(), objects.pdfScaleToScale1(),
                                                   objects.userDrawingScale(), objects.applicationTitle())},
      {pdfdata::kShapes, shapes},
      {pdfdata::kSymbols, symbols},
      {pdfdata::kCameras, cameras},
      {pdfdata::kTexts, texts}};
}

bool QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(QVObjectsContext& objects,
                                                         std::function<void()> onFailed) {
  const QString path = getLocalPdfPlistWithFullPath(objects);
  if (path.isEmpty() || !objects.canvasLayer()) return false;
  const int pageNo = objects.currentPageNo();
  QVariantMap page = getCurrentPageRecord(objects);
  const QVObjectsContext::UnreadRecords& unread = objects.unreadRecords();
  if (unread.localPath == path && unread.pageNo == pageNo && !unread.records.isEmpty())
    page = pdfdata::withUnreadRecords(page, unread.records);
  // The write is done on the writer thread. When it fails the drawing counts
  // as changed again, so the next save writes it again: its objects are
  // still on the canvas.
  // The context may be gone by then (a closed screen), or hold other values.
  QVDrawingContext* state = objects.drawing();
  auto markChanged = [context = &objects, alive = objects.lifetime(), state, path,
                      onFailed = std::move(onFailed)] {
    if (!alive.expired() && state && context->drawing() == state &&
        getLocalPdfPlistWithFullPath(*context) == path)
      state->setIsPdfDataUpdated(true);
    if (onFailed) onFailed();
  };
  const int pageCount = state ? int(state->nTotalPages()) : pageNo;
  return pdfdata::writePage(path, objects.currentPdfBaseName(), pageNo, page, markChanged,
                            getServerPdfPlistWithFullPath(objects), std::max(pageCount, pageNo));
}

void QVPlistPdfLayers::removeAllCurrentDrawingObjects(const QVObjectsContext& objects) {
  if (auto* overlay = objects.subSymbolsLayer()) overlay->hide();
  Layer* canvas = objects.canvasLayer();
  if (!canvas) return;
  canvas->removeSublayersWhere([](const Layer* l) {
    if (!isPelkoLayer(l)) return false;
    auto* s = dynamic_cast<const QVShapeLayer*>(l);
    return !(s && s->isPlacedFromXml());
  });
}

bool QVPlistPdfLayers::isPelkoLayer(const Layer* layer) { return QVAnnotationLayer::isPelkoLayer(layer); }
