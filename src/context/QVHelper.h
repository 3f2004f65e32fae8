#pragma once
// The one application context: the shared records (settings, symbol
// catalogue, folder listing, catalogue and photo records), the project store
// and the session (login records, launch and hand-over state) it owns, and
// the launch flow and navigation. The rest of its operations forward to the
// part that does the work (the store, the session, platform geometry and
// value texts, the bar-button factory); code that needs one part asks for
// that part (store(), session()). Main thread only.

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "context/QVProjectStore.h"
#include "context/QVSession.h"
#include "platform/Geometry.h"
#include "platform/ValueText.h"

class QVNavigator;
class QVSettings;
class QVSymbolAllGroups;
class QVFolderInfo;
// Records of the exchange layer, held here for everyone.
class QVPlistPdfInfo;
class QVPhotoInfo;
class QWidget;
class QLineEdit;
class QToolButton;
class TextLayer;
namespace ui {
class Alert;
class AlertDelegate;
}  // namespace ui

class QVHelper {
 public:
  static QVHelper* instance();
  // The context goes (the application object's end); the next instance() is
  // a fresh one, as at a new start. The storage root override stays.
  static void releaseInstance();
  // Where "ProjectFiles" lies (QVProjectStore::setStorageRoot).
  static void setStorageRoot(const QString& f) { QVProjectStore::setStorageRoot(f); }
  static QString storageRoot() { return QVProjectStore::storageRoot(); }

  QVProjectStore& store() { return store_; }
  const QVProjectStore& store() const { return store_; }
  QVSession& session() { return session_; }
  const QVSession& session() const { return session_; }

  // The screens' side of navigation, handed in by the application object
  // (not owned); null again when it ends. A navigation without one is a
  // wiring fault.
  // Returns the one it replaces.
  static QVNavigator* setNavigator(QVNavigator* navigator);
  static QVNavigator* navigator();

  // ---- launch ----
  bool setDeviceTypeAndIsValid() { return session_.setDeviceTypeAndIsValid(); }
  void initWithOtherInfo();
  void launchApplication();
  QString getApplicationTitle() const;
  static QString getApplicationBuildVersion();
  bool isLinkedToDropbox() const;

  // Root screens and navigation (carried out by the screens layer's hooks).
  static void navigateToPdfContainerVC(bool isNewInstance);
  void navigateToLoginView();
  void navigateToInitialView();
  void navigateToSettingsView();
  static void navigateToView(QWidget* view, QWidget* fromView);
  static void navigateToPreviousView(QWidget* navigationStack);

  // Alerts with the application's title, shown at once (modeless). Questions
  // answer through the delegate with their tag: 0 is the first button
  // ("10000" Yes), 1 the second ("10001" No). Defined in QVHelperAlerts.cpp.
  ui::Alert* showInformationMessage(const QString& message);
  ui::Alert* showQuestionMessageYesNo(const QString& message, ui::AlertDelegate* target, int tag);
  void showQuestionMessageWith2Buttons(const QString& message, const QString& button1Text,
                                       const QString& button2Text, ui::AlertDelegate* target, int tag);

  // ---- deployment addresses ----
  static QString serverScriptsBaseUrl();
  static QString tarnoServerBaseUrl();
  static QString barcodeLookupBaseUrl();
  static QString symbolsSiteBaseUrl();

  // ---- shared objects ----
  QVSettings* settings() const { return settings_.get(); }
  QVLoginInfo* loginInfoDB() const { return session_.loginInfoDB(); }
  QVLoginCredentialsInfo* loginCredentialsInfo() const { return session_.loginCredentialsInfo(); }
  QVSymbolAllGroups* symbolAllGroups() const { return symbolAllGroups_.get(); }
  QVFolderInfo* currentfolderInfo() const { return currentfolderInfo_.get(); }
  // The open drawing's name without folder and extension, and its folder
  // under the user's files; empty when none is open.
  QString currentDrawingName() const;
  QString currentDrawingPartialPath() const;
  void setSettings(std::shared_ptr<QVSettings> s) { settings_ = std::move(s); }
  void setLoginInfoDB(std::shared_ptr<QVLoginInfo> i) { session_.setLoginInfoDB(std::move(i)); }
  void setLoginCredentialsInfo(std::shared_ptr<QVLoginCredentialsInfo> c) {
    session_.setLoginCredentialsInfo(std::move(c));
  }
  void setSymbolAllGroups(std::shared_ptr<QVSymbolAllGroups> g) { symbolAllGroups_ = std::move(g); }
  void setCurrentfolderInfo(std::shared_ptr<QVFolderInfo> f) { currentfolderInfo_ = std::move(f); }
  std::vector<std::shared_ptr<QVPlistPdfInfo>>& plistPdfsInfoArray() { return plistPdfsInfoArray_; }
  QMap<QString, std::shared_ptr<QVPhotoInfo>>& plistPhotosInfoDictionary() {
    return plistPhotosInfoDictionary_;
  }
  QStringList& uniqueRoomNamesArray() { return uniqueRoomNamesArray_; }
  void setUniqueRoomNamesArray(const QStringList& l) { uniqueRoomNamesArray_ = l; }

