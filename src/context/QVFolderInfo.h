#pragma once
// Where the user is in the drawing library: the listed folder and its
// entries, the drawing selected in the list, and the open drawing's paths.

#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

#include "context/QVContentInfo.h"

class QVFolderInfo {
 public:
  QVFolderInfo() = default;
  static std::shared_ptr<QVFolderInfo> initWithValues() { return std::make_shared<QVFolderInfo>(); }

  // Lists a folder: PDF files (extension "PDF" in any case, folders so named
  // too) and sub-folders, in the file system's order; other items skipped.
  void getFolderContents(const QString& folderPath);
  void updateCurrentPdfPathFile(const QString& pathFile);
  bool isNoSelectedPdfOnList() const { return selectedPdfOnList_.isEmpty(); }
  QString getCurrentPdfPartialPath() const;
  // The file browser's list size: 44.1 points a row, as high as the drawing
  // screen's view from 20 rows on.
  QSizeF getPdfSelectionViewContentSize(double drawingViewHeight) const;

  QString path() const { return path_; }
  void setPath(const QString& v) { path_ = v; }
  const std::vector<std::shared_ptr<QVContentInfo>>& contents() const { return contents_; }
  void setContents(std::vector<std::shared_ptr<QVContentInfo>> c) { contents_ = std::move(c); }
  QString selectedPdfOnList() const { return selectedPdfOnList_; }
  void setSelectedPdfOnList(const QString& v) { selectedPdfOnList_ = v; }
  QString currentPdfPathFile() const { return currentPdfPathFile_; }
  void setCurrentPdfPathFile(const QString& v) { currentPdfPathFile_ = v; }
  QString currentPdfNameWithOutPath() const { return currentPdfNameWithOutPath_; }
  void setCurrentPdfNameWithOutPath(const QString& v) { currentPdfNameWithOutPath_ = v; }
  QString currentPdfNameWithOutPathAndExtension() const { return currentPdfNameWithOutPathAndExtension_; }
  void setCurrentPdfNameWithOutPathAndExtension(const QString& v) {
    currentPdfNameWithOutPathAndExtension_ = v;
  }

 private:
  QString path_{""};
  std::vector<std::shared_ptr<QVContentInfo>> contents_;
  QString selectedPdfOnList_{""};
  QString currentPdfPathFile_{""};
  QString currentPdfNameWithOutPath_{""};
  QString currentPdfNameWithOutPathAndExtension_{""};
};
