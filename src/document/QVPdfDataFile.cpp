#include "document/QVPdfDataFile.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <limits>
#include <memory>
#include <cmath>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/NumberText.h"
#include "platform/Plist.h"

namespace pdfdata {

QString localFileName(const QString& baseName) { return baseName + QStringLiteral("_Local.plist"); }

QString serverFileName(const QString& baseName) { return baseName + QStringLiteral(".plist"); }

PageScales readScales(const QVariant& generalInfo) {
  PageScales s;
  if (plist::kindOf(generalInfo) != plist::Kind::Dict) return s;
  const QVariantMap info = generalInfo.toMap();
  // Single precision, as the writer stores it; a value that does not fit a
  // float is as unusable as a missing one.
  if (auto v = plist::real(info, QStringLiteral("PdfScaleToScale1"))) {
    const float f = static_cast<float>(*v);
    if (std::isfinite(f) && f != 0.0f) s.scaleToScale1FromPlist = f;
  }
  if (auto v = plist::real(info, QStringLiteral("UserDrawingScale")); v && *v != 0.0)
    s.drawingScale = *v;
  return s;
}

QVariantMap generalInfo(double pdfScale, double pdfScaleToScale1, double userDrawingScale,
                        const QString& applicationTitle) {
  // The scales are single-precision values of the drawing screen except the
  // drawing scale; store them as the float they are.
  return QVariantMap{{QStringLiteral("PdfScale"), double(float(pdfScale))},
                     {QStringLiteral("PdfScaleToScale1"), double(float(pdfScaleToScale1))},
                     {QStringLiteral("UserDrawingScale"), userDrawingScale},
                     {QStringLiteral("ApplicationTitle"), applicationTitle}};
}

bool hasVersion(const QVariantMap& root) { return root.contains(QString::fromLatin1(kVersion)); }

std::optional<QVariantMap> pageRecord(const QVariantMap& root, int pageNo) {
  auto version = plist::dict(root, QString::fromLatin1(kVersion));
  if (!version) return std::nullopt;
  auto pages = plist::dict(*version, kPages);
  if (!pages) return std::nullopt;
  return plist::dict(*pages, QString::number(pageNo));
}

std::optional<QVariantMap> olderLayoutEntry(const QVariantMap& root, const QString& baseName) {
  return plist::dict(root, baseName);
}

QVariantMap mergePage(QVariantMap root, const QString& baseName, int pageNo,
                      const QVariantMap& page) {
  const QString versionKey = QString::fromLatin1(kVersion);
  if (baseName != versionKey) root.remove(baseName);
  QVariantMap version = plist::dict(root, versionKey).value_or(QVariantMap());
  QVariantMap pages = plist::dict(version, kPages).value_or(QVariantMap());
  // Drop our own references before changing them, so the maps are changed in
  // place rather than copied level by level.
  root.remove(versionKey);
  version.remove(kPages);
  pages.insert(QString::number(pageNo), page);
  version.insert(kPages, pages);
  root.insert(versionKey, version);
  return root;
}

namespace {
bool isEmptyCollection(const QVariant& v) {
  switch (plist::kindOf(v)) {
    case plist::Kind::Dict:
      return v.toMap().isEmpty();
    case plist::Kind::Array:
      return v.toList().isEmpty();
    default:
      return false;
  }
}
}  // namespace

QVariantMap withUnreadRecords(QVariantMap page, const QVariantMap& unread) {
  for (auto it = unread.cbegin(); it != unread.cend(); ++it) {
    const QString& kind = it.key();
    const QVariant& kept = it.value();
    const auto keptKind = plist::kindOf(kept);
    const auto ownIt = page.constFind(kind);
    const bool hasOwn = ownIt != page.cend();
    if (keptKind == plist::Kind::Array && (!hasOwn || plist::kindOf(*ownIt) == plist::Kind::Array)) {
      QVariantList list = hasOwn ? ownIt->toList() : QVariantList();
      list.append(kept.toList());
      page.insert(kind, list);
    } else if (keptKind == plist::Kind::Dict &&
               (!hasOwn || plist::kindOf(*ownIt) == plist::Kind::Dict)) {
      QVariantMap map = hasOwn ? ownIt->toMap() : QVariantMap();
      const QVariantMap keptMap = kept.toMap();
      for (auto k = keptMap.cbegin(); k != keptMap.cend(); ++k)
        if (!map.contains(k.key())) map.insert(k.key(), k.value());
      page.insert(kind, map);
    } else if (!hasOwn || isEmptyCollection(*ownIt)) {
      page.insert(kind, kept);
    }
  }
  return page;
}

qint64 nextNumber(const QStringList& numbers) {
  qint64 highest = 0;
  for (const QString& n : numbers) highest = std::max(highest, num::leadingInteger(n));
  return highest == std::numeric_limits<qint64>::max() ? highest : highest + 1;
}

namespace {

// The bytes of a file as this process last read or wrote them, with their
// tree: a read that finds the same bytes again skips the parse.
struct Cached {
  QByteArray bytes;
  QVariantMap root;
};

QHash<QString, Cached>& cache() {
  static QHash<QString, Cached> c;
  return c;
}

// The XML of each page record ("3.1" > "Pages" > page) as last written: the
// pages a save does not touch are the same shared trees from one save to the
// next and are not serialized again.
plist::XmlFragments& pageXml(const QString& path) {
  static QHash<QString, std::shared_ptr<plist::XmlFragments>> all;
  auto& f = all[path];
  if (!f) f = std::make_shared<plist::XmlFragments>(3);
  return *f;
}

}  // namespace

std::optional<QVariantMap> readRoot(const QString& path) {
  auto bytes = files::readAll(path);
  if (!bytes) {
    cache().remove(path);
    return std::nullopt;
  }
  auto it = cache().constFind(path);
  if (it != cache().cend() && it->bytes == *bytes) return it->root;
  auto root = plist::dictFromData(*bytes);
  if (root)
    cache().insert(path, Cached{*bytes, *root});
  else
    cache().remove(path);
  return root;
}

QString setAside(const QString& path) {
  const QString stamp = clk::nowUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz'Z'"));
  const QString base = path + QStringLiteral(".unreadable-") + stamp;
  QString target = base;
  for (int i = 1; files::exists(target); ++i) target = base + QLatin1Char('-') + QString::number(i);
  return files::rename(path, target) ? target : QString();
}

namespace {
bool writeReadRoot(const QString& path, const QVariantMap& root, bool isUnreadable) {
  if (isUnreadable && setAside(path).isEmpty()) return false;
  cache().remove(path);
  auto xml = plist::toXml(root, &pageXml(path));
  if (!xml || !files::writeAtomic(path, *xml)) return false;
  cache().insert(path, Cached{*xml, root});
  return true;
}
}  // namespace

bool writeRoot(const QString& path, const QVariantMap& root) {
  if (path.isEmpty()) return false;
  return writeReadRoot(path, root, files::exists(path) && !readRoot(path));
}

bool writePage(const QString& path, const QString& baseName, int pageNo, const QVariantMap& page) {
  if (path.isEmpty()) return false;
  auto existing = readRoot(path);
  const bool isUnreadable = !existing && files::exists(path);
  return writeReadRoot(path, mergePage(existing.value_or(QVariantMap()), baseName, pageNo, page), isUnreadable);
}

void forgetCachedFiles() { cache().clear(); }

}  // namespace pdfdata
