#pragma once
// Pictures of codes as a camera would see them, black on white with quiet
// zones: QR codes by libqrencode, EAN-13 and Interleaved 2 of 5 bars from
// the symbologies' own tables.
#include <QImage>
#include <QString>

namespace testsupport {

QImage qrCodeImage(const QString& text);
// Twelve digits; the check digit is added.
QImage ean13Image(const QString& twelveDigits);
// An even number of digits.
QImage interleaved2of5Image(const QString& digits);
// A picture with no code in it.
QImage plainPhoto(int width, int height, int seed = 1);

}  // namespace testsupport
