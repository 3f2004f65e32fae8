#pragma once
// The one application context: shared records (settings, login records,
// symbol catalogue, folder listing, catalogue and photo records), the project
// store's folders and file names, names and constants, the device class, the
// hand-over state and the debug switch, plus small shared utilities.
// Main thread only.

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

class QVNavigator;
class QVSettings;
class QVLoginInfo;
class QVLoginCredentialsInfo;
class QVSymbolAllGroups;
class QVFolderInfo;
// Records of the exchange layer, held here for everyone.
class QVPlistPdfInfo;
class QVPhotoInfo;
class QVMailAttachmentInfo;
class QWidget;
class QLineEdit;
class QToolButton;
class TextLayer;
namespace ui {
class Alert;
class AlertDelegate;
}  // namespace ui

// How the application was started or handed a drawing; any other value is the
// application identifier of a sibling's hand-over.
enum QVAppFlowFrom : int {
  APP_FLOW_FROM_NONE = 0,
  APP_FLOW_FROM_BRUNVIK = 1,
  APP_FLOW_FROM_MAIL = 2,
};

enum QVDeviceType : int {
  DEVICE_TYPE_UNKNOWN = 0,
  DEVICE_TYPE_IPHONE = 1,
  DEVICE_TYPE_IPHONE_35_INCH = 2,
  DEVICE_TYPE_IPHONE_4_INCH = 3,
  DEVICE_TYPE_IPAD = 4,
  DEVICE_TYPE_IPAD_RETINA = 5,
};

class QVHelper {
 public:
  static QVHelper* instance();
  // The context goes (the application object's end); the next instance() is
  // a fresh one, as at a new start. The storage root override stays.
  static void releaseInstance();
  // The folder that holds "ProjectFiles" (command line --storage-root, env
  // PELKO_STORAGE_ROOT); empty restores the default location. Takes effect at
  // the next first call of getProjectFilesPath.
  static void setStorageRoot(const QString& folderHoldingProjectFiles);
  static QString storageRoot();

  // The screens' side of navigation, handed in by the application object
  // (not owned); null again when it ends. A navigation without one is a
  // wiring fault.
  // Returns the one it replaces.
  static QVNavigator* setNavigator(QVNavigator* navigator);
  static QVNavigator* navigator();

  // ---- launch ----
  bool setDeviceTypeAndIsValid();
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

  // ---- company-server addresses and catalogue (src/exchange) ----
  static QString getUrlStringLoginPlist();
  static QString getUrlStringProjectPdfsPlist();
  static QString getUrlStringDownloadPdfs(const QString& serverPath);
  static QString getUrlStringUploadFileForPelkoServer();
  static QString getUrlStringUploadUserDetails();
  static QString getUrlStringDownloadDrawingPlist();
  static QString getUrlStringDownloadDrawingAvailablePhotosPlist();
  static QString getUrlStringDownloadPhoto(const QString& drawingPartialPath, const QString& photoFileName);
  static QString getUrlStringUploadFileForTarnoServer(const QString& drawingPartialPath);
  // The letters the photo script wants as tokens ("_AAA_" and the others).
  static QString replacePhotoNameLetters(QString text);
  void readProjectPdfsPlist();
  void deletePdfsAndPathsIfDoesNotExistInServer();
  // The open drawing's photo list (its name + "_AllPhotos.plist").
  QString getCurrentDrawingPhotosPlistPathFile() const;
  void readCurrentDrawingPhotosPlist();

  // ---- drawing photos and pending photo uploads (src/exchange) ----
  QString getAllPdfsNonUploadedPhotosInfoPlistWithFullPath() const;
  // Photos of the open page for the export's photo choice.
  std::vector<QVMailAttachmentInfo> getPhotosDataAsPerOption() const;
  QStringList getNonUploadedPhotosArray() const;
  void saveNotUploadedPhotosInfoToPlist(const QStringList& names);
  void resetAllPhotosUpdatedStatus(bool alsoList);
  qint64 getNonUploadedPhotosCountInAllPdfs() const;
  // Offers the pending upload (the answer goes to target, or starts the
  // upload on Yes when none is given); returns the count.
  qint64 uploadedNonUploadedPhotos(bool tellIfNone, ui::AlertDelegate* target = nullptr);
  // The pending photos whose files are there, as attachments.
  std::vector<QVMailAttachmentInfo> getNonUploadedPhotosAttachmentsInAllPdfs() const;
  void uploadNonUploadedPhotosInAllPdfs();
  void doUploadFinalTasks();
  QString getBarcodePdfName() const;

