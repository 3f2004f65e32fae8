/*
 * Works out and creates the folder tree for the storage root and the current user, and builds the
 * paths of files in it. Order matters: getProjectFilesPath sets the root and the global file
 * paths, then setPathCurrentUser and createCurrentUserFolders fill in the user paths. Until then
 * the functions that name files in user folders return an empty string, which callers must expect.
 * Data files and photos of a drawing mirror its sub-folder below Pdfs. Identifiers come from one
 * process-wide counter behind a lock.
 */
#include "context/QVProjectStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QStandardPaths>
#include <QTimeZone>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Resources.h"

namespace {

QString& storageRootOverride() {
  static QString s;
  return s;
}

// Read and written only while uniqueIdLock is held.
qint64& lastUniqueMs() {
  static qint64 ms = 0;
  return ms;
}
// Objects of a page load are made on several threads.
QMutex& uniqueIdLock() {
  static QMutex lock;
  return lock;
}

// Cuts at the last dot only if it lies in the file name and is not its first character: "a/b.pdf"
// becomes "a/b", while "a.b/c" and "a/.hidden" stay whole.
QString stripExtension(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  const qsizetype dot = path.lastIndexOf(u'.');
  if (dot <= slash + 1) return path;
  return path.left(dot);
}

// `folder`/`sub`/`name`, the sub-folder made when missing.
QString fileInSubFolder(const QString& folder, const QString& sub, const QString& name) {
  if (folder.isEmpty() || !files::isSafeName(name)) return QString();
  if (sub.isEmpty()) return folder + "/" + name;
  const QString dir = files::joinInside(folder, sub);
  if (dir.isEmpty()) return QString();
  // Asking for a path already creates its folder, even when the caller only wants to test whether
  // the file exists.
  files::makePath(dir);
  return dir + "/" + name;
}

}  // namespace

void QVProjectStore::setStorageRoot(const QString& folder) { storageRootOverride() = folder; }

