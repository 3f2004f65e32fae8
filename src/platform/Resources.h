#pragma once
// Where the program's resources (language tables, images, the start drawing,
// pages) lie: $PELKO_RESOURCES, else "resources" beside the program, else
// the installed share folder, else the source tree the program was built from.

#include <QString>

namespace res {

QString root();
// Full path of a file below the resources root (may not exist).
QString path(const QString& relative);
// Overrides the root (tests).
void setRoot(const QString& root);

}  // namespace res