  // ---- paths (set by the store) ----
  QString pathProjectFiles() const { return store_.pathProjectFiles(); }
  QString pathCurrentUser() const { return store_.pathCurrentUser(); }
  QString pathPlists() const { return store_.pathPlists(); }
  QString pathPdfDataPlists() const { return store_.pathPdfDataPlists(); }
  // A file directly in that folder by its plain name; empty when the name is
  // no plain file name (it comes from outside values) or the folder is not
  // set. A drawing's own files: drawingDataPathFile.
  QString pathPdfDataPlistsFile(const QString& name) const { return store_.pathPdfDataPlistsFile(name); }
  QString pathPdfs() const { return store_.pathPdfs(); }
  QString pathPelkoZezareFiles() const { return store_.pathPelkoZezareFiles(); }
  QString pathDropboxFiles() const { return store_.pathDropboxFiles(); }
  QString pathTemporaryFiles() const { return store_.pathTemporaryFiles(); }
  QString pathSymbols() const { return store_.pathSymbols(); }
  QString pathStaticFiles() const { return store_.pathStaticFiles(); }
  QString pathTemp() const { return store_.pathTemp(); }
  QString pathPhotos() const { return store_.pathPhotos(); }
  QString pathFileProjectPdfsPlist() const { return store_.pathFileProjectPdfsPlist(); }
  QString pathFileLoginPlist() const { return store_.pathFileLoginPlist(); }
  QString pathFileLoginCredentialsPlist() const { return store_.pathFileLoginCredentialsPlist(); }
  QString pathFileSettingsPlist() const { return store_.pathFileSettingsPlist(); }

  // ---- names and constants ----
  QString applicationTitleFull() const { return QVSession::applicationTitleFull(); }
  QString applicationTitleShort() const { return QVSession::applicationTitleShort(); }
  QString applicationNameSorel() const { return QVSession::applicationNameSorel(); }
  QString applicationNameMivon() const { return QVSession::applicationNameMivon(); }
  QString applicationVersion() const { return getApplicationBuildVersion(); }
  QString plistVersion() const { return QStringLiteral("3.1"); }
  QString folderNamePelkoZezareFiles() const { return QVProjectStore::folderNamePelkoZezareFiles(); }
  QString folderNameDropboxFiles() const { return QVProjectStore::folderNameDropboxFiles(); }
  QString folderNameTemporaryFiles() const { return QVProjectStore::folderNameTemporaryFiles(); }
  QString pathAppUploadedFilesToDropbox() const { return QStringLiteral("/App Exported Files"); }
  // "db-" followed by the cloud service's application key (a setting).
  QString urlSchemePelko() const;
  static constexpr double mmToInchesMultiplyValue = 0.03937007874016;
  static constexpr double meterToFeetsMultiplyValue = 3.280839895013;