// An override set in code wins over the environment variable, which wins over the platform's
// default.
QString QVProjectStore::storageRoot() {
  if (!storageRootOverride().isEmpty()) return storageRootOverride();
  const QString env = qEnvironmentVariable("PELKO_STORAGE_ROOT");
  if (!env.isEmpty()) return env;
  return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString QVProjectStore::getProjectFilesPath() {
  // The result is cached, so a storage root changed later does not move a store that has already
  // been set up.
  if (!pathProjectFiles_.isEmpty()) return pathProjectFiles_;
  pathProjectFiles_ = QDir::cleanPath(storageRoot() + "/ProjectFiles");
  qInfo("Storage root: %s", qUtf8Printable(pathProjectFiles_));
  // Only a folder made here gets the backup tag; one that already exists is left as it is.
  if (!files::exists(pathProjectFiles_)) {
    files::makePath(pathProjectFiles_);
    addDoNotBackupAttributeToItemAtURL(pathProjectFiles_);
  }
  pathFileLoginPlist_ = pathProjectFiles_ + "/" + getLoginInfoPlistName();
  pathFileLoginCredentialsPlist_ = pathProjectFiles_ + "/" + getLoginCredentialsPlistName();
  pathFileSettingsPlist_ = pathProjectFiles_ + "/" + getSettingsPlistName();
  return pathProjectFiles_;
}

void QVProjectStore::adoptPlainNamedDrawingFiles() {
  if (pathPdfDataPlists_.isEmpty() || pathPdfs_.isEmpty()) return;
  // The marker file makes this a single pass per user store.
  const QString marker = pathPdfDataPlists_ + "/.drawing-folders";
  if (files::exists(marker)) return;
  // Before, every drawing named B used B's plain-named files, wherever it
  // lay: each drawing below a folder gets a copy of what it showed then.
  const QStringList photos = files::list(pathPhotos_);
  QDirIterator it(pathPdfs_, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString pdf = it.next();
    if (QFileInfo(pdf).suffix().compare("pdf", Qt::CaseInsensitive) != 0) continue;
    const QString partial = getDrawingPartialPath(pdf);
    // A drawing directly in the Pdfs folder goes on using the plain names and needs no copy.
    if (drawingSubFolder(partial).isEmpty()) continue;
    const QString base = QFileInfo(pdf).completeBaseName();
    for (const QString& name : {base + "_Local.plist", base + ".plist", base + "_AllPhotos.plist"}) {
      const QString plain = pathPdfDataPlistsFile(name);
      if (!files::exists(plain)) continue;
      const QString own = drawingDataPathFile(partial, name);
      // An existing own file is never replaced, so repeating an interrupted pass cannot overwrite
      // newer data.
      if (!own.isEmpty() && !files::exists(own)) files::copy(plain, own);
    }
    // Its photos are named after it ("B_page_number.jpg").
    for (const QString& name : photos) {
      // For base "Plan" the photo "Plan_2_1.jpg" matches, and for the drawing "Temporary
      // Files/A/Plan" it is copied to "Photos/Temporary Files/A/Plan_2_1.jpg".
      if (!name.startsWith(base + "_") || !files::isSafeName(name) || files::isDir(pathPhotos_ + "/" + name))
        continue;
      const QString own = drawingPhotoPathFile(partial, name);
      if (!own.isEmpty() && !files::exists(own)) files::copy(pathPhotos_ + "/" + name, own);
    }
  }
  // Written last, so a pass that was cut short runs again at the next call.
  files::writeAtomic(marker, "Drawings below a folder keep their files below that folder's path.\n");
}

// Only composes strings from pathCurrentUser_; createCurrentUserFolders makes the folders
// afterwards.
void QVProjectStore::setUserPaths() {
  pathPlists_ = pathCurrentUser_ + "/Plists";
  pathPdfDataPlists_ = pathPlists_ + "/PdfDataPlists";
  pathPdfs_ = pathCurrentUser_ + "/Pdfs";
  pathPelkoZezareFiles_ = pathPdfs_ + "/" + folderNamePelkoZezareFiles();
  pathDropboxFiles_ = pathPdfs_ + "/" + folderNameDropboxFiles();
  pathTemporaryFiles_ = pathPdfs_ + "/" + folderNameTemporaryFiles();
  pathSymbols_ = pathCurrentUser_ + "/Symbols";
  pathStaticFiles_ = pathCurrentUser_ + "/StaticFiles";
  pathTemp_ = pathCurrentUser_ + "/Temp";
  pathPhotos_ = pathCurrentUser_ + "/Photos";
}

bool QVProjectStore::createCurrentUserFolders() {
  // Without a user the path members keep their earlier values.
  if (pathCurrentUser_.isEmpty()) return false;
  setUserPaths();
  for (const QString& p :
       {pathPdfDataPlists_, pathPlists_, pathPdfs_, pathPelkoZezareFiles_, pathDropboxFiles_,
        pathTemporaryFiles_, pathSymbols_, pathStaticFiles_, pathTemp_, pathPhotos_})
    createPathIfNotExist(p);
  pathFileProjectPdfsPlist_ = pathPlists_ + "/" + getProjectPdfsPlistName();
  return true;
}

void QVProjectStore::copyStartupPdfToStaticFilesFolder() {
  if (pathStaticFiles_.isEmpty()) return;
  copyFileAtPath(res::path("startup.pdf"), getStartupPdfPathFile());
}

bool QVProjectStore::isFileOrPathExist(const QString& path) { return !path.isEmpty() && files::exists(path); }

// Needs getProjectFilesPath to have run: while the root is empty, nothing is deleted. Comparing
// cleaned paths refuses the root itself even when it is spelled with a trailing slash or "/.".
bool QVProjectStore::deleteFileOrPath(const QString& path) const {
  const QString root = pathProjectFiles_;
  if (path.isEmpty() || root.isEmpty()) return false;
  if (!files::isInside(root, path) || QDir::cleanPath(path) == QDir::cleanPath(root)) return false;
  return files::remove(path);
}

void QVProjectStore::createPathIfNotExist(const QString& path) {
  if (!path.isEmpty() && !files::exists(path)) files::makePath(path);
}

bool QVProjectStore::addDoNotBackupAttributeToItemAtURL(const QString& path) {
  if (!files::isDir(path)) return false;
  // Tools that honour this tag recognise it by the signature at the very start of the file, so the
  // first line must stay exactly as it is.
  const QByteArray tag =
      "Signature: 8a477f597d28d172789f06886806bc55\n"
      "# This file is a cache directory tag created by Pelko Zezare.\n"
      "# For information about cache directory tags, see:\n"
      "#\thttps://bford.info/cachedir/\n";
  return files::writeAtomic(path + "/CACHEDIR.TAG", tag);
}

// A missing source is skipped silently, and the caller gets no result to check.
void QVProjectStore::copyFileAtPath(const QString& from, const QString& toPathFile) {
  if (files::exists(from)) files::copy(from, toPathFile);
}

void QVProjectStore::copyFileAtPathWithOverride(const QString& from, const QString& toPathFile) {
  if (files::exists(from)) files::copyOverride(from, toPathFile);
}

QString QVProjectStore::drawingSubFolder(const QString& drawingPartialPath) {
  // The partial path of a drawing outside the drawing folder is absolute
  // (or "startup"): such a drawing keeps the plain names.
  const qsizetype slash = drawingPartialPath.lastIndexOf(u'/');
  // "Temporary Files/A/Plan" gives "Temporary Files/A". A name without a slash, or with its only
  // slash in front, has no sub-folder.
  if (slash <= 0) return QString();
  const QString folder = drawingPartialPath.left(slash);
  if (!files::isSafeRelativePath(folder)) return QString();
  // Dropping empty parts keeps a doubled slash from giving one folder two spellings.
  return folder.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

QString QVProjectStore::drawingDataPathFile(const QString& drawingPartialPath, const QString& name) const {
  return fileInSubFolder(pathPdfDataPlists_, drawingSubFolder(drawingPartialPath), name);
}

QString QVProjectStore::drawingPhotoPathFile(const QString& drawingPartialPath, const QString& name) const {
  return fileInSubFolder(pathPhotos_, drawingSubFolder(drawingPartialPath), name);
}

QString QVProjectStore::pathPdfDataPlistsFile(const QString& name) const {
  if (pathPdfDataPlists_.isEmpty() || !files::isSafeName(name)) return {};
  return pathPdfDataPlists_ + "/" + name;
}

QString QVProjectStore::getStartupPdfPathFile() const {
  if (pathStaticFiles_.isEmpty()) return QString();
  return pathStaticFiles_ + "/startup.pdf";
}

QString QVProjectStore::getTempPathFile(const QString& name) const {
  if (pathTemp_.isEmpty() || !files::isSafeName(name)) return QString();
  return pathTemp_ + "/" + name;
}

QString QVProjectStore::getPdfPathFile(const QString& serverPath) const {
  if (pathPelkoZezareFiles_.isEmpty()) return QString();
  return files::joinInside(pathPelkoZezareFiles_, serverPath);
}

QString QVProjectStore::getSymbolPathFile(const QString& name) const {
  if (pathSymbols_.isEmpty()) return QString();
  QString file = name;
  // Separators are replaced rather than refused, so the symbol "a/b" is stored as "a_b.png". The
  // extension test ignores case, and "x.PNG" is kept.
  file.replace(u'/', u'_');
  file.replace(u'\\', u'_');
  file.remove(QChar(0));
  if (!file.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) file += ".png";
  if (!files::isSafeName(file)) return QString();
  return pathSymbols_ + "/" + file;
}

// Turns "<Pdfs>/A/Plan.pdf" into "A/Plan". A path outside the Pdfs folder loses only its extension
// and stays absolute, which drawingSubFolder relies on.
QString QVProjectStore::getDrawingPartialPath(const QString& path) const {
  if (!pathStaticFiles_.isEmpty() && QFileInfo(path).path() == pathStaticFiles_) return "startup";
  QString p = path;
  if (!pathPdfs_.isEmpty()) p.replace(pathPdfs_ + "/", "");
  return stripExtension(p);
}

std::optional<QDateTime> QVProjectStore::getFileDate(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  return files::modificationTime(path);
}

QString QVProjectStore::getCurrentDateTime() {
  // The C locale keeps digits and layout independent of the device's language.
  return QLocale::c().toString(clk::nowUtc().toUTC(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString QVProjectStore::getUniqueId() {
  // Two objects made in one millisecond must still differ: step past the
  // last identifier handed out.
  qint64 ms = clk::nowUtc().toMSecsSinceEpoch();
  {
    QMutexLocker hold(&uniqueIdLock());
    // If three calls fall in millisecond 1000, they get 1000, 1001 and 1002. A clock that was set
    // back is handled the same way. Comparing and storing under one lock keeps two threads from
    // taking the same value.
    if (ms <= lastUniqueMs()) ms = lastUniqueMs() + 1;
    lastUniqueMs() = ms;
  }
  return QLocale::c().toString(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()),
                               QStringLiteral("yyyyMMddHHmmsszzz"));
}

void QVProjectStore::restartUniqueIds() {
  QMutexLocker hold(&uniqueIdLock());
  // With zero stored, the next identifier comes straight from the clock.
  lastUniqueMs() = 0;
}

QString QVProjectStore::getNewPhotoPdfFileName() { return "Photo_" + getCurrentDateTime() + ".pdf"; }
