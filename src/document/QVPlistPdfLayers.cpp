#include "document/QVPlistPdfLayers.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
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
template <class L, class Read>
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
    used.reserve(qsizetype(out.size()) + faulty.size());
    for (auto k = faulty.keyBegin(); k != faulty.keyEnd(); ++k) used.insert(*k);
    for (auto& layer : out) ensureUniqueId(idOf(*layer), used);
  }
  if (!faulty.isEmpty()) {
    note();
    unread.insert(key, faulty);
  }
  return out;
}

// One kind's layers, made side by side with the other kinds' first: `build`
// reads a record and makes its layer (null for a faulty one) on the thread
// pool too, as a layer not yet on the canvas touches nothing shared; take()
// then hands them to buildKind in its order, and the canvas gets them on
// this thread.
class KindPass {
 public:
  virtual ~KindPass() = default;
  size_t count() const { return records_.size(); }
  virtual void make(size_t i) = 0;

 protected:
  // The records in the order buildKind takes them; read on several
  // threads, so only through const references (nothing may detach).
  std::vector<const QVariant*> records_;
};

template <class L>
class Kind : public KindPass {
 public:
  using Build = std::function<std::shared_ptr<L>(const QVariant&)>;
  Kind(const QVariantMap& page, const QString& key, bool isArray, bool uniqueIds, Build build)
      : key_(key), isArray_(isArray), uniqueIds_(uniqueIds), build_(std::move(build)) {
    const auto it = page.constFind(key);
    if (it != page.cend()) {
      if (const QVariantList* list = isArray ? plist::arrayValue(&*it) : nullptr)
        for (const QVariant& r : *list) records_.push_back(&r);
      if (const QVariantMap* map = isArray ? nullptr : plist::dictValue(&*it))
        for (const QVariant& r : *map) records_.push_back(&r);
    }
    made_.resize(records_.size());
  }
  void make(size_t i) override { made_[i] = build_(*records_[i]); }
  std::vector<std::shared_ptr<L>> take(QVObjectsContext& objects, const QVariantMap& page,
                                       QVariantMap& unread) {
    size_t next = 0;
    auto read = [&](QVObjectsContext&, const QVariant& r) -> std::shared_ptr<L> {
      // A list of another element type (never read from a file) is taken here.
      return next < made_.size() ? std::move(made_[next++]) : build_(r);
    };
    return buildKind<L>(objects, page, key_, isArray_, read, uniqueIds_, unread);
  }

 private:
  QString key_;
  bool isArray_, uniqueIds_;
  Build build_;
  std::vector<std::shared_ptr<L>> made_;
};

// Every kind's records in one pass over the thread pool: one start of the
// helpers, and no kind waits for the last piece of the one before it.
void makeSideBySide(std::initializer_list<KindPass*> kinds) {
  size_t total = 0;
  for (KindPass* k : kinds) total += k->count();
  records::inChunks(qsizetype(total), 16, [&](qsizetype begin, qsizetype end) {
    for (auto i = size_t(begin); i < size_t(end); ++i) {
      size_t at = i;
      for (KindPass* k : kinds) {
        if (at < k->count()) {
          k->make(at);
          break;
        }
        at -= k->count();
      }
    }
  });
}

Kind<QVShapeLayer> shapeKind(QVObjectsContext& objects, const QVariantMap& page) {
  return {page, pdfdata::kShapes, true, false,
          [&objects](const QVariant& r) -> std::shared_ptr<QVShapeLayer> {
            const QVariantMap* d = plist::dictValue(&r);
            auto record = d ? QVShapeLayer::readRecord(objects, *d) : std::nullopt;
            return record ? QVShapeLayer::initWithRecord(objects, *record) : nullptr;
          }};
}

Kind<QVCameraLayer> cameraKind(QVObjectsContext& objects, const QVariantMap& page) {
  return {page, pdfdata::kCameras, false, true,
          [&objects](const QVariant& r) -> std::shared_ptr<QVCameraLayer> {
            auto record = QVCameraLayer::readRecord(r);
            return record ? QVCameraLayer::initWithRecord(objects, *record) : nullptr;
          }};
}

Kind<QVTextLayer> textKind(QVObjectsContext& objects, const QVariantMap& page) {
  return {page, pdfdata::kTexts, false, true, [&objects](const QVariant& r) -> std::shared_ptr<QVTextLayer> {
            auto info = readTextInfo(objects, r);
            return info ? QVTextLayer::initWithTextInfo(objects, *info) : nullptr;
          }};
}

Kind<QVSymbolLayer> symbolKind(QVObjectsContext& objects, const QVariantMap& page) {
  QVHelper::instance();  // the symbol records' readers look up the symbols folder there
  auto icons = std::make_shared<QVSymbolLayer::IconsRead>();
  return {page, pdfdata::kSymbols, false, true,
          [&objects, icons](const QVariant& r) -> std::shared_ptr<QVSymbolLayer> {
            auto record = QVSymbolLayer::readRecord(r);
            return record ? QVSymbolLayer::initWithRecord(objects, *record, icons.get()) : nullptr;
          }};
}

// One kind read on its own.
template <class L>
std::vector<std::shared_ptr<L>> madeAlone(Kind<L>& kind, QVObjectsContext& objects, const QVariantMap& page,
                                          QVariantMap& unread) {
  makeSideBySide({&kind});
  return kind.take(objects, page, unread);
}

QVCameraLayerArray takeCameras(Kind<QVCameraLayer>& kind, QVObjectsContext& objects, const QVariantMap& page,
                               QVariantMap& unread) {
  auto cameras = kind.take(objects, page, unread);
  // A camera made is shown unselected.
  if (!cameras.empty())
    if (auto* overlay = objects.subSymbolsLayer()) overlay->hide();
  return {std::move(cameras)};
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
  auto kind = shapeKind(objects, page);
  return {madeAlone(kind, objects, page, unread)};
}

QVCameraLayerArray QVCameraLayerArray::initWithDictionary(QVObjectsContext& objects, const QVariantMap& page,
                                                          QVariantMap& unread) {
  auto kind = cameraKind(objects, page);
  makeSideBySide({&kind});
  return takeCameras(kind, objects, page, unread);
}

QVTextLayerArray QVTextLayerArray::initWithDictionary(QVObjectsContext& objects, const QVariantMap& page,
                                                      QVariantMap& unread) {
  auto kind = textKind(objects, page);
  return {madeAlone(kind, objects, page, unread)};
}

QVSymbolLayerArray QVSymbolLayerArray::initWithDictionary(QVObjectsContext& objects, const QVariantMap& page,
                                                          QVariantMap& unread) {
  auto kind = symbolKind(objects, page);
  return {madeAlone(kind, objects, page, unread)};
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
  auto shapes = shapeKind(*objects_, page);
  auto cameras = cameraKind(*objects_, page);
  auto texts = textKind(*objects_, page);
  auto symbols = symbolKind(*objects_, page);
  makeSideBySide({&shapes, &cameras, &texts, &symbols});
  shapeLayerArray = {shapes.take(*objects_, page, unreadRecords)};
  cameraLayerArray = takeCameras(cameras, *objects_, page, unreadRecords);
  textLayerArray = {texts.take(*objects_, page, unreadRecords)};
  symbolLayerArray = {symbols.take(*objects_, page, unreadRecords)};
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
