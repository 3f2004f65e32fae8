#pragma once
// A fresh folder per test, removed afterwards.
#include <QDir>
#include <QTemporaryDir>

namespace testsupport {
class TempDir {
 public:
  TempDir() : dir_(QDir::tempPath() + "/pz-test-XXXXXX") {}
  QString path() const { return dir_.path(); }
  QString file(const QString& name) const { return dir_.filePath(name); }

 private:
  QTemporaryDir dir_;
};
}  // namespace testsupport
