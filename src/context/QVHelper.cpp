#include "context/QVHelper.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTimeZone>
#include <QUrl>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "BuildInfo.h"
#include "context/QVFolderInfo.h"
#include "context/QVLocalizationSystem.h"
#include "context/QVLoginCredentialsInfo.h"
#include "context/QVLoginInfo.h"
#include "context/QVSettings.h"
#include "context/QVSymbolAllGroups.h"
#include "platform/Clock.h"
#include "platform/Config.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/NumberText.h"
#include "platform/Resources.h"
#include "platform/SecretStore.h"
#include "platform/Wiring.h"
#include "context/QVNavigator.h"

namespace {

std::unique_ptr<QVHelper>& shared() {
  static std::unique_ptr<QVHelper> h;
  return h;
}

QString& storageRootOverride() {
  static QString s;
  return s;
}

qint64& lastUniqueMs() {
  static qint64 ms = 0;
  return ms;
}

QString stripExtension(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  const qsizetype dot = path.lastIndexOf(u'.');
  if (dot <= slash + 1) return path;
  return path.left(dot);
}

}  // namespace

// ---------------------------------------------------------------- singleton

QVHelper::QVHelper() { initWithValues(); }

QVHelper* QVHelper::instance() {
  auto& h = shared();
  if (!h) h.reset(new QVHelper());
  return h.get();
}


void QVHelper::releaseInstance() {
  shared().reset();
  QVLocalizationSystem::sharedLocalSystem()->resetLocalization();
  lastUniqueMs() = 0;
}

void QVHelper::setStorageRoot(const QString& folder) { storageRootOverride() = folder; }

