#include "document/QVPlistPdfLayers.h"

#include <algorithm>

#include <QSet>

#include "document/QVObjectsContext.h"
#include "document/QVPdfDataFile.h"
#include "document/QVSubSymbolsLayer.h"
#include "platform/Files.h"
#include "platform/Plist.h"

namespace {

// What one kind's list needs: the key of its records in the page, and how a
// record becomes a layer (null for a faulty record).
template <class L>
using Reader = std::shared_ptr<L> (*)(const QVariant&);

std::shared_ptr<QVShapeLayer> readShape(const QVariant& r) {
  if (plist::kindOf(r) != plist::Kind::Dict) return nullptr;
  return QVShapeLayer::initWithDictionary(r.toMap());
}

std::shared_ptr<QVTextLayer> readText(const QVariant& r) {
  auto info = QVTextInfo::initWithTextDictionary(r);
  return info ? QVTextLayer::initWithTextInfo(*info) : nullptr;
}

// Gives an object a fresh id when it has none or shares one with an object
// of its kind read before it: objects are filed by id, and two with one id
// would merge into one at the next save.
void ensureUniqueId(QString& id, QSet<QString>& used) {
  if (id.isEmpty() || used.contains(id)) id = objctx::uniqueId();
  used.insert(id);
}

QString& idOf(QVShapeLayer&) {
  static QString unused;  // shapes get ids from their reader
  return unused;
}
QString& idOf(QVCameraLayer& c) { return c.cameraId; }
QString& idOf(QVTextLayer& t) { return t.textId; }
QString& idOf(QVSymbolLayer& s) { return s.symbolId; }

// The records of a kind in page order: the array's elements, or a
// dictionary's values. Nothing when the value is of the wrong kind.
std::optional<QVariantList> recordsOf(const QVariantMap& page, const QString& key, bool isArray) {
  auto it = page.constFind(key);
  if (it == page.cend()) return QVariantList();
  if (isArray) {
    if (plist::kindOf(*it) != plist::Kind::Array) return std::nullopt;
    return it->toList();
  }
  if (plist::kindOf(*it) != plist::Kind::Dict) return std::nullopt;
  return it->toMap().values();
}

// Builds the layers of one kind; stops at the first faulty record and says
// how many were read before it.
template <class L>
bool buildKind(const QVariantList& records, Reader<L> read, bool uniqueIds,
               std::vector<std::shared_ptr<L>>& out, qsizetype& readCount) {
  QSet<QString> used;
  for (readCount = 0; readCount < records.size(); ++readCount) {
    auto layer = read(records[readCount]);
    if (!layer) return false;
    if (uniqueIds) ensureUniqueId(idOf(*layer), used);
    out.push_back(layer);
  }
  return true;
}

template <class L>
std::optional<std::vector<std::shared_ptr<L>>> buildAll(const QVariantMap& page, const QString& key,
                                                        bool isArray, Reader<L> read, bool uniqueIds) {
  auto records = recordsOf(page, key, isArray);
  if (!records) return std::nullopt;
  std::vector<std::shared_ptr<L>> out;
  qsizetype n = 0;
  if (!buildKind(*records, read, uniqueIds, out, n)) return std::nullopt;
  return out;
}

qint64 nextNumberOf(const QStringList& numbers) { return pdfdata::nextNumber(numbers); }

QString dataFilePath(const QString& name) {
  const QString folder = objctx::pathPdfDataPlists();
  if (folder.isEmpty() || objctx::currentPdfBaseName().isEmpty()) return QString();
  return files::joinInside(folder, name);
}

QString chosenPath(int loadDataFrom) {
  return loadDataFrom == LOAD_DATA_FROM_DEVICE ? QVPlistPdfLayers::getLocalPdfPlistWithFullPath()
                                               : QVPlistPdfLayers::getServerPdfPlistWithFullPath();
}

// The records that a fault kept from becoming objects, for the page that was
// read last; the writer puts them back when it writes that page.
struct Unread {
  QString localPath;
  int pageNo = 0;
  QVariantMap records;
};
Unread& unread() {
  static Unread u;
  return u;
}

void keepUnread(const QVariantMap& records) {
  unread() = Unread{QVPlistPdfLayers::getLocalPdfPlistWithFullPath(), objctx::currentPageNo(), records};
}

}  // namespace

