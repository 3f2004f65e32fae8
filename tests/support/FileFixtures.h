#pragma once
// Whole files of the kinds the server delivers, each variant with other
// bytes: a one-page drawing, a PNG icon, a JPEG photo.
#include <QByteArray>

namespace testsupport {

QByteArray drawingBytes(int variant);
QByteArray pngBytes(int variant);
QByteArray jpegBytes(int variant);

}  // namespace testsupport
