#pragma once
// Where the open drawing's files live and what it is called, as the page store
// and the photo objects need them. The drawing screen hands one in with the
// canvas links; tests hand in a temporary folder.

#include <QString>

class QVDrawingFiles {
 public:
  virtual ~QVDrawingFiles() = default;
  // A file of the open drawing's data folder and a photo of the open drawing,
  // by plain name; empty when there is none.
  virtual QString dataPathFile(const QString& name) const = 0;
  virtual QString photoPathFile(const QString& name) const = 0;
  // The open drawing's file name without folder and extension.
  virtual QString pdfBaseName() const = 0;
  virtual QString applicationTitle() const = 0;
};
