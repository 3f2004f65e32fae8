#pragma once
// One entry of a folder listing: a sub-folder or a PDF file.

#include <QString>
#include <memory>

enum QVContentType : int {
  CONTENT_TYPE_FOLDER = 1,
  CONTENT_TYPE_PDF = 2,
};

class QVContentInfo {
 public:
  QVContentInfo() = default;
  static std::shared_ptr<QVContentInfo> initWithValues() { return std::make_shared<QVContentInfo>(); }
  // A folder keeps its name; a file's name loses its extension and the full
  // name goes to nameWithExt.
  static std::shared_ptr<QVContentInfo> initWithName(const QString& name, int type);

  QString name() const { return name_; }
  void setName(const QString& v) { name_ = v; }
  QString nameWithExt() const { return nameWithExt_; }
  void setNameWithExt(const QString& v) { nameWithExt_ = v; }
  int type() const { return type_; }
  void setType(int v) { type_ = v; }

 private:
  QString name_{""};
  QString nameWithExt_;
  int type_ = CONTENT_TYPE_FOLDER;
};
