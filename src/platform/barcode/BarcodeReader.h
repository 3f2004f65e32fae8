#pragma once
// The camera barcode reader: the camera's pictures decoded by zbar until a
// code is found, then the decoded symbols and the picture they came from
// are reported.

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

#include "platform/camera/ImageSource.h"

namespace barcode {

// zbar's numbers for the symbologies and settings the screens name.
enum Symbology : int {
  AllSymbologies = 0,
  Ean8 = 8,
  UpcE = 9,
  UpcA = 12,
  Ean13 = 13,
  Interleaved2of5 = 25,
  DataBar = 34,
  DataBarExpanded = 35,
  Codabar = 38,
  Code39 = 39,
  QrCode = 64,
  Code93 = 93,
  Code128 = 128,
};
enum Setting : int { Enable = 0 };

struct Symbol {
  QString type;  // zbar's name of the symbology, "QR-Code", "EAN-13", ...
  QString text;
};

// One zbar image scanner: the EAN/UPC family, Code 39, Code 93, Code 128,
// DataBar, Codabar, QR Code and Interleaved 2 of 5 are on; nothing else.
class Decoder {
 public:
  Decoder();
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  // A setting of one symbology (zbar_image_scanner_set_config).
  void setConfig(int symbology, int setting, int value);
  // The symbols found in a picture, in zbar's order; none for a null image.
  QList<Symbol> scan(const QImage& image);

 private:
  struct Scanner;
  std::unique_ptr<Scanner> scanner_;
};

class Reader : public QObject {
  Q_OBJECT
 public:
  explicit Reader(camera::ImageSource& source, QObject* parent = nullptr);
  ~Reader() override;

  // The reader turns with the window in all four orientations, and the
  // camera's flash stays off.
  Decoder& decoder() { return decoder_; }

  // Shows the camera over the window of `host` and starts decoding. Without
  // a camera it reports a cancel at the next turn of the event loop.
  void present(QWidget* host);
  // Takes the camera away.
  void dismiss();
  camera::Viewfinder* viewfinder() const { return viewfinder_; }

 signals:
  // A code was found (symbols not empty), or every stand-in picture was
  // shown without one (symbols empty).
  void finished(const QList<barcode::Symbol>& symbols, const QImage& image);
  void cancelled();

 private:
  camera::ImageSource& source_;
  Decoder decoder_;
  QPointer<camera::Viewfinder> viewfinder_;
  QImage last_;
  bool reported_ = false;
};

}  // namespace barcode
