/*
 * Lists a folder as PDF and sub-folder entries and splits the open drawing's path into the names
 * other code asks for. Each listing replaces the one before, and the list view's height follows
 * from its number of entries.
 */
#include "context/QVFolderInfo.h"

#include <QFileInfo>

#include "context/QVHelper.h"
#include "platform/Files.h"

namespace {
// The name without its last extension ("A.pdf" -> "A"; "A" stays).
QString withoutExtension(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  // A dot in first place starts no extension: ".pdf" stays whole, while "A.b.pdf" gives "A.b".
  return dot <= 0 ? name : name.left(dot);
}
QString extension(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  // Here a leading dot does count, so ".pdf" has the extension "pdf" and is listed as a PDF.
  return dot < 0 ? QString() : name.mid(dot + 1);
}
}  // namespace

std::shared_ptr<QVContentInfo> QVContentInfo::initWithName(const QString& name, int type) {
  auto c = std::make_shared<QVContentInfo>();
  c->type_ = type;
  if (type == CONTENT_TYPE_FOLDER) {
    c->name_ = name;
  } else {
    c->name_ = withoutExtension(name);
    c->nameWithExt_ = name;
  }
  return c;
}

void QVFolderInfo::getFolderContents(const QString& folderPath) {
  path_ = folderPath;
  contents_.clear();
  for (const QString& name : files::list(folderPath)) {
    if (extension(name).toUpper() == QLatin1String("PDF"))
      contents_.push_back(QVContentInfo::initWithName(name, CONTENT_TYPE_PDF));
    else if (files::isDir(folderPath + "/" + name))
      contents_.push_back(QVContentInfo::initWithName(name, CONTENT_TYPE_FOLDER));
  }
}

// Sets the path and both names derived from it together; the plain setters change one field each.
void QVFolderInfo::updateCurrentPdfPathFile(const QString& pathFile) {
  currentPdfPathFile_ = pathFile;
  currentPdfNameWithOutPath_ = QFileInfo(pathFile).fileName();
  currentPdfNameWithOutPathAndExtension_ = withoutExtension(currentPdfNameWithOutPath_);
}

QString QVFolderInfo::getCurrentPdfPartialPath() const {
  return QVHelper::instance()->getDrawingPartialPath(currentPdfPathFile_);
}

QSizeF QVFolderInfo::getPdfSelectionViewContentSize(double drawingViewHeight) const {
  const size_t n = contents_.size();
  // An empty list keeps the height of one row; 10 entries give 441.
  if (n == 0) return QSizeF(500, 44.1);
  if (n < 20) return QSizeF(500, 44.1 * double(n));
  return QSizeF(500, drawingViewHeight);
}
