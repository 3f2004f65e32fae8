/*
 * Runs one barcode scan and turns its text into a drawing download. Loading the view starts the
 * reader at once; its result comes back through a signal, is shown, and the screen is left before
 * the text is judged. A text that passes isLookupAddress() gives the drawing's name prefix, then
 * gets the company id and goes to the transfer. The static address functions at the end use only
 * their arguments, so they can be called without a screen.
 */
#include "screens/QVScanBarcodeVC.h"

#include <QUrl>
#include <QVBoxLayout>

#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "context/QVLoginCredentialsInfo.h"
#include "exchange/QVDataTransfer.h"
#include "platform/ui/Window.h"
#include "workspace/QVPDFScrollView.h"  // QVPdfContainerVC.h holds a QPointer to it
#include "workspace/QVPdfContainerVC.h"

namespace {
QPointer<QVScanBarcodeVC> g_shared;
const QString kCode = QStringLiteral("?code=");
}  // namespace

QVScanBarcodeVC* QVScanBarcodeVC::newInstance(camera::ImageSource& source, QVDataTransfer* transfer,
                                              QVPdfContainerVC* drawing) {
  // The former screen goes first, so that at most one is held by the shared pointer.
  releaseInstance();
  auto* vc = new QVScanBarcodeVC(source, transfer, drawing);
  // Kept when its stack lets it go, so that its address stays readable.
  vc->setRetained(true);
  g_shared = vc;
  return vc;
}

// Undoes the retention set in newInstance() before releasing the screen. From here on instance()
// gives null. A second call does nothing.
void QVScanBarcodeVC::releaseInstance() {
  if (!g_shared) return;
  g_shared->setRetained(false);
  ui::releaseScreen(g_shared.data());
  g_shared = nullptr;
}

QVScanBarcodeVC* QVScanBarcodeVC::instance() { return g_shared.data(); }

QVScanBarcodeVC::QVScanBarcodeVC(camera::ImageSource& source, QVDataTransfer* transfer,
                                 QVPdfContainerVC* drawing)
    : source_(source), transfer_(transfer), drawing_(drawing) {
  setObjectName("QVScanBarcodeVC");
}

void QVScanBarcodeVC::loadLayout(bool) {
  auto* box = new QVBoxLayout(this);
  resultImage_ = new QLabel(this);
  resultImage_->setObjectName("resultImage");
  resultImage_->setAlignment(Qt::AlignCenter);
  // An explicit minimum lets the label shrink below its picture; otherwise a large photo would
  // dictate the least size of the whole screen.
  resultImage_->setMinimumSize(1, 1);
  resultText_ = new QLabel(this);
  resultText_->setObjectName("resultText");
  resultText_->setWordWrap(true);
  resultText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  box->addWidget(resultImage_, 1);
  box->addWidget(resultText_);
}

void QVScanBarcodeVC::viewDidLoad() {
  barcodeUrl_ = QStringLiteral("");
  if (resultText_) resultText_->setText(QStringLiteral(""));
  scanBarcode();
}

// The guarded pointers turn null with the deletion, which is why the result handler tests both
// labels before using them.
void QVScanBarcodeVC::didReceiveMemoryWarning() {
  delete resultImage_.data();
  delete resultText_.data();
}

void QVScanBarcodeVC::scanBarcode() {
  // Replaces and so destroys any earlier reader; its connections go with it.
  reader_ = std::make_unique<barcode::Reader>(source_);
  reader_->decoder().setConfig(barcode::Interleaved2of5, barcode::Enable, 0);
  connect(reader_.get(), &barcode::Reader::finished, this,
          &QVScanBarcodeVC::imagePickerControllerDidFinishPicking);
  connect(reader_.get(), &barcode::Reader::cancelled, this, &QVScanBarcodeVC::imagePickerControllerDidCancel);
  QWidget* host = ui::Window::exists() ? static_cast<QWidget*>(ui::Window::instance()) : window();
  reader_->present(host);
}