std::optional<QVShapeLayerArray> QVShapeLayerArray::initWithDictionary(const QVariantMap& page) {
  auto layers = buildAll<QVShapeLayer>(page, pdfdata::kShapes, true, readShape, false);
  if (!layers) return std::nullopt;
  return QVShapeLayerArray{std::move(*layers)};
}

std::optional<QVCameraLayerArray> QVCameraLayerArray::initWithDictionary(const QVariantMap& page) {
  auto layers = buildAll<QVCameraLayer>(page, pdfdata::kCameras, false, QVCameraLayer::initWithDictionary, true);
  if (!layers) return std::nullopt;
  return QVCameraLayerArray{std::move(*layers)};
}

std::optional<QVTextLayerArray> QVTextLayerArray::initWithDictionary(const QVariantMap& page) {
  auto layers = buildAll<QVTextLayer>(page, pdfdata::kTexts, false, readText, true);
  if (!layers) return std::nullopt;
  return QVTextLayerArray{std::move(*layers)};
}

std::optional<QVSymbolLayerArray> QVSymbolLayerArray::initWithDictionary(const QVariantMap& page) {
  auto layers = buildAll<QVSymbolLayer>(page, pdfdata::kSymbols, false, QVSymbolLayer::initWithDictionary, true);
  if (!layers) return std::nullopt;
  return QVSymbolLayerArray{std::move(*layers)};
}

QString QVPlistPdfLayers::getLocalPdfPlistWithFullPath() {
  return dataFilePath(pdfdata::localFileName(objctx::currentPdfBaseName()));
}

QString QVPlistPdfLayers::getServerPdfPlistWithFullPath() {
  return dataFilePath(getServerPdfPlistWithoutPath());
}

QString QVPlistPdfLayers::getServerPdfPlistWithoutPath() {
  return pdfdata::serverFileName(objctx::currentPdfBaseName());
}

std::optional<QVariantMap> QVPlistPdfLayers::updateWithCurrentPdfPlistDataWithScaleValues(int loadDataFrom) {
  auto root = pdfdata::readRoot(chosenPath(loadDataFrom));
  if (!root) return std::nullopt;
  if (!pdfdata::hasVersion(*root)) {
    initObjectsWithVer3_0Plist(loadDataFrom);
    isOlderLayoutRead = true;
    return std::nullopt;
  }
  auto page = pdfdata::pageRecord(*root, objctx::currentPageNo());
  if (!page) return std::nullopt;
  const pdfdata::PageScales s = pdfdata::readScales(page->value(pdfdata::kGeneralInfo));
  scaleToScale1FromPlist = s.scaleToScale1FromPlist;
  drawingScale = s.drawingScale;
  return page;
}

void QVPlistPdfLayers::updateWithCurrentPdfPlistDataObjects(const QVariantMap& page) {
  const QString kinds[] = {pdfdata::kShapes, pdfdata::kCameras, pdfdata::kTexts, pdfdata::kSymbols};
  int done = 0;
  if (auto a = QVShapeLayerArray::initWithDictionary(page)) {
    shapeLayerArray = std::move(*a);
    ++done;
    if (auto b = QVCameraLayerArray::initWithDictionary(page)) {
      cameraLayerArray = std::move(*b);
      ++done;
      if (auto c = QVTextLayerArray::initWithDictionary(page)) {
        textLayerArray = std::move(*c);
        ++done;
        if (auto d = QVSymbolLayerArray::initWithDictionary(page)) {
          symbolLayerArray = std::move(*d);
          ++done;
        }
      }
    }
  }
  for (int i = done; i < 4; ++i)
    if (page.contains(kinds[i])) unreadRecords.insert(kinds[i], page.value(kinds[i]));
}

