#pragma once
// The per-drawing data file at the level of its dictionaries: the names of
// the local and server copies, the page records of the paged layout, the
// older single-set layout, the page scales, the merge that writes one page
// back and the atomic write. The object kinds are not known here; the page
// loader and writer (QVPlistPdfLayers) build on these pieces.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace pdfdata {

// The version key of the paged layout (also the records' "VersionInfo").
inline constexpr const char* kVersion = "3.1";

inline const QString kPages = QStringLiteral("Pages");
inline const QString kGeneralInfo = QStringLiteral("General Info");
inline const QString kShapes = QStringLiteral("Shapes");
inline const QString kCameras = QStringLiteral("Cameras");
inline const QString kTexts = QStringLiteral("Texts");
inline const QString kSymbols = QStringLiteral("Symbols");

// File names inside the user's "PdfDataPlists" folder.
QString localFileName(const QString& baseName);   // base + "_Local.plist"
QString serverFileName(const QString& baseName);  // base + ".plist"

// The page's scales from its "General Info". A missing, zero or non-finite
// "PdfScaleToScale1" reads 1.0: it divides every stored path coordinate, and
// 0 would collapse every shape at the next save. "UserDrawingScale" 0 or
// missing reads 1.0 too.
struct PageScales {
  float scaleToScale1FromPlist = 1.0f;
  double drawingScale = 1.0;
};
PageScales readScales(const QVariant& generalInfo);

QVariantMap generalInfo(double pdfScale, double pdfScaleToScale1, double userDrawingScale,
                        const QString& applicationTitle);

// Whether the root is of the paged layout.
bool hasVersion(const QVariantMap& root);
// The page record of a page of the paged layout, when there is one.
std::optional<QVariantMap> pageRecord(const QVariantMap& root, int pageNo);
// The older layout's single object set, filed under the drawing's base name.
std::optional<QVariantMap> olderLayoutEntry(const QVariantMap& root, const QString& baseName);

// Puts a page record into a root as read: replaces that page, keeps the
// other pages and every other key, and drops the older layout's entry (but
// never the version dictionary itself, for a drawing named like it).
QVariantMap mergePage(QVariantMap root, const QString& baseName, int pageNo,
                      const QVariantMap& page);

// Records a page held that were not turned into objects (a fault ended the
// reading); they are put back into the page record written for that page so
// that a save never drops them. "Shapes" is a list appended after the page's
// own shapes; every other kind is a dictionary whose entries fill in keys the
// page's own objects do not use. A kind whose stored value was not a list or
// dictionary at all is put back as it stood when the page has none of it.
QVariantMap withUnreadRecords(QVariantMap page, const QVariantMap& unread);

// The number the next camera or symbol caption gets: the highest leading
// integer of the texts (text that is no number counts 0) plus 1.
qint64 nextNumber(const QStringList& numbers);

// Reading and writing the data file. A read that finds the very bytes this
// process last wrote or read there reuses their tree, so the periodic save
// does not parse the whole file again.
std::optional<QVariantMap> readRoot(const QString& path);
// Writes the root atomically. When the file exists but is not a readable
// dictionary it is first renamed aside (see setAside) rather than replaced;
// when that fails nothing is written. Returns whether the file now holds the
// root.
bool writeRoot(const QString& path, const QVariantMap& root);
// The writer's whole step: reads the file once, puts the page into it
// (mergePage) and writes it as writeRoot does.
bool writePage(const QString& path, const QString& baseName, int pageNo, const QVariantMap& page);
// Renames an unreadable file to "<name>.unreadable-<UTC stamp>" beside it and
// returns the new path, or an empty text when that failed.
QString setAside(const QString& path);
// Forgets the kept copies (tests, or when another writer may have changed
// the files).
void forgetCachedFiles();

}  // namespace pdfdata
