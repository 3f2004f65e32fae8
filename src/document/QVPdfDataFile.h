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
#include <functional>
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
  // Whether the values came from the file rather than their defaults.
  bool isScaleToScale1Stored = false;
  bool isDrawingScaleStored = false;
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

// A root of the older layout (no version key, one object set under the base
// name) in the paged layout: every page 1..pageCount shows that set, as the
// older reader shows it on every page, so each page gets it as its record.
// Any other root is returned as it is.
QVariantMap spreadOlderLayout(QVariantMap root, const QString& baseName, int pageCount);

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

// Reading and writing the data file. Writes are done by one writer thread,
// in the order they were asked for; everything else here runs on the main
// thread. While writes of a file are queued, or the file is still the one
// this process last wrote (same inode, size and times), a read gives the
// tree last written without reading the file. A read that finds the very
// bytes this process last read there reuses their tree too.
std::optional<QVariantMap> readRoot(const QString& path);
// Whether the file exists or a write of it is queued.
bool exists(const QString& path);
// Writes the root atomically and waits for it. When the file exists but is
// not a readable dictionary it is first renamed aside (see setAside) rather
// than replaced; when that fails nothing is written. Returns whether the file
// now holds the root.
bool writeRoot(const QString& path, const QVariantMap& root);
// The periodic save: reads the file (readRoot), puts the page into it
// (mergePage) and queues the result for the writer; true when queued. While
// the file does not exist (or was unreadable and set aside) the tree of
// startFrom (the server copy) is the base, so its other pages and keys stay.
// A base in the older layout is spread over the pageCount pages first. When
// the write fails later, onFailed runs on the main thread (the latest one
// given for the file, as queued writes of one file are combined) and the next
// read goes to the file.
bool writePage(const QString& path, const QString& baseName, int pageNo, const QVariantMap& page,
               std::function<void()> onFailed = {}, const QString& startFrom = {}, int pageCount = 1);
// The number of writes asked for so far in this process (diagnostics).
quint64 writeCount();
// Waits until every queued write is on disk and reports the outcomes (failure
// callbacks run here); false when a write failed since the last flush.
bool flush();
// Renames an unreadable file to "<name>.unreadable-<UTC stamp>" beside it and
// returns the new path, or an empty text when that failed.
QString setAside(const QString& path);
// Forgets the kept trees, after the queued writes are done (tests, or when
// another writer may have changed the files).
void forgetCachedFiles();

}  // namespace pdfdata