QString QVHelper::storageRoot() {
  if (!storageRootOverride().isEmpty()) return storageRootOverride();
  const QString env = qEnvironmentVariable("PELKO_STORAGE_ROOT");
  if (!env.isEmpty()) return env;
  return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

void QVHelper::initWithValues() {
  uniqueRoomNamesArray_.clear();
  appFlowFrom_ = APP_FLOW_FROM_NONE;
  sourceApplicationProjectFilesPath_ = "";
  drawingPathFileToOpen_ = "";
  isApplicationLaunched_ = false;
  isDebugMode_ = config::debugMode();
  // Usable records before the launch makes the real ones.
  settings_ = QVSettings::initWithValues();
  loginInfoDB_ = QVLoginInfo::initWithValues();
  loginCredentialsInfo_ = QVLoginCredentialsInfo::initWithValues();
  symbolAllGroups_ = QVSymbolAllGroups::initWithDictionary(std::nullopt);
  currentfolderInfo_ = QVFolderInfo::initWithValues();
}

// ---------------------------------------------------------------- launch

bool QVHelper::setDeviceTypeAndIsValid() {
  deviceType_ = DEVICE_TYPE_UNKNOWN;
  const device::Profile& p = device::current();
  const double scale = p.scale;
  const QSizeF b = p.bounds;
  isIPhone_ = p.phone;
  if (isIPhone_) {
    if (scale == 1.0)
      deviceType_ = DEVICE_TYPE_IPHONE;
    else if (b.height() == 480.0)
      deviceType_ = DEVICE_TYPE_IPHONE_35_INCH;
    else if (b.height() == 568.0)
      deviceType_ = DEVICE_TYPE_IPHONE_4_INCH;
  } else {
    if (scale == 1.0)
      deviceType_ = DEVICE_TYPE_IPAD;
    else if (b.width() == 768.0 && b.height() == 1024.0)
      deviceType_ = DEVICE_TYPE_IPAD_RETINA;
  }
  return true;
}

void QVHelper::initWithOtherInfo() {
  loginInfoDB_ = QVLoginInfo::initWithValues();
  if (appFlowFrom_ == APP_FLOW_FROM_NONE) loginCredentialsInfo_ = QVLoginCredentialsInfo::initWithValues();
  getProjectFilesPath();
  settings_ = QVSettings::initWithValues();
  plistPdfsInfoArray_.clear();
  plistPhotosInfoDictionary_.clear();
  currentfolderInfo_ = QVFolderInfo::initWithValues();
}

void QVHelper::launchApplication() {
  isDebugMode_ = config::debugMode();
  if (appFlowFrom_ == APP_FLOW_FROM_NONE) {
    loginCredentialsInfo_ = QVLoginCredentialsInfo::initWithLoginCredentialsPlistInfo();
    loginCredentialsInfo_->setApplicationID(QString::number(appFlowFrom_));
  }
  navigateToInitialView();
  const std::shared_ptr<QVLoginCredentialsInfo> credentials = loginCredentialsInfo_;
  if (!credentials || !credentials->isLoggedIn()) {
    navigateToLoginView();
    return;
  }
  // The stored password comes from the secret store while the splash shows;
  // no answer (no store, nothing stored) asks the user.
  QVLoginCredentialsInfo::readStoredPassword(credentials, [credentials](bool hasPassword) {
    QVHelper* h = instance();
    if (h->loginCredentialsInfo_ != credentials) return;  // a later launch took over
    if (!hasPassword && !credentials->isFromHandOver()) {
      credentials->setIsLoggedIn(false);
      h->navigateToLoginView();
      return;
    }
    if (QVNavigator* n = h->navigator()) n->downloadLoginInfo();
  });
}

QString QVHelper::getApplicationTitle() const {
  return isIPhone_ ? applicationTitleShort() : applicationTitleFull();
}

QString QVHelper::getApplicationBuildVersion() { return QStringLiteral(PZ_VERSION); }

bool QVHelper::isLinkedToDropbox() const {
  QVNavigator* n = navigator();
  return n && n->isLinkedToDropbox();
}

QString QVHelper::urlSchemePelko() const { return "db-" + config::dropboxAppKey(); }

namespace {
QVNavigator*& navigatorSlot() {
  static QVNavigator* n = nullptr;
  return n;
}
}  // namespace

QVNavigator* QVHelper::setNavigator(QVNavigator* navigator) { return std::exchange(navigatorSlot(), navigator); }

QVNavigator* QVHelper::navigator() {
  if (!navigatorSlot()) wiring::missing("navigator");
  return navigatorSlot();
}

void QVHelper::navigateToPdfContainerVC(bool isNewInstance) {
  if (QVNavigator* n = navigator()) n->navigateToPdfContainerVC(isNewInstance);
}
void QVHelper::navigateToLoginView() {
  if (QVNavigator* n = navigator()) n->navigateToLoginView();
}
void QVHelper::navigateToInitialView() {
  if (QVNavigator* n = navigator()) n->navigateToInitialView();
}
void QVHelper::navigateToSettingsView() {
  if (QVNavigator* n = navigator()) n->navigateToSettingsView();
}
void QVHelper::navigateToView(QWidget* view, QWidget* fromView) {
  if (QVNavigator* n = navigator()) n->navigateToView(view, fromView);
}
void QVHelper::navigateToPreviousView(QWidget* navigationStack) {
  if (QVNavigator* n = navigator()) n->navigateToPreviousView(navigationStack);
}

QString QVHelper::serverScriptsBaseUrl() { return config::serverUrl(); }
QString QVHelper::tarnoServerBaseUrl() { return config::cadServerUrl(); }
QString QVHelper::barcodeLookupBaseUrl() { return config::barcodeLookupUrl(); }
QString QVHelper::symbolsSiteBaseUrl() { return config::symbolsSiteUrl(); }

// ---------------------------------------------------------------- store

QString QVHelper::getProjectFilesPath() {
  if (!pathProjectFiles_.isEmpty()) return pathProjectFiles_;
  pathProjectFiles_ = QDir::cleanPath(storageRoot() + "/ProjectFiles");
  qInfo("Storage root: %s", qUtf8Printable(pathProjectFiles_));
  if (!files::exists(pathProjectFiles_)) {
    files::makePath(pathProjectFiles_);
    addDoNotBackupAttributeToItemAtURL(pathProjectFiles_);
  }
  pathFileLoginPlist_ = pathProjectFiles_ + "/" + getLoginInfoPlistName();
  pathFileLoginCredentialsPlist_ = pathProjectFiles_ + "/" + getLoginCredentialsPlistName();
  pathFileSettingsPlist_ = pathProjectFiles_ + "/" + getSettingsPlistName();
  return pathProjectFiles_;
}

bool QVHelper::isValidApplicationName() const {
  const QString name = loginInfoDB_ ? loginInfoDB_->applicationName() : QString();
  return name == applicationTitleFull() || name == applicationNameSorel() ||
         name == applicationNameMivon();
}

void QVHelper::readLoginInfo(const QVariantMap& reply) {
  loginInfoDB_ = QVLoginInfo::initWithDictionary(reply);
  if (!loginInfoDB_->isLoggedIn() || !isValidApplicationName()) return;
  const QString root = getProjectFilesPath();
  const QString userFolder = files::joinInside(root, loginInfoDB_->userId());
  if (userFolder.isEmpty()) return;
  if (!loginCredentialsInfo_) loginCredentialsInfo_ = QVLoginCredentialsInfo::initWithValues();
  loginCredentialsInfo_->setUserId(loginInfoDB_->userId());
  loginCredentialsInfo_->setCompanyId(loginInfoDB_->companyId());
  loginCredentialsInfo_->setIsLoggedIn(true);
  loginCredentialsInfo_->writePlist();
  pathCurrentUser_ = userFolder;
  createCurrentUserFolders();
  copyStartupPdfToStaticFilesFolder();
  adoptPlainNamedDrawingFiles();
}

void QVHelper::adoptPlainNamedDrawingFiles() {
  if (pathPdfDataPlists_.isEmpty() || pathPdfs_.isEmpty()) return;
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
    if (drawingSubFolder(partial).isEmpty()) continue;
    const QString base = QFileInfo(pdf).completeBaseName();
    for (const QString& name : {base + "_Local.plist", base + ".plist", base + "_AllPhotos.plist"}) {
      const QString plain = pathPdfDataPlistsFile(name);
      if (!files::exists(plain)) continue;
      const QString own = drawingDataPathFile(partial, name);
      if (!own.isEmpty() && !files::exists(own)) files::copy(plain, own);
    }
    // Its photos are named after it ("B_page_number.jpg").
    for (const QString& name : photos) {
      if (!name.startsWith(base + "_") || !files::isSafeName(name) || files::isDir(pathPhotos_ + "/" + name)) continue;
      const QString own = drawingPhotoPathFile(partial, name);
      if (!own.isEmpty() && !files::exists(own)) files::copy(pathPhotos_ + "/" + name, own);
    }
  }
  files::writeAtomic(marker, "Drawings below a folder keep their files below that folder's path.\n");
}

