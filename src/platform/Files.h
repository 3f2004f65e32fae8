#pragma once
// File-system operations the rest of the code uses. Errors are not thrown:
// each operation says whether it succeeded and leaves the tree as it was
// otherwise.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace files {

bool exists(const QString& path);
bool isDir(const QString& path);
// Removes a file, or a folder with everything below it. Symbolic links are
// removed as links, never followed.
bool remove(const QString& path);
// Makes the folder and every missing folder above it.
bool makePath(const QString& path);
// Copies when the source exists; an existing target is kept (returns false).
bool copy(const QString& from, const QString& to);
// Copies when the source exists, replacing the target.
bool copyOverride(const QString& from, const QString& to);
// Puts a copy of a file into a folder under a name. A file of that name
// with the same bytes is taken as it is; one with other bytes stays, and the
// copy goes under the first free name "Base (2).ext", "Base (3).ext"... (or
// one of those that already holds the same bytes). Returns the path that
// holds the bytes; empty when the name is unsafe or nothing could be copied.
QString copyBeside(const QString& from, const QString& folder, const QString& name);
// Whether two files hold the same bytes.
bool sameBytes(const QString& a, const QString& b);
// Moves a file, replacing nothing.
bool rename(const QString& from, const QString& to);
// Moves a file over another in one step: the target is afterwards either
// its old file or the moved one, never a part of either.
bool moveOver(const QString& from, const QString& to);
std::optional<QDateTime> modificationTime(const QString& path);
// Entry names of a folder (no "." or ".."), sorted by name; empty when the
// folder is missing.
QStringList list(const QString& folder);
// Writes bytes atomically.
bool writeAtomic(const QString& path, const QByteArray& bytes);
std::optional<QByteArray> readAll(const QString& path);

// Whether a single file or folder name from outside (a server, a scan, a
// record) is safe to use as one path component: not empty, not "." or "..",
// no "/" or "\\", no NUL.
bool isSafeName(const QString& name);
// Whether a relative path from outside stays inside a folder once joined:
// not empty, not absolute, no NUL, and no "." or ".." component.
bool isSafeRelativePath(const QString& relative);
// The joined path when `relative` is safe, otherwise empty.
QString joinInside(const QString& folder, const QString& relative);
// Whether `path`, once cleaned, lies at or below `folder` (cleaned).
bool isInside(const QString& folder, const QString& path);

}  // namespace files
