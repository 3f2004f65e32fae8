/*
 * Wraps Qt's file classes in free functions that turn an empty path away first and report failure
 * by their return value. The copying functions build on exists and sameBytes to decide whether a
 * target is free or already holds the bytes. The name and path checks at the end work on text
 * alone and never touch the disk; copyBeside and joinInside call them before building a path.
 */
#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <filesystem>

namespace files {

bool exists(const QString& path) {
  if (path.isEmpty()) return false;
  QFileInfo fi(path);
  // QFileInfo::exists follows links, so a link whose target is gone needs the second test to count
  // as occupying the path.
  return fi.exists() || fi.isSymLink();
}

bool isDir(const QString& path) {
  if (path.isEmpty()) return false;
  QFileInfo fi(path);
  // A link to a folder is not a folder here, which keeps callers from descending through it.
  return fi.isDir() && !fi.isSymLink();
}

bool remove(const QString& path) {
  if (path.isEmpty()) return false;
  QFileInfo fi(path);
  // The link test comes first because isDir follows links: a link to a folder must lose only the
  // link, not the folder's contents.
  if (fi.isSymLink() || !fi.isDir()) return QFile::remove(path);
  // removeRecursively does not follow links inside the tree.
  return QDir(path).removeRecursively();
}

bool makePath(const QString& path) {
  if (path.isEmpty()) return false;
  return QDir().mkpath(path);
}

bool copy(const QString& from, const QString& to) {
  if (from.isEmpty() || to.isEmpty() || !QFileInfo(from).isFile()) return false;
  if (exists(to)) return false;
  return QFile::copy(from, to);
}

bool copyOverride(const QString& from, const QString& to) {
  if (from.isEmpty() || to.isEmpty() || !QFileInfo(from).isFile()) return false;
  if (exists(to) && !remove(to)) return false;
  return QFile::copy(from, to);
}

bool sameBytes(const QString& a, const QString& b) {
  QFile fa(a), fb(b);
  if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
  // Unequal sizes settle the matter without reading; the loop then compares 64 KiB at a time, so
  // large files are not loaded whole.
  if (fa.size() != fb.size()) return false;
  constexpr qint64 kChunk = 1 << 16;
  while (!fa.atEnd()) {
    const QByteArray ca = fa.read(kChunk);
    if (ca != fb.read(kChunk)) return false;
  }
  return true;
}

QString copyBeside(const QString& from, const QString& folder, const QString& name) {
  if (!isSafeName(name) || folder.isEmpty() || !QFileInfo(from).isFile()) return QString();
  const QFileInfo info(name);
  const QString suffix = info.suffix();
  // Only the last suffix is split off, along with its dot: "plan.pdf" gives "plan", and "a.tar.gz"
  // gives "a.tar", so its second candidate is "a.tar (2).gz".
  const QString base = suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
  for (int n = 1; n < 10000; ++n) {
    const QString candidate =
        n == 1 ? name : QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix.isEmpty() ? "" : "." + suffix);
    const QString path = QDir(folder).filePath(candidate);
    if (!exists(path)) return copy(from, path) ? path : QString();
    // An occupied name ends the search only when a file there has the same bytes, so copying the
    // same file again reuses the earlier copy. Otherwise the next number is tried, up to 9999.
    if (QFileInfo(path).isFile() && sameBytes(from, path)) return path;
  }
  return QString();
}

bool rename(const QString& from, const QString& to) {
  if (from.isEmpty() || to.isEmpty() || exists(to)) return false;
  return QFile::rename(from, to);
}

bool moveOver(const QString& from, const QString& to) {
  if (from.isEmpty() || to.isEmpty()) return false;
  std::error_code ec;
  // Unlike QFile::rename, this call replaces an existing target file. The error_code overload
  // reports failure through ec instead of throwing.
  std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                          std::filesystem::path(QFile::encodeName(to).toStdString()), ec);
  return !ec;
}

std::optional<QDateTime> modificationTime(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  QFileInfo fi(path);
  if (!fi.exists()) return std::nullopt;
  return fi.lastModified().toUTC();
}

QStringList list(const QString& folder) {
  if (folder.isEmpty()) return {};
  // System is needed for links with a missing target, and Hidden for dot files; without them the
  // list would leave out entries that exist.
  return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                QDir::Name);
}

bool writeAtomic(const QString& path, const QByteArray& bytes) {
  if (path.isEmpty()) return false;
  // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed write
  // leaves the old content.
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  if (f.write(bytes) != bytes.size()) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

std::optional<QByteArray> readAll(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  // An empty file gives an empty array, which differs from the nullopt of a file that could not be
  // opened.
  return f.readAll();
}

bool isSafeName(const QString& name) {
  if (name.isEmpty() || name == "." || name == "..") return false;
  return !name.contains('/') && !name.contains('\\') && !name.contains(QChar(0));
}

bool isSafeRelativePath(const QString& relative) {
  if (relative.isEmpty() || relative.startsWith('/') || relative.contains(QChar(0)) ||
      relative.contains('\\'))
    return false;
  const QStringList parts = relative.split('/', Qt::SkipEmptyParts);
  if (parts.isEmpty()) return false;
  for (const QString& p : parts)
    if (p == "." || p == "..") return false;
  return true;
}

QString joinInside(const QString& folder, const QString& relative) {
  if (folder.isEmpty() || !isSafeRelativePath(relative)) return {};
  QString base = folder;
  while (base.size() > 1 && base.endsWith('/')) base.chop(1);
  return base + '/' + relative;
}

bool isInside(const QString& folder, const QString& path) {
  if (folder.isEmpty() || path.isEmpty() || path.contains(QChar(0))) return false;
  const QString f = QDir::cleanPath(folder);
  const QString p = QDir::cleanPath(path);
  if (p == f) return true;
  // The closing "/" makes the match end at a component: "/a/bc" is not inside "/a/b", though the
  // text begins the same.
  const QString prefix = f.endsWith('/') ? f : f + '/';
  return p.startsWith(prefix);
}

}  // namespace files
