#pragma once
// The project store: the storage root and the logged-in user's folders, the
// global files beside them, the file operations on the tree and the rules
// that name drawings' companion files. Main thread only.

#include <QDateTime>
#include <QString>
#include <optional>

class QVProjectStore {
 public:
  // The folder that holds "ProjectFiles" (command line --storage-root, env
  // PELKO_STORAGE_ROOT); empty restores the default location. Takes effect at
  // the next first call of getProjectFilesPath.
  static void setStorageRoot(const QString& folderHoldingProjectFiles);
  static QString storageRoot();

  static QString getProjectPdfsPlistName() { return QStringLiteral("ProjectPdfs.plist"); }
  static QString getLoginInfoPlistName() { return QStringLiteral("LoginInfoFromDB.plist"); }
  static QString getLoginCredentialsPlistName() { return QStringLiteral("LoginCredentials.plist"); }
  static QString getSettingsPlistName() { return QStringLiteral("Settings.plist"); }
  static QString folderNamePelkoZezareFiles() { return QStringLiteral("Pelko Zezare Files"); }
  static QString folderNameDropboxFiles() { return QStringLiteral("Dropbox Files"); }
  static QString folderNameTemporaryFiles() { return QStringLiteral("Temporary Files"); }

  // The storage root; sets it up and the global file paths on the first call.
  QString getProjectFilesPath();
  // The user's folder (below the root); the user paths follow at
  // createCurrentUserFolders.
  void setPathCurrentUser(const QString& path) { pathCurrentUser_ = path; }
  // Sets the user path members and makes the folders; nothing without a user.
  bool createCurrentUserFolders();
  void copyStartupPdfToStaticFilesFolder();
  // Once per user store (at a valid login): each drawing below a folder gets
  // a copy of the plain-named files it used before they were kept apart
  // (where it has no file of that name of its own).
  void adoptPlainNamedDrawingFiles();

  static bool isFileOrPathExist(const QString& path);
  // Removes a file or folder inside the storage root; refuses anything else.
  bool deleteFileOrPath(const QString& path) const;
  static void createPathIfNotExist(const QString& path);
  // Marks a folder as excluded from backups (CACHEDIR.TAG).
  static bool addDoNotBackupAttributeToItemAtURL(const QString& path);
  static void copyFileAtPath(const QString& from, const QString& toPathFile);
  static void copyFileAtPathWithOverride(const QString& from, const QString& toPathFile);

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
  // A file directly in the data folder by its plain name; empty when the
  // name is no plain file name (it comes from outside values) or the folder
  // is not set.
  QString pathPdfDataPlistsFile(const QString& name) const;
  QString getStartupPdfPathFile() const;
  QString getTempPathFile(const QString& name) const;
  QString getPdfPathFile(const QString& serverPath) const;
  QString getSymbolPathFile(const QString& name) const;
  QString getDrawingPartialPath(const QString& path) const;
  static std::optional<QDateTime> getFileDate(const QString& path);
  static QString getCurrentDateTime();
  // Now in UTC as "yyyyMMddHHmmsszzz", past the last one given in this run.
  static QString getUniqueId();
  // A new run of the application context starts the sequence again.
  static void restartUniqueIds();
  static QString getNewPhotoPdfFileName();

  QString pathProjectFiles() const { return pathProjectFiles_; }
  QString pathCurrentUser() const { return pathCurrentUser_; }
  QString pathPlists() const { return pathPlists_; }
  QString pathPdfDataPlists() const { return pathPdfDataPlists_; }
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

 private:
  void setUserPaths();

  QString pathProjectFiles_, pathCurrentUser_, pathPlists_, pathPdfDataPlists_, pathPdfs_,
      pathPelkoZezareFiles_, pathDropboxFiles_, pathTemporaryFiles_, pathSymbols_, pathStaticFiles_,
      pathTemp_, pathPhotos_, pathFileProjectPdfsPlist_, pathFileLoginPlist_, pathFileLoginCredentialsPlist_,
      pathFileSettingsPlist_;
};
