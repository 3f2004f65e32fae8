/*
 * Bar codes are drawn in two steps: a function spells the whole symbol as a string of '1' and '0'
 * modules, and barsImage paints that string as pixels. Digits index the pattern tables directly,
 * so the input must be decimal digits. QR pictures skip this path and come straight from
 * qrCodePicture.
 */
#include "support/CodeImages.h"

#include <QPainter>
#include <QRandomGenerator>

#include "QrImage.h"

namespace testsupport {

namespace {

constexpr int kModule = 3;
constexpr int kBarHeight = 160;

// Bars from a string of '1' (bar) and '0' (space) modules.
QImage barsImage(const QString& modules) {
  // Counted in modules, so 36 white pixels on either side; the 95 modules of an EAN-13 make a
  // picture (95 + 24) * 3 = 357 pixels wide.
  const int quiet = 12;
  QImage img((int(modules.size()) + 2 * quiet) * kModule, kBarHeight + 40, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  for (int i = 0; i < modules.size(); ++i)
    if (modules[i] == u'1') p.fillRect((quiet + i) * kModule, 20, kModule, kBarHeight, Qt::black);
  return img;
}

}  // namespace

QImage qrCodeImage(const QString& text) { return qrCodePicture(text, 8); }

QImage ean13Image(const QString& twelve) {
  static const char* L[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                            "0110001", "0101111", "0111011", "0110111", "0001011"};
  static const char* G[] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                            "0111001", "0000101", "0010001", "0001001", "0010111"};
  static const char* R[] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                            "1001110", "1010000", "1000100", "1001000", "1110100"};
  static const char* parity[] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                 "LGGLLG", "LGGGLL", "LGLGLL", "LGLGGL", "LGGLGL"};
  QString digits = twelve;
  int sum = 0;
  for (int i = 0; i < 12; ++i) sum += digits[i].digitValue() * (i % 2 ? 3 : 1);
  // For 400638133393 the weighted sum is 89 and the check digit 1. The outer % 10 makes a sum
  // ending in 0 give 0, where 10 would append two characters.
  digits += QString::number((10 - sum % 10) % 10);
  // The first digit gets no bars of its own; it only picks the mix of L and G patterns for the
  // next six, so a leading 4 gives LGLLGG.
  const char* par = parity[digits[0].digitValue()];
  QString m = "101";
  for (int i = 1; i <= 6; ++i) m += (par[i - 1] == 'L' ? L : G)[digits[i].digitValue()];
  m += "01010";
  for (int i = 7; i <= 12; ++i) m += R[digits[i].digitValue()];
  m += "101";
  return barsImage(m);
}

QImage interleaved2of5Image(const QString& digits) {
  // Narrow (n) and wide (w) widths of the five elements of each digit.
  static const char* pattern[] = {"nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw",
                                  "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn"};
  auto element = [](char width, bool bar) { return QString(width == 'w' ? 3 : 1, bar ? u'1' : u'0'); };
  QString m = "1010";  // start: narrow bar, space, bar, space
  // The first digit of a pair sets the bars and the second the spaces between them: "12" begins
  // 111 0 1 000. An odd last digit has no partner and is left out.
  for (int i = 0; i + 1 < digits.size(); i += 2) {
    const char* bars = pattern[digits[i].digitValue()];
    const char* spaces = pattern[digits[i + 1].digitValue()];
    for (int k = 0; k < 5; ++k) m += element(bars[k], true) + element(spaces[k], false);
  }
  m += element('w', true) + element('n', false) + element('n', true);  // stop
  return barsImage(m);
}

QImage plainPhoto(int width, int height, int seed) {
  QImage img(width, height, QImage::Format_RGB32);
  QRandomGenerator rnd{quint32(seed)};
  img.fill(QColor(120, 160, 200));
  QPainter p(&img);
  for (int i = 0; i < 12; ++i) {
    p.setBrush(QColor::fromHsv(int(rnd.bounded(360)), 120, 200));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(rnd.bounded(width), rnd.bounded(height)), width / 8.0, height / 8.0);
  }
  return img;
}

}  // namespace testsupport