void QVScanBarcodeVC::imagePickerControllerDidFinishPicking(const QList<barcode::Symbol>& symbols,
                                                            const QImage& image) {
  if (symbols.isEmpty()) {
    imagePickerControllerDidCancel();
    return;
  }
  const QString text = symbols.first().text;
  if (resultText_) resultText_->setText("Barcode: " + text);
  barcodeUrl_ = text;
  if (resultImage_) resultImage_->setPixmap(QPixmap::fromImage(image));
  if (reader_) reader_->dismiss();
  // May take this screen off its stack, yet the lines below still use its members. That works
  // because newInstance() marked it as retained.
  leave();
  QVHelper* h = QVHelper::instance();
  if (!isLookupAddress(barcodeUrl_, QVHelper::barcodeLookupBaseUrl())) {
    h->showInformationMessage(tr5("01500"));
    return;
  }
  h->setBarcodePdfNamePrefix(drawingNamePrefix(barcodeUrl_));
  const QVLoginCredentialsInfo* who = h->loginCredentialsInfo();
  barcodeUrl_ = withCompanyId(barcodeUrl_, who ? who->companyId() : QString());
  if (transfer_) transfer_->downloadBarcodePdf(barcodeUrl_);
}

// Also reached with an empty result. The reader is closed before the screen is left.
void QVScanBarcodeVC::imagePickerControllerDidCancel() {
  if (reader_) reader_->dismiss();
  QVHelper::navigateToPreviousView(this);
  if (drawing_) drawing_->dropFileBrowserPopover();
}

void QVScanBarcodeVC::leave() {
  if (QVHelper::instance()->isIPhone())
    QVHelper::navigateToPdfContainerVC(false);
  else
    QVHelper::navigateToPreviousView(this);
}

// ------------------------------------------------------------ addresses

bool QVScanBarcodeVC::isLookupAddress(const QString& text, const QString& baseSetting) {
  QString base = baseSetting.trimmed();
  while (base.endsWith(u'/')) base.chop(1);
  // The text must be longer than the base, so that reading the character just after it stays
  // within range.
  if (base.isEmpty() || !text.startsWith(base) || text.size() <= base.size()) return false;
  // The base must end where its authority ends: "http://host:80" is no base
  // of "http://host:8080/..." nor of "http://host:80.example/...".
  const QChar next = text.at(base.size());
  if (next != u'/' && next != u'?') return false;
  if (!text.contains(kCode)) return false;
  // The comparison above is textual; here both are parsed and their parts compared. A port left
  // out reads as -1 on both sides and so still matches.
  const QUrl url(text, QUrl::TolerantMode);
  const QUrl expected(base, QUrl::TolerantMode);
  if (!url.isValid() || !expected.isValid() || !url.userInfo().isEmpty() || !expected.userInfo().isEmpty())
    return false;
  return url.scheme() == expected.scheme() && url.host() == expected.host() && url.port() == expected.port();
}

QString QVScanBarcodeVC::drawingNamePrefix(const QString& text) {
  const int at = text.indexOf(kCode);
  if (at < 0) return QString("");
  QString prefix = text.mid(at + kCode.size());
  // One file name in Temporary Files, whatever the code says.
  prefix.replace(u'\\', u'/');
  // Keeps the part after the last slash: "a/b\c" gives "c", and "a/" gives an empty prefix.
  prefix = prefix.section(u'/', -1);
  // Goes before the dot test, because removing a zero character can itself leave "." or "..".
  prefix.remove(QChar(0));
  if (prefix == QLatin1String(".") || prefix == QLatin1String("..")) prefix.clear();
  return prefix.isNull() ? QString("") : prefix;
}

QString QVScanBarcodeVC::withCompanyId(const QString& text, const QString& companyId) {
  const int hash = text.indexOf(u'#');
  const QString address = hash < 0 ? text : text.left(hash);
  const QString fragment = hash < 0 ? QString() : text.mid(hash);
  return address + "&companyId=" + QString::fromLatin1(QUrl::toPercentEncoding(companyId)) + fragment;
}
