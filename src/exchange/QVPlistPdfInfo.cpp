/*
 * Turns the server's catalogue into records that carry a local path and a download decision, and
 * removes local files the records no longer account for. readFile builds the records through
 * initWithDictionary and then lets each compare its date with the file on disk. prune works from
 * the finished records, so it has to run after a reading. A record keeps the server's path as
 * received for the download address, while its local path uses the repaired text.
 */
#include "exchange/QVPlistPdfInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include "context/QVHelper.h"
#include "exchange/QVServerAddresses.h"
#include "platform/Files.h"
#include "platform/Plist.h"

std::shared_ptr<QVPlistPdfInfo> QVPlistPdfInfo::initWithDictionary(const QVariantMap& item) {
  return initWithDictionary(item, QVHelper::instance()->pathPelkoZezareFiles());
}

QString QVPlistPdfInfo::repairLatin1(const QString& text) {
  // A character above 0xFF cannot be a single byte, so such text is real Unicode already. "Ã¤"
  // (bytes C3 A4) becomes "ä", while "äb" (E4 62) is not valid UTF-8 and stays as it is.
  for (QChar c : text)
    if (c.unicode() > 0xFF) return text;
  const QByteArray bytes = text.toLatin1();
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The decoding happens on the conversion to QString, so hasError can only be asked after this
  // line.
  const QString decoded = utf8.decode(bytes);
  if (utf8.hasError()) return text;
  return decoded;
}

std::shared_ptr<QVPlistPdfInfo> QVPlistPdfInfo::initWithDictionary(const QVariantMap& item,
                                                                   const QString& root) {
  const QVariant fp = item.value("FilePath");
  if (fp.typeId() != QMetaType::QString) return nullptr;
  const QString partial = fp.toString();
  // The repair only touches the server's part; the local root is ours.
  const QString repaired = repairLatin1(partial);
  // The repair can change characters, so both forms are checked: the received one goes into the
  // download address, the repaired one onto the disk.
  if (!files::isSafeRelativePath(partial) || !files::isSafeRelativePath(repaired) || root.isEmpty())
    return nullptr;
  // Cleaning matters to prune, which compares this string with paths it builds from its own
  // cleaned root.
  const QString full = QDir::cleanPath(files::joinInside(QDir::cleanPath(root), repaired));
  if (full.isEmpty()) return nullptr;
  auto info = std::make_shared<QVPlistPdfInfo>();
  info->partialPathFile_ = partial;
  info->date_ = plist::string(item, "Date", "");
  info->fullPathFile_ = full;
  info->fullPath_ = QFileInfo(full).path();
  return info;
}

bool QVPlistPdfInfo::checkIsItemExistAndDateToDownload() {
  // With a copy present, a server date that does not parse or an unknown modification time leaves
  // the answer at no, and the existing file is kept.
  if (!QFileInfo(fullPathFile_).exists()) return isDownload_ = true;
  isDownload_ = false;
  const QDateTime server = QDateTime::fromString(date_, "yyyy-MM-dd HH:mm:ss");
  const auto local = files::modificationTime(fullPathFile_);
  if (server.isValid() && local) isDownload_ = server > *local;
  return isDownload_;
}

namespace catalogue {

std::optional<std::vector<std::shared_ptr<QVPlistPdfInfo>>> readFile(const QString& path,
                                                                     const QString& root) {
  const auto dict = plist::readDictFile(path);
  if (!dict) return std::nullopt;
  const auto items = plist::dict(*dict, "Items");
  if (!items) return std::nullopt;
  std::vector<std::shared_ptr<QVPlistPdfInfo>> out;
  for (const QVariant& v : *items) {
    // A malformed item is skipped alone, so it does not cost the rest of the catalogue.
    if (plist::kindOf(v) != plist::Kind::Dict) continue;
    auto info = QVPlistPdfInfo::initWithDictionary(v.toMap(), root);
    if (!info) continue;
    info->checkIsItemExistAndDateToDownload();
    out.push_back(std::move(info));
  }
  return out;
}

namespace {

void removeInside(const QString& root, const QString& path) {
  if (path == root || !files::isInside(root, path)) return;
  files::remove(path);
}

void pruneStep(const QString& root, const QString& folder, const QString& name,
               const QSet<QString>& serverFolders, const QSet<QString>& serverFiles) {
  const QString full = folder + "/" + name;
  const QFileInfo fi(full);
  // The suffix is tested before the type, so a folder or link named like "old.pdf" is judged as a
  // drawing too.
  if (fi.suffix().compare("pdf", Qt::CaseInsensitive) == 0) {
    if (!serverFiles.contains(full)) removeInside(root, full);
    return;
  }
  if (fi.isSymLink()) {
    // Never followed: an unlisted link to a folder goes as a link.
    if (fi.isDir() && !serverFolders.contains(full)) removeInside(root, full);
    return;
  }
  if (!fi.isDir()) return;
  if (!serverFolders.contains(full)) {
    removeInside(root, full);
    return;
  }
  for (const QString& child : files::list(full)) pruneStep(root, full, child, serverFolders, serverFiles);
}

}  // namespace

void prune(const QString& rootIn, const std::vector<std::shared_ptr<QVPlistPdfInfo>>& records) {
  const QString root = QDir::cleanPath(rootIn);
  // An empty root or "/" would spread the removal far beyond the catalogue's folder.
  if (root.isEmpty() || root == "/" || !QFileInfo(root).isDir()) return;
  QSet<QString> serverFiles, serverFolders;
  for (const auto& r : records) {
    serverFiles.insert(r->fullPathFile());
    QString folder = r->fullPath();
    // Each parent up to the root is marked as needed: for root /r, the file /r/a/b/x.pdf adds
    // /r/a/b and /r/a.
    while (folder != root && folder.startsWith(root + "/")) {
      serverFolders.insert(folder);
      const QString up = QFileInfo(folder).path();
      if (up.size() >= folder.size()) break;
      folder = up;
    }
  }
  for (const QString& name : files::list(root)) pruneStep(root, root, name, serverFolders, serverFiles);
}

}  // namespace catalogue

QString QVPlistPdfInfo::getUrlString() const {
  return QVServerAddresses::current().getUrlStringDownloadPdfs(partialPathFile_);
}
