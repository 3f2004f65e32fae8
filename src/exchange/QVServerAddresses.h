#pragma once
// The company server's script addresses and the CAD server's upload address,
// with the session's user name, password and identifiers filled in.

#include <QString>

class QVSession;

class QVServerAddresses {
 public:
  explicit QVServerAddresses(const QVSession& session) : session_(session) {}
  // The addresses of the application context's session.
  static QVServerAddresses current();

  QString getUrlStringLoginPlist() const;
  QString getUrlStringProjectPdfsPlist() const;
  QString getUrlStringDownloadPdfs(const QString& serverPath) const;
  QString getUrlStringUploadFileForPelkoServer() const;
  QString getUrlStringUploadUserDetails() const;
  QString getUrlStringDownloadDrawingPlist() const;
  QString getUrlStringDownloadDrawingAvailablePhotosPlist() const;
  QString getUrlStringDownloadPhoto(const QString& drawingPartialPath, const QString& photoFileName) const;
  QString getUrlStringUploadFileForTarnoServer(const QString& drawingPartialPath) const;
  // The letters the photo script wants as tokens ("_AAA_" and the others).
  static QString replacePhotoNameLetters(QString text);

 private:
  QString userName() const;
  QString password() const;

  const QVSession& session_;
};