  // ---- launch and hand-over state ----
  int appFlowFrom() const { return session_.appFlowFrom(); }
  void setAppFlowFrom(int v) { session_.setAppFlowFrom(v); }
  QString sourceApplicationProjectFilesPath() const { return session_.sourceApplicationProjectFilesPath(); }
  void setSourceApplicationProjectFilesPath(const QString& p) {
    session_.setSourceApplicationProjectFilesPath(p);
  }
  QString drawingPathFileToOpen() const { return session_.drawingPathFileToOpen(); }
  void setDrawingPathFileToOpen(const QString& p) { session_.setDrawingPathFileToOpen(p); }
  QString barcodePdfNamePrefix() const { return session_.barcodePdfNamePrefix(); }
  void setBarcodePdfNamePrefix(const QString& p) { session_.setBarcodePdfNamePrefix(p); }
  bool isApplicationLaunched() const { return session_.isApplicationLaunched(); }
  void setIsApplicationLaunched(bool v) { session_.setIsApplicationLaunched(v); }
  bool isIPhone() const { return session_.isIPhone(); }
  void setIsIPhone(bool v) { session_.setIsIPhone(v); }
  int deviceType() const { return session_.deviceType(); }
  void setDeviceType(int v) { session_.setDeviceType(v); }
  bool isDebugMode() const { return session_.isDebugMode(); }
  void setIsDebugMode(bool v) { session_.setIsDebugMode(v); }

  // ---- project store (QVProjectStore) ----
  static QString getProjectPdfsPlistName() { return QVProjectStore::getProjectPdfsPlistName(); }
  static QString getLoginInfoPlistName() { return QVProjectStore::getLoginInfoPlistName(); }
  static QString getLoginCredentialsPlistName() { return QVProjectStore::getLoginCredentialsPlistName(); }
  static QString getSettingsPlistName() { return QVProjectStore::getSettingsPlistName(); }
  QString getProjectFilesPath() { return store_.getProjectFilesPath(); }
  // Adopts a login reply: the session takes it, the user's folders, settings
  // and catalogue follow when it is accepted.
  void readLoginInfo(const QVariantMap& reply);
  void createCurrentUserFolders();
  void copyStartupPdfToStaticFilesFolder() { store_.copyStartupPdfToStaticFilesFolder(); }
  static bool isFileOrPathExist(const QString& path) { return QVProjectStore::isFileOrPathExist(path); }
  // Removes a file or folder inside the storage root; refuses anything else.
  static bool deleteFileOrPath(const QString& path) { return instance()->store_.deleteFileOrPath(path); }
  void createPathIfNotExist(const QString& path) { QVProjectStore::createPathIfNotExist(path); }
  bool addDoNotBackupAttributeToItemAtURL(const QString& path) {
    return QVProjectStore::addDoNotBackupAttributeToItemAtURL(path);
  }
  void copyFileAtPath(const QString& from, const QString& to) { QVProjectStore::copyFileAtPath(from, to); }
  void copyFileAtPathWithOverride(const QString& from, const QString& to) {
    QVProjectStore::copyFileAtPathWithOverride(from, to);
  }
  // A photo of the open drawing (QVProjectStore::drawingPhotoPathFile).
  QString getPhotosPathFile(const QString& name) const;
  static QString drawingSubFolder(const QString& partial) {
    return QVProjectStore::drawingSubFolder(partial);
  }
  QString drawingDataPathFile(const QString& partial, const QString& name) const {
    return store_.drawingDataPathFile(partial, name);
  }
  QString drawingPhotoPathFile(const QString& partial, const QString& name) const {
    return store_.drawingPhotoPathFile(partial, name);
  }
  // The same for the open drawing; empty when none is open.
  QString currentDrawingDataPathFile(const QString& name) const;
  void adoptPlainNamedDrawingFiles() { store_.adoptPlainNamedDrawingFiles(); }
  QImage getPhotoImage(const QString& name) const;
  QString getStartupPdfPathFile() const { return store_.getStartupPdfPathFile(); }
  QString getTempPathFile(const QString& name) const { return store_.getTempPathFile(name); }
  QString getPdfPathFile(const QString& serverPath) const { return store_.getPdfPathFile(serverPath); }
  QString getSymbolPathFile(const QString& name) const { return store_.getSymbolPathFile(name); }
  QString getDrawingPartialPath(const QString& path) const { return store_.getDrawingPartialPath(path); }
  static std::optional<QDateTime> getFileDate(const QString& path) {
    return QVProjectStore::getFileDate(path);
  }
  static QString getCurrentDateTime() { return QVProjectStore::getCurrentDateTime(); }
  static QString getUniqueId() { return QVProjectStore::getUniqueId(); }
  QString getNewPhotoFileName(long pageNo, const QString& markerNumber) const;
  static QString getNewPhotoPdfFileName() { return QVProjectStore::getNewPhotoPdfFileName(); }
  static QString getStringIfNil(const QString& s) { return s.isNull() ? QString("") : s; }
  static QString getStringFromNSInteger(qint64 v) { return QString::number(v); }
  static qint64 getIntegerFromString(const QString& text);
  bool isValidApplicationName() const { return session_.isValidApplicationName(); }