  // ---- shared objects ----
  QVSettings* settings() const { return settings_.get(); }
  QVLoginInfo* loginInfoDB() const { return loginInfoDB_.get(); }
  QVLoginCredentialsInfo* loginCredentialsInfo() const { return loginCredentialsInfo_.get(); }
  QVSymbolAllGroups* symbolAllGroups() const { return symbolAllGroups_.get(); }
  QVFolderInfo* currentfolderInfo() const { return currentfolderInfo_.get(); }
  // The open drawing's name without folder and extension, and its folder
  // under the user's files; empty when none is open.
  QString currentDrawingName() const;
  QString currentDrawingPartialPath() const;
  void setSettings(std::shared_ptr<QVSettings> s) { settings_ = std::move(s); }
  void setLoginInfoDB(std::shared_ptr<QVLoginInfo> i) { loginInfoDB_ = std::move(i); }
  void setLoginCredentialsInfo(std::shared_ptr<QVLoginCredentialsInfo> c) {
    loginCredentialsInfo_ = std::move(c);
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
  QString pathProjectFiles() const { return pathProjectFiles_; }
  QString pathCurrentUser() const { return pathCurrentUser_; }
  QString pathPlists() const { return pathPlists_; }
  QString pathPdfDataPlists() const { return pathPdfDataPlists_; }
  // A file directly in that folder by its plain name; empty when the name is
  // no plain file name (it comes from outside values) or the folder is not
  // set. A drawing's own files: drawingDataPathFile.
  QString pathPdfDataPlistsFile(const QString& name) const;
  QString pathPdfs() const { return pathPdfs_; }
  QString pathPelkoZezareFiles() const { return pathPelkoZezareFiles_; }
  QString pathDropboxFiles() const { return pathDropboxFiles_; }
  QString pathTemporaryFiles() const { return pathTemporaryFiles_; }
  QString pathSymbols() const { return pathSymbols_; }
  QString pathStaticFiles() const { return pathStaticFiles_; }
  QString pathTemp() const { return pathTemp_; }
  QString pathPhotos() const { return pathPhotos_; }
  QString pathFileProjectPdfsPlist() const { return pathFileProjectPdfsPlist_; }
  QString pathFileLoginPlist() const { return pathFileLoginPlist_; }
  QString pathFileLoginCredentialsPlist() const { return pathFileLoginCredentialsPlist_; }
  QString pathFileSettingsPlist() const { return pathFileSettingsPlist_; }

  // ---- names and constants ----
  QString applicationTitleFull() const { return QStringLiteral("Pelko Zezare"); }
  QString applicationTitleShort() const { return QStringLiteral("Pelko"); }
  QString applicationNameSorel() const { return QStringLiteral("Sorel"); }
  QString applicationNameMivon() const { return QStringLiteral("Mivon"); }
  QString applicationVersion() const { return getApplicationBuildVersion(); }
  QString plistVersion() const { return QStringLiteral("3.1"); }
  QString folderNamePelkoZezareFiles() const { return QStringLiteral("Pelko Zezare Files"); }
  QString folderNameDropboxFiles() const { return QStringLiteral("Dropbox Files"); }
  QString folderNameTemporaryFiles() const { return QStringLiteral("Temporary Files"); }
  QString pathAppUploadedFilesToDropbox() const { return QStringLiteral("/App Exported Files"); }
  // "db-" followed by the cloud service's application key (a setting).
  QString urlSchemePelko() const;
  static constexpr double mmToInchesMultiplyValue = 0.03937007874016;
  static constexpr double meterToFeetsMultiplyValue = 3.280839895013;

  // ---- launch and hand-over state ----
  int appFlowFrom() const { return appFlowFrom_; }
  void setAppFlowFrom(int v) { appFlowFrom_ = v; }
  QString sourceApplicationProjectFilesPath() const { return sourceApplicationProjectFilesPath_; }
  void setSourceApplicationProjectFilesPath(const QString& p) { sourceApplicationProjectFilesPath_ = p; }
  QString drawingPathFileToOpen() const { return drawingPathFileToOpen_; }
  void setDrawingPathFileToOpen(const QString& p) { drawingPathFileToOpen_ = p; }
  QString barcodePdfNamePrefix() const { return barcodePdfNamePrefix_; }
  void setBarcodePdfNamePrefix(const QString& p) { barcodePdfNamePrefix_ = p; }
  bool isApplicationLaunched() const { return isApplicationLaunched_; }
  void setIsApplicationLaunched(bool v) { isApplicationLaunched_ = v; }
  bool isIPhone() const { return isIPhone_; }
  void setIsIPhone(bool v) { isIPhone_ = v; }
  int deviceType() const { return deviceType_; }
  void setDeviceType(int v) { deviceType_ = v; }
  bool isDebugMode() const { return isDebugMode_; }
  void setIsDebugMode(bool v) { isDebugMode_ = v; }

  // ---- project store ----
  static QString getProjectPdfsPlistName() { return QStringLiteral("ProjectPdfs.plist"); }
  static QString getLoginInfoPlistName() { return QStringLiteral("LoginInfoFromDB.plist"); }
  static QString getLoginCredentialsPlistName() { return QStringLiteral("LoginCredentials.plist"); }
  static QString getSettingsPlistName() { return QStringLiteral("Settings.plist"); }
  QString getProjectFilesPath();
  void readLoginInfo(const QVariantMap& reply);
  void createCurrentUserFolders();
  void copyStartupPdfToStaticFilesFolder();
  static bool isFileOrPathExist(const QString& path);
  // Removes a file or folder inside the storage root; refuses anything else.
  static bool deleteFileOrPath(const QString& path);
  void createPathIfNotExist(const QString& path);
  // Marks a folder as excluded from backups (CACHEDIR.TAG).
  bool addDoNotBackupAttributeToItemAtURL(const QString& path);
  void copyFileAtPath(const QString& from, const QString& toPathFile);
  void copyFileAtPathWithOverride(const QString& from, const QString& toPathFile);
  // Paths below the user's folders from outside names; empty when the name
  // would lead outside its folder or no user is logged in. A photo of the
  // open drawing (see drawingPhotoPathFile).
  QString getPhotosPathFile(const QString& name) const;
  // Device-side names of a drawing's files. Two drawings with the same file
  // name in different folders must not share their data files and photos:
  // a drawing in a sub-folder of the drawing folder keeps them in the same
  // sub-folder path below the data folder and the photo folder; one directly
  // in the drawing folder, or outside it, keeps the plain names. What the
  // company server sees (file names, DrawingPartialPath) does not change.
  // The sub-folder of a drawing by its DrawingPartialPath; empty for none.
  static QString drawingSubFolder(const QString& drawingPartialPath);
  // A file of the drawing's data / photo folder by its plain name, the
  // folder made when missing; empty when the name is no plain file name or
  // no user is logged in.
  QString drawingDataPathFile(const QString& drawingPartialPath, const QString& name) const;
  QString drawingPhotoPathFile(const QString& drawingPartialPath, const QString& name) const;
  // The same for the open drawing; empty when none is open.
  QString currentDrawingDataPathFile(const QString& name) const;
  // Once per user store (at a valid login): each drawing below a folder gets
  // a copy of the plain-named files it used before they were kept apart
  // (where it has no file of that name of its own).
  void adoptPlainNamedDrawingFiles();
  QImage getPhotoImage(const QString& name) const;
  QString getStartupPdfPathFile() const;
  QString getTempPathFile(const QString& name) const;
  QString getPdfPathFile(const QString& serverPath) const;
  QString getSymbolPathFile(const QString& name) const;
  QString getDrawingPartialPath(const QString& path) const;
  static std::optional<QDateTime> getFileDate(const QString& path);
  static QString getCurrentDateTime();
  static QString getUniqueId();
  QString getNewPhotoFileName(long pageNo, const QString& markerNumber) const;
  static QString getNewPhotoPdfFileName();
  static QString getStringIfNil(const QString& s) { return s.isNull() ? QString("") : s; }
  static QString getStringFromNSInteger(qint64 v) { return QString::number(v); }
  static qint64 getIntegerFromString(const QString& text);
  bool isValidApplicationName() const;

  // ---- geometry ----
  static float getAngle(QPointF start, QPointF endPoint);
  static QPointF getPoint(QPointF point, float angleInRad, float distance);
  static QPointF getMidPoint(QPointF point1, QPointF point2);
  static float getDistance(QPointF point1, QPointF point2);
  static float getRoation(QPointF point1, QPointF point2);

  // ---- colours, numbers, strings ----
  static QColor getColorFromString(const QString& s);
  static QString getStringFromColor(const QColor& c);
  static qint64 getRoundNumberFromDouble(double value, qint64 roundingTo);
  static bool isIntegerValueString2(const QString& text);
  static QString replaceSpecialCharacters(const QString& text);
  static QStringList getSortedArrayOfStrings(const QStringList& strings, bool isAscending);
  // Implicit animations do not exist here; kept so layers can install it.
  static QVariantMap getAllActionsToDisable();

  // ---- in-place text field and bar buttons (QVHelperWidgets.cpp) ----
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
  void setUserPaths();

  std::shared_ptr<QVSettings> settings_;
  std::shared_ptr<QVLoginInfo> loginInfoDB_;
  std::shared_ptr<QVLoginCredentialsInfo> loginCredentialsInfo_;
  std::shared_ptr<QVSymbolAllGroups> symbolAllGroups_;
  std::shared_ptr<QVFolderInfo> currentfolderInfo_;
  std::vector<std::shared_ptr<QVPlistPdfInfo>> plistPdfsInfoArray_;
  QMap<QString, std::shared_ptr<QVPhotoInfo>> plistPhotosInfoDictionary_;
  QStringList uniqueRoomNamesArray_;

  QString pathProjectFiles_, pathCurrentUser_, pathPlists_, pathPdfDataPlists_, pathPdfs_,
      pathPelkoZezareFiles_, pathDropboxFiles_, pathTemporaryFiles_, pathSymbols_,
      pathStaticFiles_, pathTemp_, pathPhotos_, pathFileProjectPdfsPlist_, pathFileLoginPlist_,
      pathFileLoginCredentialsPlist_, pathFileSettingsPlist_;

  int appFlowFrom_ = APP_FLOW_FROM_NONE;
  QString sourceApplicationProjectFilesPath_;
  QString drawingPathFileToOpen_;
  QString barcodePdfNamePrefix_;
  bool isApplicationLaunched_ = false;
  bool isIPhone_ = false;
  int deviceType_ = DEVICE_TYPE_UNKNOWN;
  bool isDebugMode_ = false;
};
