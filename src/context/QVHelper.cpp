/*
 * Holds the single application context and runs the session from launch to a logged-in user.
 * Launch loads the login credentials and shows the first screen, then either asks for a login or
 * goes on to download the login information. An accepted login reply sets the user's folder in the
 * store, and the folders, symbol catalogue and settings follow from it. Screens are reached
 * through a navigator kept outside the context, and log texts pass through password masking.
 */
#include "context/QVHelper.h"

#include <QUrl>
#include <QRegularExpression>
#include <numbers>
#include <utility>

#include "BuildInfo.h"
#include "context/QVFolderInfo.h"
#include "context/QVLocalizationSystem.h"
#include "context/QVLoginCredentialsInfo.h"
#include "context/QVLoginInfo.h"
#include "context/QVNavigator.h"
#include "context/QVSettings.h"
#include "context/QVSymbolAllGroups.h"
#include "platform/Config.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/NumberText.h"
#include "platform/Wiring.h"

namespace {

// The holder is separate from instance() so that masking and logging can look for a context
// without creating one.
std::unique_ptr<QVHelper>& shared() {
  static std::unique_ptr<QVHelper> h;
  return h;
}

}  // namespace

// ---------------------------------------------------------------- singleton

QVHelper::QVHelper() { initWithValues(); }

// The holder is filled only after the constructor has returned, so nothing the constructor runs
// may call instance(): it would find the holder empty and start building another context.
QVHelper* QVHelper::instance() {
  auto& h = shared();
  if (!h) h.reset(new QVHelper());
  return h.get();
}


// Localization and the unique id counter live outside the context, so they are reset separately.
// The navigator is left as it is. Pointers obtained from instance() are invalid afterwards.
void QVHelper::releaseInstance() {
  shared().reset();
  QVLocalizationSystem::sharedLocalSystem()->resetLocalization();
  QVProjectStore::restartUniqueIds();
}

// Runs inside the constructor, so it fills members directly and must not go through instance().
void QVHelper::initWithValues() {
  // The session starts with its initial launch state and empty login
  // records; usable records before the launch makes the real ones.
  uniqueRoomNamesArray_.clear();
  settings_ = QVSettings::initWithValues();
  symbolAllGroups_ = QVSymbolAllGroups::initWithDictionary(std::nullopt);
  currentfolderInfo_ = QVFolderInfo::initWithValues();
}

// ---------------------------------------------------------------- launch

void QVHelper::initWithOtherInfo() {
  session_.setLoginInfoDB(QVLoginInfo::initWithValues());
  // In any other launch flow the credentials already in the session are kept.
  if (appFlowFrom() == APP_FLOW_FROM_NONE)
    session_.setLoginCredentialsInfo(QVLoginCredentialsInfo::initWithValues());
  getProjectFilesPath();
  settings_ = QVSettings::initWithValues();
  plistPdfsInfoArray_.clear();
  plistPhotosInfoDictionary_.clear();
  currentfolderInfo_ = QVFolderInfo::initWithValues();
}

// Must run with a navigator set, since each outcome is shown through it. The initial view comes
// first, so the login view or the download follows on top of a started screen flow.
void QVHelper::launchApplication() {
  setIsDebugMode(config::debugMode());
  // Only a plain launch reads the stored credentials; otherwise those already in the session are
  // used, and they may be absent, which leads to the login view below.
  if (appFlowFrom() == APP_FLOW_FROM_NONE) {
    session_.setLoginCredentialsInfo(QVLoginCredentialsInfo::initWithLoginCredentialsPlistInfo());
    loginCredentialsInfo()->setApplicationID(QString::number(appFlowFrom()));
  }
  navigateToInitialView();
  // A shared copy, because the answer may come after the session has replaced its record. Holding
  // it also keeps the address from being reused, which makes the comparison in the callback
  // reliable.
  const std::shared_ptr<QVLoginCredentialsInfo> credentials = session_.loginCredentialsShared();
  if (!credentials || !credentials->isLoggedIn()) {
    navigateToLoginView();
    return;
  }
  // The stored password comes from the secret store while the splash shows;
  // no answer (no store, nothing stored) asks the user.
  QVLoginCredentialsInfo::readStoredPassword(credentials, [credentials](bool hasPassword) {
    // The context is looked up again instead of being captured, as it may have been released and
    // rebuilt while the password was read.
    QVHelper* h = instance();
    if (h->session_.loginCredentialsShared() != credentials) return;  // a later launch took over
    // Credentials from a hand-over go on without a stored password; others fall back to the login
    // view, with the logged-in mark cleared first.
    if (!hasPassword && !credentials->isFromHandOver()) {
      credentials->setIsLoggedIn(false);
      h->navigateToLoginView();
      return;
    }
    if (QVNavigator* n = h->navigator()) n->downloadLoginInfo();
  });
}

QString QVHelper::getApplicationTitle() const {
  return isIPhone() ? applicationTitleShort() : applicationTitleFull();
}

QString QVHelper::getApplicationBuildVersion() { return QStringLiteral(PZ_VERSION); }

// Without a navigator the answer is false.
bool QVHelper::isLinkedToDropbox() const {
  QVNavigator* n = navigator();
  return n && n->isLinkedToDropbox();
}

QString QVHelper::urlSchemePelko() const { return "db-" + config::dropboxAppKey(); }

namespace {
// Kept apart from the context, so the static navigation calls work without an instance and the
// navigator outlasts releaseInstance().
QVNavigator*& navigatorSlot() {
  static QVNavigator* n = nullptr;
  return n;
}
}  // namespace

