/*
 * Builds the server addresses from configured base addresses and the session's credentials. The
 * credentials are looked up at each call, so an address reflects the session as it is then. The
 * object holds only a reference to the session, which must outlive it. Without credentials the
 * values are empty but the parameters stay in the address.
 */
#include "exchange/QVServerAddresses.h"

#include <QUrl>

#include "context/QVHelper.h"
#include "context/QVLoginCredentialsInfo.h"
#include "context/QVLoginInfo.h"
#include "context/QVSession.h"

namespace {

// Every value goes into an address as one percent-encoded component.
QString enc(const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); }

// Script names are appended directly, so a base gets its closing slash here. An empty base stays
// empty, and the address is then the bare script name.
QString scripts() {
  QString base = QVHelper::serverScriptsBaseUrl();
  if (!base.isEmpty() && !base.endsWith('/')) base += '/';
  return base;
}

}  // namespace

QVServerAddresses QVServerAddresses::current() { return QVServerAddresses(QVHelper::instance()->session()); }

QString QVServerAddresses::userName() const {
  auto* c = session_.loginCredentialsInfo();
  return c ? c->userName() : QString();
}

QString QVServerAddresses::password() const {
  auto* c = session_.loginCredentialsInfo();
  return c ? c->password() : QString();
}

QString QVServerAddresses::getUrlStringLoginPlist() const { return scripts() + "HTTPPOST_getLoginInfo.php"; }

QString QVServerAddresses::getUrlStringProjectPdfsPlist() const {
  return scripts() + "HTTPGET_CatalogStructure.php?username=" + enc(userName()) +
         "&password=" + enc(password());
}

// The path is one encoded component, slashes included: "a/b.pdf" is sent as "a%2Fb.pdf".
QString QVServerAddresses::getUrlStringDownloadPdfs(const QString& serverPath) const {
  return scripts() + "HTTPGET_SingleFile.php?path=" + enc(serverPath) + "&username=" + enc(userName()) +
         "&password=" + enc(password());
}

QString QVServerAddresses::getUrlStringUploadFileForPelkoServer() const {
  return scripts() + "HTTPPOST_ReceiveFile.php";
}
QString QVServerAddresses::getUrlStringUploadUserDetails() const {
  return scripts() + "addclient_fromipad.php";
}
QString QVServerAddresses::getUrlStringDownloadDrawingPlist() const {
  return scripts() + "HTTPPOST_DownloadSavedData.php";
}
QString QVServerAddresses::getUrlStringDownloadDrawingAvailablePhotosPlist() const {
  return scripts() + "HTTPGET_AvailablePhotos.php";
}

// The tokens are plain ASCII, so no later replacement touches an earlier one, and upper and lower
// case stay distinct. "Pöytä.jpg" becomes "P_ooo_yt_aaaa_.jpg". Only the single-character forms
// match, not a base letter followed by a combining mark.
QString QVServerAddresses::replacePhotoNameLetters(QString t) {
  t.replace(QChar(0xC5), "_AAA_");
  t.replace(QChar(0xC4), "_AAAA_");
  t.replace(QChar(0xD6), "_OOO_");
  t.replace(QChar(0xE5), "_aaa_");
  t.replace(QChar(0xE4), "_aaaa_");
  t.replace(QChar(0xF6), "_ooo_");
  return t;
}

QString QVServerAddresses::getUrlStringDownloadPhoto(const QString& drawingPartialPath,
                                                     const QString& photoFileName) const {
  const QString path = drawingPartialPath + "/" + photoFileName;
  // The letters are replaced before encoding, since afterwards "ä" would read "%C3%A4" and no
  // longer match.
  return scripts() + "HTTPGET_Photo.php?username=" + enc(replacePhotoNameLetters(userName())) +
         "&password=" + enc(replacePhotoNameLetters(password())) +
         "&path=" + enc(replacePhotoNameLetters(path));
}

QString QVServerAddresses::getUrlStringUploadFileForTarnoServer(const QString& drawingPartialPath) const {
  auto* c = session_.loginCredentialsInfo();
  auto* login = session_.loginInfoDB();
  // Trailing slashes go because the path added below begins with one.
  QString base = QVHelper::tarnoServerBaseUrl();
  while (base.endsWith('/')) base.chop(1);
  return base + "/api/pelko/index.php?companyid=" + enc(c ? c->companyId() : QString()) +
         "&userid=" + enc(c ? c->userId() : QString()) + "&path=" + enc(drawingPartialPath) +
         "&application=" + enc(login ? login->applicationName() : QString());
}
