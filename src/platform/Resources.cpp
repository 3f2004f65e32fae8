/*
 * Finds the resources folder by trying candidate folders in order and builds paths below it; a
 * non-empty root given to setRoot wins over the search.
 */
#include "platform/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "BuildInfo.h"

namespace res {
namespace {
QString& overridden() {
  static QString r;
  return r;
}

QString findRoot() {
  const QString env = qEnvironmentVariable("PELKO_RESOURCES");
  if (!env.isEmpty() && QFileInfo(env).isDir()) return env;
  if (QCoreApplication::instance()) {
    const QString app = QCoreApplication::applicationDirPath();
    for (const QString& c : {app + "/resources", app + "/../share/pelko-zezare/resources"})
      if (QFileInfo(c + "/en.lproj").isDir()) return QDir::cleanPath(c);
  }
  return QStringLiteral(PZ_SOURCE_RESOURCES);
}
}  // namespace

QString root() {
  if (!overridden().isEmpty()) return overridden();
  // Searched once and then kept, so the first call should come after QCoreApplication exists, or
  // the folders beside the program are skipped for good.
  static const QString r = findRoot();
  return r;
}

QString path(const QString& relative) { return root() + '/' + relative; }

void setRoot(const QString& r) { overridden() = r; }

}  // namespace res
