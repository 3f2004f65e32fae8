#pragma once
// One drawing of the project catalogue ("ProjectPdfs.plist"): its server
// path and date, the local copy under the user's "Pelko Zezare Files"
// folder, and whether it must be downloaded.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <vector>

class QVPlistPdfInfo {
 public:
  static std::shared_ptr<QVPlistPdfInfo> initWithValues() { return std::make_shared<QVPlistPdfInfo>(); }
  // A catalogue item; none when "FilePath" is missing, empty, absolute or
  // holds "." or ".." components (a local copy must stay inside `root`).
  // `root` defaults to the logged-in user's "Pelko Zezare Files" folder.
  static std::shared_ptr<QVPlistPdfInfo> initWithDictionary(const QVariantMap& item);
  static std::shared_ptr<QVPlistPdfInfo> initWithDictionary(const QVariantMap& item,
                                                            const QString& root);

  // YES when the local copy is missing, or the server date is strictly later
  // than the local file's modification time (device time zone, no margin).
  bool checkIsItemExistAndDateToDownload();
  // The drawing's download address.
  QString getUrlString() const;

  // UTF-8 bytes that arrived as Latin-1 characters, repaired; anything else
  // unchanged.
  static QString repairLatin1(const QString& text);

  QString partialPathFile() const { return partialPathFile_; }
  QString date() const { return date_; }
  QString fullPathFile() const { return fullPathFile_; }
  QString fullPath() const { return fullPath_; }
  bool isDownload() const { return isDownload_; }
  void setIsDownload(bool v) { isDownload_ = v; }

 private:
  QString partialPathFile_{""}, date_{""}, fullPathFile_{""}, fullPath_{""};
  bool isDownload_ = false;
};

namespace catalogue {

// Reads a stored catalogue into records (each with its download decision).
// Absent when the file is missing or is not a dictionary holding an "Items"
// dictionary.
std::optional<std::vector<std::shared_ptr<QVPlistPdfInfo>>> readFile(const QString& path,
                                                                     const QString& root);

// Removes, below `root`, every PDF the records do not list and every folder
// that holds no listed drawing; other files stay unless their folder goes.
// Symbolic links are never followed, and nothing outside `root` is touched.
void prune(const QString& root, const std::vector<std::shared_ptr<QVPlistPdfInfo>>& records);

}  // namespace catalogue