void QVHelper::setUserPaths() {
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

void QVHelper::createCurrentUserFolders() {
  if (pathCurrentUser_.isEmpty()) return;
  setUserPaths();
  for (const QString& p : {pathPdfDataPlists_, pathPlists_, pathPdfs_, pathPelkoZezareFiles_,
                           pathDropboxFiles_, pathTemporaryFiles_, pathSymbols_, pathStaticFiles_,
                           pathTemp_, pathPhotos_})
    createPathIfNotExist(p);
  pathFileProjectPdfsPlist_ = pathPlists_ + "/" + getProjectPdfsPlistName();
  if (currentfolderInfo_) currentfolderInfo_->setPath(pathPdfs_);
  if (symbolAllGroups_) symbolAllGroups_->readGroupsAndSymbols();
  if (settings_) settings_->readSettingsPlistInfo();
}

void QVHelper::copyStartupPdfToStaticFilesFolder() {
  if (pathStaticFiles_.isEmpty()) return;
  copyFileAtPath(res::path("startup.pdf"), getStartupPdfPathFile());
}

bool QVHelper::isFileOrPathExist(const QString& path) { return !path.isEmpty() && files::exists(path); }

bool QVHelper::deleteFileOrPath(const QString& path) {
  const QString root = instance()->pathProjectFiles_;
  if (path.isEmpty() || root.isEmpty()) return false;
  if (!files::isInside(root, path) || QDir::cleanPath(path) == QDir::cleanPath(root)) return false;
  return files::remove(path);
}

void QVHelper::createPathIfNotExist(const QString& path) {
  if (!path.isEmpty() && !files::exists(path)) files::makePath(path);
}

bool QVHelper::addDoNotBackupAttributeToItemAtURL(const QString& path) {
  if (!files::isDir(path)) return false;
  const QByteArray tag =
      "Signature: 8a477f597d28d172789f06886806bc55\n"
      "# This file is a cache directory tag created by Pelko Zezare.\n"
      "# For information about cache directory tags, see:\n"
      "#\thttps://bford.info/cachedir/\n";
  return files::writeAtomic(path + "/CACHEDIR.TAG", tag);
}

void QVHelper::copyFileAtPath(const QString& from, const QString& toPathFile) {
  if (files::exists(from)) files::copy(from, toPathFile);
}

void QVHelper::copyFileAtPathWithOverride(const QString& from, const QString& toPathFile) {
  if (files::exists(from)) files::copyOverride(from, toPathFile);
}

namespace {
// `folder`/`sub`/`name`, the sub-folder made when missing.
QString fileInSubFolder(const QString& folder, const QString& sub, const QString& name) {
  if (folder.isEmpty() || !files::isSafeName(name)) return QString();
  if (sub.isEmpty()) return folder + "/" + name;
  const QString dir = files::joinInside(folder, sub);
  if (dir.isEmpty()) return QString();
  files::makePath(dir);
  return dir + "/" + name;
}
}  // namespace

QString QVHelper::drawingSubFolder(const QString& drawingPartialPath) {
  // The partial path of a drawing outside the drawing folder is absolute
  // (or "startup"): such a drawing keeps the plain names.
  const qsizetype slash = drawingPartialPath.lastIndexOf(u'/');
  if (slash <= 0) return QString();
  const QString folder = drawingPartialPath.left(slash);
  if (!files::isSafeRelativePath(folder)) return QString();
  return folder.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

QString QVHelper::drawingDataPathFile(const QString& drawingPartialPath, const QString& name) const {
  return fileInSubFolder(pathPdfDataPlists_, drawingSubFolder(drawingPartialPath), name);
}

QString QVHelper::drawingPhotoPathFile(const QString& drawingPartialPath, const QString& name) const {
  return fileInSubFolder(pathPhotos_, drawingSubFolder(drawingPartialPath), name);
}

QString QVHelper::currentDrawingDataPathFile(const QString& name) const {
  if (currentDrawingName().isEmpty()) return QString();
  return drawingDataPathFile(currentDrawingPartialPath(), name);
}

QString QVHelper::getPhotosPathFile(const QString& name) const {
  return drawingPhotoPathFile(currentDrawingPartialPath(), name);
}

QImage QVHelper::getPhotoImage(const QString& name) const {
  const QString p = getPhotosPathFile(name);
  if (p.isEmpty()) return QImage();
  return QImage(p);
}

QString QVHelper::getStartupPdfPathFile() const {
  if (pathStaticFiles_.isEmpty()) return QString();
  return pathStaticFiles_ + "/startup.pdf";
}

QString QVHelper::getTempPathFile(const QString& name) const {
  if (pathTemp_.isEmpty() || !files::isSafeName(name)) return QString();
  return pathTemp_ + "/" + name;
}

QString QVHelper::getPdfPathFile(const QString& serverPath) const {
  if (pathPelkoZezareFiles_.isEmpty()) return QString();
  return files::joinInside(pathPelkoZezareFiles_, serverPath);
}

QString QVHelper::getSymbolPathFile(const QString& name) const {
  if (pathSymbols_.isEmpty()) return QString();
  QString file = name;
  file.replace(u'/', u'_');
  file.replace(u'\\', u'_');
  file.remove(QChar(0));
  if (!file.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) file += ".png";
  if (!files::isSafeName(file)) return QString();
  return pathSymbols_ + "/" + file;
}

QString QVHelper::getDrawingPartialPath(const QString& path) const {
  if (!pathStaticFiles_.isEmpty() && QFileInfo(path).path() == pathStaticFiles_) return "startup";
  QString p = path;
  if (!pathPdfs_.isEmpty()) p.replace(pathPdfs_ + "/", "");
  return stripExtension(p);
}

std::optional<QDateTime> QVHelper::getFileDate(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  return files::modificationTime(path);
}

QString QVHelper::getCurrentDateTime() {
  return QLocale::c().toString(clk::nowUtc().toUTC(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString QVHelper::getUniqueId() {
  // Two objects made in one millisecond must still differ: step past the
  // last identifier handed out.
  qint64 ms = clk::nowUtc().toMSecsSinceEpoch();
  if (ms <= lastUniqueMs()) ms = lastUniqueMs() + 1;
  lastUniqueMs() = ms;
  return QLocale::c().toString(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()),
                               QStringLiteral("yyyyMMddHHmmsszzz"));
}

QString QVHelper::pathPdfDataPlistsFile(const QString& name) const {
  if (pathPdfDataPlists_.isEmpty() || !files::isSafeName(name)) return {};
  return pathPdfDataPlists_ + "/" + name;
}

QString QVHelper::currentDrawingName() const {
  return currentfolderInfo_ ? currentfolderInfo_->currentPdfNameWithOutPathAndExtension() : QString();
}

QString QVHelper::currentDrawingPartialPath() const {
  return currentfolderInfo_ ? currentfolderInfo_->getCurrentPdfPartialPath() : QString();
}

QString QVHelper::getNewPhotoFileName(long pageNo, const QString& markerNumber) const {
  const QString base = currentDrawingName();
  return base + "_" + QString::number(pageNo) + "_" + markerNumber + ".jpg";
}

QString QVHelper::getNewPhotoPdfFileName() { return "Photo_" + getCurrentDateTime() + ".pdf"; }

qint64 QVHelper::getIntegerFromString(const QString& text) { return num::leadingInteger(text); }

// ---------------------------------------------------------------- geometry

float QVHelper::getAngle(QPointF start, QPointF endPoint) {
  return float(std::atan2(float(endPoint.y() - start.y()), float(endPoint.x() - start.x())));
}

QPointF QVHelper::getPoint(QPointF point, float angleInRad, float distance) {
  const double x = point.x() + double(distance) * std::cos(double(angleInRad));
  const double y = point.y() + double(distance) * std::sin(double(angleInRad));
  return QPointF(float(x), float(y));
}

QPointF QVHelper::getMidPoint(QPointF p1, QPointF p2) {
  return QPointF((p1.x() + p2.x()) / 2, (p1.y() + p2.y()) / 2);
}

float QVHelper::getDistance(QPointF p1, QPointF p2) {
  const double dx = p2.x() - p1.x(), dy = p2.y() - p1.y();
  return float(std::sqrt(dx * dx + dy * dy));
}

float QVHelper::getRoation(QPointF p1, QPointF p2) {
  const double dx = p2.x() - p1.x(), dy = p2.y() - p1.y();
  if (dx == 0 && dy == 0) return 0;
  if (dx == 0) return float(dy > 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2);
  return float(std::atan(dy / dx));
}

// ---------------------------------------------------------------- colours, numbers, strings

QColor QVHelper::getColorFromString(const QString& s) {
  const num::Rgba c = num::parseColor(s);
  return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a));
}

namespace {
// A colour channel holds 16 bits; write the shortest decimal that reads back
// as the same channel value, so 0.5 stays "0.500000" and a colour read from
// its text writes the same text again.
double channelValue(quint16 c) {
  const double exact = c / 65535.0;
  for (int k = 1; k < 6; ++k) {
    const double scale = std::pow(10.0, k);
    const double d = std::round(exact * scale) / scale;
    if (qRound(d * 65535.0) == int(c)) return d;
  }
  return exact;
}
}  // namespace

QString QVHelper::getStringFromColor(const QColor& c) {
  const QColor rgb = c.isValid() ? c.toRgb() : QColor::fromRgbF(0, 0, 0, 1);
  const QRgba64 v = rgb.rgba64();
  return num::colorText(channelValue(v.red()), channelValue(v.green()), channelValue(v.blue()),
                        channelValue(v.alpha()));
}

qint64 QVHelper::getRoundNumberFromDouble(double value, qint64 roundingTo) {
  if (!std::isfinite(value)) return 0;
  const qint64 t = num::toInteger(value);
  const qint64 m = roundingTo == 0 ? t : t - t % roundingTo;
  if (value - double(m) > 5.0) {
    // Near the top of the range the step up would overflow: stay at m.
    return m > std::numeric_limits<qint64>::max() - 10 ? m : m + 10;
  }
  return m;
}

bool QVHelper::isIntegerValueString2(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty() || t.size() > 15) return false;
  return std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString QVHelper::replaceSpecialCharacters(const QString& text) {
  QString out = text;
  out.replace(QChar(0x00E5), u'a');  // å
  out.replace(QChar(0x00E4), u'a');  // ä
  out.replace(QChar(0x00F6), u'o');  // ö
  out.replace(QChar(0x00C5), u'A');  // Å
  out.replace(QChar(0x00C4), u'A');  // Ä
  out.replace(QChar(0x00D6), u'O');  // Ö
  return out;
}

QStringList QVHelper::getSortedArrayOfStrings(const QStringList& strings, bool isAscending) {
  QStringList out = strings;
  std::stable_sort(out.begin(), out.end(), [isAscending](const QString& a, const QString& b) {
    const int c = QString::localeAwareCompare(a.toCaseFolded(), b.toCaseFolded());
    return isAscending ? c < 0 : c > 0;
  });
  return out;
}

QVariantMap QVHelper::getAllActionsToDisable() {
  QVariantMap m;
  for (const char* k : {"contents", "position", "bounds", "frame", "transform", "hidden", "lineWidth",
                        "sublayers", "path", "string", "fontSize", "borderWidth", "strokeColor"})
    m.insert(QString::fromLatin1(k), QVariant());
  return m;
}

// ---------------------------------------------------------------- orientation

int QVHelper::getInterfaceOrientation() { return device::orientation(); }
bool QVHelper::isPortraitOrUpsideDownMode() {
  const int o = getInterfaceOrientation();
  return o == 1 || o == 2;
}
bool QVHelper::isLandscapeLeftOrRight() {
  const int o = getInterfaceOrientation();
  return o == 3 || o == 4;
}

void QVHelper::updateSettingsViewRotationVariable(int orientation) {
  double r = 0;
  switch (orientation) {
    case 2: r = std::numbers::pi; break;
    case 3: r = std::numbers::pi / 2; break;
    case 4: r = 3 * std::numbers::pi / 2; break;
    default: r = 0; break;
  }
  if (settings_) settings_->setViewRotation(float(r));
}

// ---------------------------------------------------------------- log

QString QVHelper::maskSecrets(const QString& s) {
  QString out = s;
  static const QRegularExpression field(QStringLiteral("((?:password|passwd|pwd)=)[^&\\s]*"),
                                        QRegularExpression::CaseInsensitiveOption);
  out.replace(field, QStringLiteral("\\1***"));
  // The password part of an address's user information.
  static const QRegularExpression userInfo(QStringLiteral("(://[^/:@\\s]*:)[^@/\\s]*@"));
  out.replace(userInfo, QStringLiteral("\\1***@"));
  const auto& h = shared();
  if (h && h->loginCredentialsInfo_) {
    const QString pw = h->loginCredentialsInfo_->password();
    if (!pw.isEmpty()) {
      out.replace(pw, QStringLiteral("***"));
      const QString escaped = QString::fromLatin1(QUrl::toPercentEncoding(pw));
      if (escaped != pw) out.replace(escaped, QStringLiteral("***"));
    }
  }
  return out;
}

namespace {
bool logging() {
  const auto& h = shared();
  return h && h->isDebugMode();
}
QString rectText(const QRectF& r) {
  return "{" + num::pointText(r.topLeft()) + ", {" + num::shortest(r.width()) + ", " +
         num::shortest(r.height()) + "}}";
}
}  // namespace

void QVHelper::printString(const QString& s) {
  if (logging()) qInfo("%s", qUtf8Printable(maskSecrets(s)));
}
void QVHelper::printStringWithPrefix(const QString& prefix, const QString& s) {
  if (logging()) qInfo("%s: %s", qUtf8Printable(maskSecrets(prefix)), qUtf8Printable(maskSecrets(s)));
}
void QVHelper::printFloat(double v) {
  if (logging()) qInfo("%s", qUtf8Printable(num::fixed(v)));
}
void QVHelper::printFloatWithPrefix(const QString& prefix, double cgFloat) {
  if (logging()) qInfo("%s: %s", qUtf8Printable(maskSecrets(prefix)), qUtf8Printable(num::fixed(cgFloat)));
}
void QVHelper::printIntegerWithPrefix(const QString& prefix, qint64 nsInteger) {
  if (logging()) qInfo("%s: %lld", qUtf8Printable(maskSecrets(prefix)), static_cast<long long>(nsInteger));
}
void QVHelper::printPoint(QPointF p) {
  if (logging()) qInfo("%s", qUtf8Printable(num::pointText(p)));
}
void QVHelper::printPointWithPrefix(const QString& prefix, QPointF point) {
  if (logging()) qInfo("%s: %s", qUtf8Printable(maskSecrets(prefix)), qUtf8Printable(num::pointText(point)));
}
void QVHelper::printRect(const QRectF& r) {
  if (logging()) qInfo("%s", qUtf8Printable(rectText(r)));
}
void QVHelper::printRectWithPrefix(const QString& prefix, const QRectF& rect) {
  if (logging()) qInfo("%s: %s", qUtf8Printable(maskSecrets(prefix)), qUtf8Printable(rectText(rect)));
}
