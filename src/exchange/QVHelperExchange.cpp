// The application context's company-server addresses and catalogue steps.
// They live with the exchange layer, which is their only user.
#include <QFileInfo>
#include <QUrl>

#include "context/QVHelper.h"
#include "context/QVLoginCredentialsInfo.h"
#include "context/QVLoginInfo.h"
#include "context/QVFolderInfo.h"
#include "exchange/QVPhotoInfo.h"
#include "exchange/QVPlistPdfInfo.h"
#include "platform/Plist.h"
#include "platform/Files.h"

namespace {

// Every value goes into an address as one percent-encoded component.
QString enc(const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); }

// Ends a non-empty base with a slash, so callers can append a script name directly: "host/dir"
// becomes "host/dir/". An empty base stays empty.
QString scripts() {
  QString base = QVHelper::serverScriptsBaseUrl();
  if (!base.isEmpty() && !base.endsWith('/')) base += '/';
  return base;
}

// Without credentials this gives an empty string, and the addresses below are still built, with an
// empty value.
QString userName() {
  auto* c = QVHelper::instance()->loginCredentialsInfo();
  return c ? c->userName() : QString();
}
QString password() {
  auto* c = QVHelper::instance()->loginCredentialsInfo();
  return c ? c->password() : QString();
}

}  // namespace

QString QVHelper::getUrlStringLoginPlist() { return scripts() + "HTTPPOST_getLoginInfo.php"; }

QString QVHelper::getUrlStringProjectPdfsPlist() {
  return scripts() + "HTTPGET_CatalogStructure.php?username=" + enc(userName()) +
         "&password=" + enc(password());
}

// The server path is encoded as one component, so its slashes become %2F and cannot be taken for
// part of the address.
QString QVHelper::getUrlStringDownloadPdfs(const QString& serverPath) {
  return scripts() + "HTTPGET_SingleFile.php?path=" + enc(serverPath) + "&username=" +
         enc(userName()) + "&password=" + enc(password());
}

QString QVHelper::getUrlStringUploadFileForPelkoServer() { return scripts() + "HTTPPOST_ReceiveFile.php"; }
QString QVHelper::getUrlStringUploadUserDetails() { return scripts() + "addclient_fromipad.php"; }
QString QVHelper::getUrlStringDownloadDrawingPlist() { return scripts() + "HTTPPOST_DownloadSavedData.php"; }
QString QVHelper::getUrlStringDownloadDrawingAvailablePhotosPlist() {
  return scripts() + "HTTPGET_AvailablePhotos.php";
}

// Replaces six Swedish letters by ASCII markers. The case of the marker follows the letter, and
// its length tells the a with a ring (three) from the a with dots (four); "Kök" becomes "K_ooo_k".
QString QVHelper::replacePhotoNameLetters(QString t) {
  t.replace(QChar(0xC5), "_AAA_");
  t.replace(QChar(0xC4), "_AAAA_");
  t.replace(QChar(0xD6), "_OOO_");
  t.replace(QChar(0xE5), "_aaa_");
  t.replace(QChar(0xE4), "_aaaa_");
  t.replace(QChar(0xF6), "_ooo_");
  return t;
}

QString QVHelper::getUrlStringDownloadPhoto(const QString& drawingPartialPath, const QString& photoFileName) {
  const QString path = drawingPartialPath + "/" + photoFileName;
  // The letters are replaced before the encoding; afterwards they would already be percent codes
  // and replace() would not find them.
  return scripts() + "HTTPGET_Photo.php?username=" + enc(replacePhotoNameLetters(userName())) +
         "&password=" + enc(replacePhotoNameLetters(password())) +
         "&path=" + enc(replacePhotoNameLetters(path));
}

// All trailing slashes are cut from the base, since the path appended here begins with its own.
// Missing credentials or login details give empty parameters rather than no address.
QString QVHelper::getUrlStringUploadFileForTarnoServer(const QString& drawingPartialPath) {
  QVHelper* h = instance();
  auto* c = h->loginCredentialsInfo();
  QString base = tarnoServerBaseUrl();
  while (base.endsWith('/')) base.chop(1);
  return base + "/api/pelko/index.php?companyid=" + enc(c ? c->companyId() : QString()) +
         "&userid=" + enc(c ? c->userId() : QString()) + "&path=" + enc(drawingPartialPath) +
         "&application=" + enc(h->loginInfoDB() ? h->loginInfoDB()->applicationName() : QString());
}

// Without a catalogue file the list in memory stays as it is. With a file that cannot be read the
// list ends empty, and the return comes before the pruning, so local files are not compared with
// an empty catalogue.
void QVHelper::readProjectPdfsPlist() {
  const QString path = pathFileProjectPdfsPlist();
  if (path.isEmpty() || !files::exists(path)) return;
  plistPdfsInfoArray().clear();
  auto records = catalogue::readFile(path, pathPelkoZezareFiles());
  if (!records) return;
  plistPdfsInfoArray() = std::move(*records);
  deletePdfsAndPathsIfDoesNotExistInServer();
}

void QVHelper::deletePdfsAndPathsIfDoesNotExistInServer() {
  if (pathPelkoZezareFiles().isEmpty()) return;
  catalogue::prune(pathPelkoZezareFiles(), plistPdfsInfoArray());
}

QString QVHelper::getCurrentDrawingPhotosPlistPathFile() const {
  return currentDrawingDataPathFile(currentDrawingName() + "_AllPhotos.plist");
}

// A missing file keeps the photos already loaded, while a file without a readable "Photos"
// dictionary leaves the list empty.
void QVHelper::readCurrentDrawingPhotosPlist() {
  const QString path = getCurrentDrawingPhotosPlistPathFile();
  if (path.isEmpty() || !files::exists(path)) return;
  plistPhotosInfoDictionary_.clear();
  const auto root = plist::readDictFile(path);
  const auto photos = root ? plist::dict(*root, "Photos") : std::nullopt;
  if (!photos) return;
  for (const QVariant& v : *photos) {
    if (plist::kindOf(v) != plist::Kind::Dict) continue;
    auto info = QVPhotoInfo::initWithDictionary(v.toMap());
    // Keyed by file name, so of two entries with the same name the later one stays.
    plistPhotosInfoDictionary_[info->fileName()] = info;
  }
}
