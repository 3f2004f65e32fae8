#pragma once
// Whether a downloaded body is what it claims to be, and whole, before it
// may replace a stored file. HTTP alone cannot tell a body cut short when
// the server gave no length; each check therefore asks for the end that the
// format itself marks.

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace downloadcheck {

// A drawing: MuPDF opens it and finds at least one page, and it ends as a
// whole PDF does ("%%EOF" in its last kilobyte; MuPDF would mend and open a
// cut file).
bool isDrawingFile(const QString& path);
// An image Qt decodes; a PNG or JPEG must also reach its end marker (Qt
// shows a cut one with the missing part grey).
bool isImageFile(const QString& path);
// A JPEG that decodes and ends with its end-of-image marker.
bool isJpeg(const QByteArray& bytes);
// A property list whose root is a dictionary.
std::optional<QVariantMap> propertyListDict(const QByteArray& bytes);

// Writes bytes to a temporary file beside `path`, and moves it over `path`
// in one step only when `isValid` accepts that file; otherwise `path` is
// left as it was. Returns whether `path` now holds the bytes.
bool storeIfValid(const QString& path, const QByteArray& bytes,
                  const std::function<bool(const QString& tempPath)>& isValid);

}  // namespace downloadcheck
