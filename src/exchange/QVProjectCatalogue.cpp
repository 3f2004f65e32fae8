/*
 * Loads the stored catalogue into the application context and then prunes the local drawings
 * against it, in that order.
 */
#include "exchange/QVProjectCatalogue.h"

#include "context/QVHelper.h"
#include "exchange/QVPlistPdfInfo.h"
#include "platform/Files.h"

void QVProjectCatalogue::readProjectPdfsPlist() {
  QVHelper* h = QVHelper::instance();
  const QString path = h->pathFileProjectPdfsPlist();
  if (path.isEmpty() || !files::exists(path)) return;
  h->plistPdfsInfoArray().clear();
  auto records = catalogue::readFile(path, h->pathPelkoZezareFiles());
  // An unreadable catalogue ends here with the record list already empty; pruning against that
  // would delete every PDF under the folder.
  if (!records) return;
  h->plistPdfsInfoArray() = std::move(*records);
  deletePdfsAndPathsIfDoesNotExistInServer();
}

void QVProjectCatalogue::deletePdfsAndPathsIfDoesNotExistInServer() {
  QVHelper* h = QVHelper::instance();
  if (h->pathPelkoZezareFiles().isEmpty()) return;
  catalogue::prune(h->pathPelkoZezareFiles(), h->plistPdfsInfoArray());
}