QVNavigator* QVHelper::setNavigator(QVNavigator* navigator) { return std::exchange(navigatorSlot(), navigator); }

// May return null after reporting the missing navigator, so callers test the result.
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

void QVHelper::readLoginInfo(const QVariantMap& reply) {
  // The reply becomes the login record even when it is then turned down; credentials and folders
  // change only after the checks below.
  session_.setLoginInfoDB(QVLoginInfo::initWithDictionary(reply));
  if (!loginInfoDB()->isLoggedIn() || !isValidApplicationName()) return;
  // The user id comes from the reply, so it is joined through a check. An empty result stops here,
  // before the session or the store has changed.
  const QString userFolder = files::joinInside(getProjectFilesPath(), loginInfoDB()->userId());
  if (userFolder.isEmpty()) return;
  session_.takeLoginIntoCredentials();
  // The folder creation takes no path, so the user's folder has to be set first.
  store_.setPathCurrentUser(userFolder);
  createCurrentUserFolders();
  copyStartupPdfToStaticFilesFolder();
  adoptPlainNamedDrawingFiles();
}

// When the store can't make the folders, nothing is read. Otherwise the listing starts at the PDF
// folder, and catalogue and settings are loaded into the existing objects.
void QVHelper::createCurrentUserFolders() {
  if (!store_.createCurrentUserFolders()) return;
  if (currentfolderInfo_) currentfolderInfo_->setPath(pathPdfs());
  if (symbolAllGroups_) symbolAllGroups_->readGroupsAndSymbols();
  if (settings_) settings_->readSettingsPlistInfo();
}

// The check comes first so that no path is built from an empty drawing folder.
QString QVHelper::currentDrawingDataPathFile(const QString& name) const {
  if (currentDrawingName().isEmpty()) return QString();
  return drawingDataPathFile(currentDrawingPartialPath(), name);
}

QString QVHelper::getPhotosPathFile(const QString& name) const {
  return drawingPhotoPathFile(currentDrawingPartialPath(), name);
}

// The image is null when there is no path or the file can't be read as an image.
QImage QVHelper::getPhotoImage(const QString& name) const {
  const QString p = getPhotosPathFile(name);
  if (p.isEmpty()) return QImage();
  return QImage(p);
}

QString QVHelper::currentDrawingName() const {
  return currentfolderInfo_ ? currentfolderInfo_->currentPdfNameWithOutPathAndExtension() : QString();
}

QString QVHelper::currentDrawingPartialPath() const {
  return currentfolderInfo_ ? currentfolderInfo_->getCurrentPdfPartialPath() : QString();
}

// Drawing "Plan", page 3 and marker "12" give "Plan_3_12.jpg".
QString QVHelper::getNewPhotoFileName(long pageNo, const QString& markerNumber) const {
  const QString base = currentDrawingName();
  return base + "_" + QString::number(pageNo) + "_" + markerNumber + ".jpg";
}

qint64 QVHelper::getIntegerFromString(const QString& text) { return num::leadingInteger(text); }

// ---------------------------------------------------------------- orientation

int QVHelper::getInterfaceOrientation() { return device::orientation(); }
// Codes 1 and 2 count as portrait, 3 and 4 as landscape; for any other code both tests are false.
bool QVHelper::isPortraitOrUpsideDownMode() {
  const int o = getInterfaceOrientation();
  return o == 1 || o == 2;
}
bool QVHelper::isLandscapeLeftOrRight() {
  const int o = getInterfaceOrientation();
  return o == 3 || o == 4;
}

// Stores the angle in radians: code 2 is a half turn, 3 a quarter, 4 three quarters, and
// everything else, 1 included, is 0.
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
  // The value runs to the next "&" or white space and the field name is kept: "pwd=abc&x=1"
  // becomes "pwd=***&x=1".
  static const QRegularExpression field(QStringLiteral("((?:password|passwd|pwd)=)[^&\\s]*"),
                                        QRegularExpression::CaseInsensitiveOption);
  out.replace(field, QStringLiteral("\\1***"));
  // The password part of an address's user information.
  static const QRegularExpression userInfo(QStringLiteral("(://[^/:@\\s]*:)[^@/\\s]*@"));
  // The user name stays readable: "://u:abc@" becomes "://u:***@".
  out.replace(userInfo, QStringLiteral("\\1***@"));
  // Uses the holder, not instance(), so masking a text never creates the context.
  const auto& h = shared();
  if (h && h->loginCredentialsInfo()) {
    const QString pw = h->loginCredentialsInfo()->password();
    // An empty search text would match between all characters and fill the line with asterisks.
    if (!pw.isEmpty()) {
      out.replace(pw, QStringLiteral("***"));
      // In a request the password may appear percent-encoded, "a b" as "a%20b", which the plain
      // replacement misses.
      const QString escaped = QString::fromLatin1(QUrl::toPercentEncoding(pw));
      if (escaped != pw) out.replace(escaped, QStringLiteral("***"));
    }
  }
  return out;
}

namespace {
// False before the context exists and after its release, so early and late messages are dropped.
bool logging() {
  const auto& h = shared();
  return h && h->isDebugMode();
}
// Gives the form {point, {width, height}}.
QString rectText(const QRectF& r) {
  return "{" + num::pointText(r.topLeft()) + ", {" + num::shortest(r.width()) + ", " +
         num::shortest(r.height()) + "}}";
}
}  // namespace

void QVHelper::printString(const QString& s) {
  // The text is passed as an argument to "%s", so percent signs in it aren't read as format codes.
  // Masking runs only when something is logged.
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
  // The cast matches the argument to "%lld".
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