void QVPlistPdfLayers::initObjectsWithLocalOrServerPdfPlist() {
  const int from = objctx::loadDataFrom();
  if (from == LOAD_DATA_FROM_DEVICE) {
    loadDataFromWhere(pdfdata::exists(getLocalPdfPlistWithFullPath()) ? LOAD_DATA_FROM_DEVICE
                                                                     : LOAD_DATA_FROM_SERVER);
  } else if (from == LOAD_DATA_FROM_SERVER) {
    loadDataFromWhere(LOAD_DATA_FROM_SERVER);
  }
}

void QVPlistPdfLayers::loadDataFromWhere(int loadDataFrom) {
  QVPlistPdfLayers holder;
  auto page = holder.updateWithCurrentPdfPlistDataWithScaleValues(loadDataFrom);
  if (holder.isOlderLayoutRead) return;  // it set the scales, objects and unread records
  objctx::setPdfScaleToScale1FromPlist(holder.scaleToScale1FromPlist);
  objctx::setUserDrawingScale(holder.drawingScale);
  if (page) {
    holder.updateWithCurrentPdfPlistDataObjects(*page);
    addLayersToPdf(holder);
  }
  keepUnread(holder.unreadRecords);
}

void QVPlistPdfLayers::addLayersToPdf(const QVPlistPdfLayers& layers) {
  Layer* canvas = objctx::canvasLayer();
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
  objctx::setCameraNumber(nextNumberOf(cameraNumbers));
  objctx::setSymbolTextNextNumber(nextNumberOf(captions));
}

void QVPlistPdfLayers::initObjectsWithVer3_0Plist(int loadDataFrom) {
  const QString path = chosenPath(loadDataFrom);
  QVariantMap unreadRecords;
  keepUnread(unreadRecords);
  if (!pdfdata::exists(path)) return;
  const QVariantMap root = pdfdata::readRoot(path).value_or(QVariantMap());
  const QVariantMap entry = pdfdata::olderLayoutEntry(root, objctx::currentPdfBaseName()).value_or(QVariantMap());
  const pdfdata::PageScales s = pdfdata::readScales(entry.value(pdfdata::kGeneralInfo));
  objctx::setPdfScaleToScale1FromPlist(s.scaleToScale1FromPlist);
  objctx::setUserDrawingScale(s.drawingScale);
  Layer* canvas = objctx::canvasLayer();

  // Each kind straight onto the canvas; at a fault the rest of that kind and
  // the later kinds stay unread, and are kept.
  struct Kind {
    QString key;
    bool isArray;
  } kinds[] = {{pdfdata::kShapes, true}, {pdfdata::kCameras, false}, {pdfdata::kTexts, false}};
  bool faulted = false;
  for (const Kind& k : kinds) {
    if (faulted) {
      if (entry.contains(k.key)) unreadRecords.insert(k.key, entry.value(k.key));
      continue;
    }
    auto records = recordsOf(entry, k.key, k.isArray);
    if (!records) {
      unreadRecords.insert(k.key, entry.value(k.key));
      faulted = true;
      continue;
    }
    qsizetype n = 0;
    bool ok = true;
    if (k.key == pdfdata::kShapes) {
      std::vector<std::shared_ptr<QVShapeLayer>> out;
      ok = buildKind<QVShapeLayer>(*records, readShape, false, out, n);
      for (auto& l : out)
        if (canvas) canvas->addSublayer(l);
    } else if (k.key == pdfdata::kCameras) {
      std::vector<std::shared_ptr<QVCameraLayer>> out;
      ok = buildKind<QVCameraLayer>(*records, QVCameraLayer::initWithDictionary, true, out, n);
      QStringList numbers;
      for (auto& l : out) {
        if (canvas) canvas->addSublayer(l);
        numbers << l->number;
      }
      objctx::setCameraNumber(nextNumberOf(numbers));
    } else {
      std::vector<std::shared_ptr<QVTextLayer>> out;
      ok = buildKind<QVTextLayer>(*records, readText, true, out, n);
      for (auto& l : out)
        if (canvas) canvas->addSublayer(l);
    }
    if (!ok) {
      faulted = true;
      // The records from the faulty one on, as they were filed.
      const QVariant stored = entry.value(k.key);
      if (k.isArray) {
        unreadRecords.insert(k.key, stored.toList().mid(n));
      } else {
        const QVariantMap all = stored.toMap();
        QVariantMap rest;
        qsizetype i = 0;
        for (auto it = all.cbegin(); it != all.cend(); ++it, ++i)
          if (i >= n) rest.insert(it.key(), it.value());
        unreadRecords.insert(k.key, rest);
      }
    }
  }
  keepUnread(unreadRecords);
}