  // ---- geometry (platform/Geometry) ----
  static float getAngle(QPointF start, QPointF endPoint) { return geom::angle(start, endPoint); }
  static QPointF getPoint(QPointF point, float angleInRad, float distance) {
    return geom::pointAt(point, angleInRad, distance);
  }
  static QPointF getMidPoint(QPointF point1, QPointF point2) { return geom::midPoint(point1, point2); }
  static float getDistance(QPointF point1, QPointF point2) { return geom::distance(point1, point2); }
  static float getRoation(QPointF point1, QPointF point2) { return geom::rotation(point1, point2); }

  // ---- colours, numbers, strings (platform/ValueText) ----
  static QColor getColorFromString(const QString& s) { return vtext::colorFromString(s); }
  static QString getStringFromColor(const QColor& c) { return vtext::stringFromColor(c); }
  static qint64 getRoundNumberFromDouble(double value, qint64 roundingTo) {
    return vtext::roundNumber(value, roundingTo);
  }
  static bool isIntegerValueString2(const QString& text) { return vtext::isIntegerValueString(text); }
  static QString replaceSpecialCharacters(const QString& text) {
    return vtext::replaceSpecialCharacters(text);
  }
  static QStringList getSortedArrayOfStrings(const QStringList& strings, bool isAscending) {
    return vtext::sortedStrings(strings, isAscending);
  }
  // Implicit animations do not exist here; kept so layers can install it.
  static QVariantMap getAllActionsToDisable() { return vtext::allActionsToDisable(); }
  // The terms of use the terms screen shows (QVHelperTerms.cpp).
  static QString getTermsAndConditionsInfo();

  // ---- in-place text field and bar buttons (QVHelperWidgets.cpp; the
  // factory is platform/ui/BarButtons) ----
  static QLineEdit* createTempTextField(const QRectF& frame);
  static void showTempTextField(TextLayer* textLayer, QLineEdit* tempTextField);
  // A 25-point bar item around a 24 x 23 button showing the named image of
  // the resources' "images" folder.
  static QToolButton* createBarButtonWithImageName(const QString& imageName, std::function<void()> action,
                                                   QWidget* parent = nullptr);
  static void updateBarButtonImageWithName(const QString& imageName, QToolButton* barButton);
  static QToolButton* createBarButtonItem(const QString& title, std::function<void()> action,
                                          QWidget* parent = nullptr);
  // A bar item of a system kind (QStyle::StandardPixmap).
  static QToolButton* createBarButtonItem2(int systemItem, std::function<void()> action, QWidget* parent = nullptr);

  // ---- interface orientation ----
  static int getInterfaceOrientation();
  static bool isPortraitOrUpsideDownMode();
  static bool isLandscapeLeftOrRight();
  void updateSettingsViewRotationVariable(int orientation);

  // ---- diagnostic log (only in debug mode; passwords are masked) ----
  static void printString(const QString& s);
  static void printStringWithPrefix(const QString& prefix, const QString& s);
  static void printFloat(double v);
  static void printFloatWithPrefix(const QString& prefix, double cgFloat);
  static void printIntegerWithPrefix(const QString& prefix, qint64 nsInteger);
  static void printPoint(QPointF p);
  static void printPointWithPrefix(const QString& prefix, QPointF point);
  static void printRect(const QRectF& r);
  static void printRectWithPrefix(const QString& prefix, const QRectF& rect);
  // The text with passwords masked (the current one and "password=" fields).
  static QString maskSecrets(const QString& s);

 private:
  QVHelper();
  void initWithValues();

  QVProjectStore store_;
  QVSession session_;
  std::shared_ptr<QVSettings> settings_;
  std::shared_ptr<QVSymbolAllGroups> symbolAllGroups_;
  std::shared_ptr<QVFolderInfo> currentfolderInfo_;
  std::vector<std::shared_ptr<QVPlistPdfInfo>> plistPdfsInfoArray_;
  QMap<QString, std::shared_ptr<QVPhotoInfo>> plistPhotosInfoDictionary_;
  QStringList uniqueRoomNamesArray_;
};
