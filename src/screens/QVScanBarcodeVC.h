#pragma once
// The barcode scan screen: presents the camera barcode reader as soon as it
// is loaded. A code that holds an address of the barcode look-up service is
// extended by the user's company and fetched by the exchange, which opens
// the drawing; any other code is answered with a message.

#include <QLabel>
#include <QList>
#include <QPointer>
#include <memory>

#include "platform/barcode/BarcodeReader.h"
#include "platform/ui/Screen.h"

class QVDataTransfer;
class QVPdfContainerVC;

class QVScanBarcodeVC : public ui::Screen {
  Q_OBJECT
 public:
  // A new scan screen; it becomes the shared one.
  static QVScanBarcodeVC* newInstance(camera::ImageSource& source, QVDataTransfer* transfer,
                                      QVPdfContainerVC* drawing);
  // The scan screen made last, if any; it stays until the next is made.
  static QVScanBarcodeVC* instance();
  // The application's end: the last scan screen goes.
  static void releaseInstance();

  void loadLayout(bool phone) override;
  void viewDidLoad() override;
  void didReceiveMemoryWarning() override;

  void scanBarcode();
  // The reader's result; no symbols counts as a cancel.
  void imagePickerControllerDidFinishPicking(const QList<barcode::Symbol>& symbols, const QImage& image);
  void imagePickerControllerDidCancel();

  QString barcodeUrl() const { return barcodeUrl_; }
  QLabel* resultText() const { return resultText_; }
  QLabel* resultImage() const { return resultImage_; }
  barcode::Reader* reader() const { return reader_.get(); }

  // Whether a decoded text is an address of the look-up service at `base`:
  // the same scheme, host and port written exactly as in the base, then "/"
  // or "?", no user information, and "?code=" in it.
  static bool isLookupAddress(const QString& text, const QString& base);
  // The drawing-name prefix of a look-up address: what follows the first
  // "?code=", reduced to one safe file-name component.
  static QString drawingNamePrefix(const QString& text);
  // The address with "companyId" (percent-encoded) added to its query,
  // before any fragment.
  static QString withCompanyId(const QString& text, const QString& companyId);

 private:
  QVScanBarcodeVC(camera::ImageSource& source, QVDataTransfer* transfer, QVPdfContainerVC* drawing);
  void leave();

  camera::ImageSource& source_;
  QPointer<QVDataTransfer> transfer_;
  QPointer<QVPdfContainerVC> drawing_;
  std::unique_ptr<barcode::Reader> reader_;
  QString barcodeUrl_{""};
  QPointer<QLabel> resultText_;
  QPointer<QLabel> resultImage_;
};