QVariantMap QVPlistPdfLayers::getCurrentPageRecord() {
  QVariantList shapes;
  QVariantMap texts, cameras, symbols;
  if (Layer* canvas = objctx::canvasLayer()) {
    shapes.reserve(qsizetype(canvas->sublayers().size()));
    for (const auto& sub : canvas->sublayers()) {
      Layer* l = sub.get();
      if (auto* s = dynamic_cast<QVShapeLayer*>(l)) {
        if (!s->isPlacedFromXml()) shapes.append(s->getDictionary());
      } else if (auto* t = dynamic_cast<QVTextLayer*>(l)) {
        texts.insert(t->textId, t->getDictionary());
      } else if (auto* c = dynamic_cast<QVCameraLayer*>(l)) {
        cameras.insert(c->cameraId, c->getDictionary());
      } else if (auto* y = dynamic_cast<QVSymbolLayer*>(l)) {
        symbols.insert(y->symbolId, y->getDictionary());
      }
    }
  }
  auto* state = QVPdfContainerState::instance();
  return QVariantMap{
      {pdfdata::kGeneralInfo, pdfdata::generalInfo(state->pdfScale(), state->pdfScaleToScale1(),
                                                   state->userDrawingScale(), objctx::applicationTitle())},
      {pdfdata::kShapes, shapes},
      {pdfdata::kSymbols, symbols},
      {pdfdata::kCameras, cameras},
      {pdfdata::kTexts, texts}};
}

bool QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist() {
  const QString path = getLocalPdfPlistWithFullPath();
  if (path.isEmpty() || !objctx::canvasLayer()) return false;
  const int pageNo = objctx::currentPageNo();
  QVariantMap page = getCurrentPageRecord();
  if (unread().localPath == path && unread().pageNo == pageNo && !unread().records.isEmpty())
    page = pdfdata::withUnreadRecords(page, unread().records);
  // The write is done on the writer thread. When it fails the drawing counts
  // as changed again, so the next save writes it again: its objects are
  // still on the canvas.
  QVPdfContainerState* state = QVPdfContainerState::instance();
  auto markChanged = [state, path] {
    if (state && QVPdfContainerState::instance() == state && getLocalPdfPlistWithFullPath() == path)
      state->setIsPdfDataUpdated(true);
  };
  const int pageCount = state ? int(state->nTotalPages()) : pageNo;
  return pdfdata::writePage(path, objctx::currentPdfBaseName(), pageNo, page, markChanged,
                            getServerPdfPlistWithFullPath(), std::max(pageCount, pageNo));
}

void QVPlistPdfLayers::removeAllCurrentDrawingObjects() {
  if (auto* overlay = objctx::subSymbolsLayer()) overlay->hide();
  Layer* canvas = objctx::canvasLayer();
  if (!canvas) return;
  const auto snapshot = canvas->sublayers();
  for (const auto& l : snapshot) {
    if (!isPelkoLayer(l.get())) continue;
    if (auto* s = dynamic_cast<QVShapeLayer*>(l.get()); s && s->isPlacedFromXml()) continue;
    l->removeFromSuperlayer();
  }
}

bool QVPlistPdfLayers::isPelkoLayer(const Layer* layer) { return QVAnnotationLayer::isPelkoLayer(layer); }
