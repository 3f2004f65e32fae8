/*
 * Turns camera pictures into decoded barcode symbols. The reader opens a viewfinder, passes its
 * frames to the decoder and reports one outcome: symbols with their picture, an end of frames
 * without a code, or a cancel. All these paths share reported_, so whichever comes first silences
 * the others until present runs again. A report does not remove the viewfinder; dismiss does, or
 * its own cancel.
 */
#include "platform/barcode/BarcodeReader.h"

#include <QTimer>
#include <cstring>
#include <zbar.h>

using namespace zbar;  // in C++ the C interface lies in this namespace

namespace barcode {

struct Decoder::Scanner {
  zbar_image_scanner_t* scanner = zbar_image_scanner_create();
  ~Scanner() { zbar_image_scanner_destroy(scanner); }
};

Decoder::Decoder() : scanner_(std::make_unique<Scanner>()) {
  zbar_image_scanner_t* s = scanner_->scanner;
  // ZBAR_NONE addresses every symbology at once, so this must come before the loop; after it, the
  // chosen ones would be off again.
  zbar_image_scanner_set_config(s, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
  for (zbar_symbol_type_t t :
       {ZBAR_EAN8, ZBAR_UPCE, ZBAR_UPCA, ZBAR_EAN13, ZBAR_I25, ZBAR_DATABAR, ZBAR_DATABAR_EXP, ZBAR_CODABAR,
        ZBAR_CODE39, ZBAR_QRCODE, ZBAR_CODE93, ZBAR_CODE128})
    zbar_image_scanner_set_config(s, t, ZBAR_CFG_ENABLE, 1);
  // zbar would guess a QR code's text encoding (and take UTF-8 for
  // Shift JIS); the bytes are read as UTF-8 below instead.
  zbar_image_scanner_set_config(s, ZBAR_QRCODE, ZBAR_CFG_BINARY, 1);
}

Decoder::~Decoder() = default;

void Decoder::setConfig(int symbology, int setting, int value) {
  zbar_image_scanner_set_config(scanner_->scanner, zbar_symbol_type_t(symbology), zbar_config_t(setting),
                                value);
}

QList<Symbol> Decoder::scan(const QImage& image) {
  QList<Symbol> out;
  if (image.isNull()) return out;
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  const int w = grey.width(), h = grey.height();
  // zbar wants the rows without padding.
  QByteArray pixels(qsizetype(w) * h, Qt::Uninitialized);
  // Qt aligns rows to 4 bytes: a grey row 10 pixels wide takes 12 bytes there but 10 here, hence
  // the copy row by row.
  for (int y = 0; y < h; ++y) std::memcpy(pixels.data() + qsizetype(y) * w, grey.constScanLine(y), size_t(w));
  zbar_image_t* zi = zbar_image_create();
  zbar_image_set_format(zi, zbar_fourcc('Y', '8', '0', '0'));
  zbar_image_set_size(zi, unsigned(w), unsigned(h));
  // With no cleanup handler zbar does not free the buffer; pixels owns it and must outlive zi.
  zbar_image_set_data(zi, pixels.constData(), unsigned(pixels.size()), nullptr);
  if (zbar_scan_image(scanner_->scanner, zi) > 0) {
    for (const zbar_symbol_t* s = zbar_image_first_symbol(zi); s; s = zbar_symbol_next(s)) {
      out.append({QString::fromLatin1(zbar_get_symbol_name(zbar_symbol_get_type(s))),
                  QString::fromUtf8(zbar_symbol_get_data(s), int(zbar_symbol_get_data_length(s)))});
    }
  }
  zbar_image_destroy(zi);
  return out;
}

// ------------------------------------------------------------ reader

Reader::Reader(camera::ImageSource& source, QObject* parent) : QObject(parent), source_(source) {}

Reader::~Reader() { dismiss(); }

void Reader::present(QWidget* host) {
  reported_ = false;
  viewfinder_ = source_.open(host, camera::Viewfinder::Frames);
  if (!viewfinder_) {
    // Deferred so that present returns before cancelled arrives; the call is dropped if the reader
    // is destroyed first.
    QTimer::singleShot(0, this, [this] {
      if (!reported_) {
        reported_ = true;
        emit cancelled();
      }
    });
    return;
  }
  connect(viewfinder_, &camera::Viewfinder::frame, this, [this](const QImage& image) {
    if (reported_) return;
    last_ = image;
    const QList<Symbol> symbols = decoder_.scan(image);
    if (symbols.isEmpty()) return;
    reported_ = true;
    emit finished(symbols, image);
  });
  connect(viewfinder_, &camera::Viewfinder::framesEnded, this, [this] {
    if (reported_) return;
    reported_ = true;
    emit finished({}, last_);
  });
  connect(viewfinder_, &camera::Viewfinder::cancelled, this, [this] {
    if (reported_) return;
    reported_ = true;
    emit cancelled();
  });
}

void Reader::dismiss() {
  // The pointer clears itself once the viewfinder is deleted, so dismissing after a cancel, or
  // twice, is harmless.
  if (viewfinder_) viewfinder_->close();
  viewfinder_ = nullptr;
}

}  // namespace barcode
