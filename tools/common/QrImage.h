#pragma once
// A QR code of a text as a picture: black modules of `scale` pixels on
// white, with the four-module quiet zone around them; null when the text
// does not fit a code.
#include <QImage>
#include <QPainter>
#include <QString>
#include <qrencode.h>

inline QImage qrCodePicture(const QString& text, int scale) {
  const QByteArray utf8 = text.toUtf8();
  QRcode* code = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
  if (!code) return {};
  const int n = code->width, quiet = 4;
  QImage img((n + 2 * quiet) * scale, (n + 2 * quiet) * scale, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      if (code->data[y * n + x] & 1)
        p.fillRect((quiet + x) * scale, (quiet + y) * scale, scale, scale, Qt::black);
  QRcode_free(code);
  return img;
}
