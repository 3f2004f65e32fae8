/*
 * Tests whether received files or bytes are complete in their format, and puts accepted bytes in
 * place of a stored file. The PDF, PNG and JPEG checks pair a real open or decode with a look at
 * the last bytes. storeIfValid knows nothing of formats: its caller passes the check, which is
 * given the temporary file's name.
 */
#include "exchange/QVDownloadChecks.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryFile>
#include <unistd.h>

#include "platform/Files.h"
#include "platform/PdfDocument.h"
#include "platform/Plist.h"

namespace downloadcheck {
namespace {

// A file shorter than n is read whole. One that cannot be opened gives an empty array, which
// matches none of the end marks below.
QByteArray tail(const QString& path, qint64 n) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const qint64 size = f.size();
  if (size > n) f.seek(size - n);
  return f.read(n);
}

// Trailing blanks and NULs some writers pad with.
QByteArray trimmedEnd(QByteArray b) {
  while (!b.isEmpty() && (b.back() == '\0' || b.back() == ' ' || b.back() == '\r' || b.back() == '\n' ||
                          b.back() == '\t'))
    b.chop(1);
  return b;
}

bool endsAsJpeg(const QByteArray& end) { return trimmedEnd(end).endsWith("\xFF\xD9"); }

// The length is spelled out because the bytes start with NULs, where a plain C string would end.
const QByteArray kPngEnd("\x00\x00\x00\x00IEND\xAE\x42\x60\x82", 12);

}  // namespace

bool isDrawingFile(const QString& path) {
  if (!tail(path, 1024).contains("%%EOF")) return false;
  auto doc = pdf::Document::open(path);
  return doc && doc->pageCount() > 0;
}

bool isImageFile(const QString& path) {
  QImageReader reader(path);
  const QByteArray format = reader.format();
  if (reader.read().isNull()) return false;
  if (format == "png") return tail(path, 12) == kPngEnd;
  if (format == "jpeg" || format == "jpg") return endsAsJpeg(tail(path, 64));
  return true;
}

bool isJpeg(const QByteArray& bytes) {
  if (!bytes.startsWith("\xFF\xD8\xFF") || !endsAsJpeg(bytes.right(64))) return false;
  return !QImage::fromData(bytes, "JPEG").isNull();
}

std::optional<QVariantMap> propertyListDict(const QByteArray& bytes) { return plist::dictFromData(bytes); }

bool storeIfValid(const QString& path, const QByteArray& bytes,
                  const std::function<bool(const QString& tempPath)>& isValid) {
  if (path.isEmpty()) return false;
  const QFileInfo fi(path);
  // Made in the target's own folder, so that the final move need not cross file systems.
  QTemporaryFile temp(fi.absolutePath() + "/." + fi.fileName() + ".XXXXXX.part");
  // The flush must come before the check, which opens the file by name and would miss bytes still
  // buffered here.
  if (!temp.open() || temp.write(bytes) != bytes.size() || !temp.flush()) return false;
  if (isValid && !isValid(temp.fileName())) return false;
  temp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  ::fsync(temp.handle());
  temp.close();
  if (!files::moveOver(temp.fileName(), path)) return false;
  // Up to this point a failed return leaves auto-removal on, and the destructor deletes the
  // temporary file.
  temp.setAutoRemove(false);
  return true;
}

}  // namespace downloadcheck
