/*
 * Builds page addresses in two steps: userQuery gathers company, user and drawing from QVHelper,
 * and withQuery attaches them to a base address. isWebAddress is a separate test that the caller
 * applies to the result.
 */
#include "context/QVWebAddress.h"

#include <QFileInfo>

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "context/QVLoginCredentialsInfo.h"

namespace webaddress {

QUrl withQuery(const QString& base, const Query& query) {
  QUrl url(base.trimmed(), QUrl::TolerantMode);
  QStringList parts;
  for (const auto& [name, value] : query)
    parts << QString::fromLatin1(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value));
  // Taken in encoded form so it can be joined with the encoded parts: "a=1" plus b with the value
  // "x&y" gives "a=1&b=x%26y".
  const QString existing = url.query(QUrl::FullyEncoded);
  if (!existing.isEmpty()) parts.prepend(existing);
  url.setQuery(parts.join('&'), QUrl::TolerantMode);
  return url;
}

bool isWebAddress(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() &&
         (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString drawingPathForQuery() {
  QVHelper* h = QVHelper::instance();
  const QVFolderInfo* folder = h->currentfolderInfo();
  const QString current = folder ? folder->currentPdfPathFile() : QString();
  const QString startup = h->getStartupPdfPathFile();
  // No open drawing counts as the start drawing.
  if (current.isEmpty() || current == startup) return QFileInfo(startup).fileName();
  const QString prefix = h->pathPdfs() + "/";
  // The slash in the prefix keeps a folder such as "pdfs2" from matching "pdfs". With an empty
  // folder path the prefix would be a bare "/", hence the extra test.
  if (!h->pathPdfs().isEmpty() && current.startsWith(prefix)) return current.mid(prefix.size());
  return QFileInfo(current).fileName();
}

Query userQuery() {
  const QVLoginCredentialsInfo* c = QVHelper::instance()->loginCredentialsInfo();
  // Without credentials the parameters stay present with empty values.
  return {{"companyid", c ? c->companyId() : QString()},
          {"username", c ? c->userName() : QString()},
          {"drawingpath", drawingPathForQuery()}};
}

}  // namespace webaddress
