/*
 * Shows the photo of a camera in the drawing, or takes a new one. viewDidLoad either displays the
 * stored photo or opens the picker at once. A captured picture is shrunk, then stored as a JPEG
 * for the camera layer or as a PDF that is opened as a new drawing, depending on
 * isPhotoToConvertPDF_. Both ways, like cancelling, end by leaving this screen.
 */
#include "workspace/QVCameraVC.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QFileInfo>
#include <QTransform>
#include <QVBoxLayout>
#include <cmath>

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "context/QVSession.h"
#include "context/QVSettings.h"
#include "document/QVCameraLayer.h"
#include "platform/Files.h"
#include "platform/ui/Window.h"
#include "workspace/QVPDFImageConverter.h"
#include "workspace/QVPdfContainerState.h"
#include "workspace/QVPDFScrollView.h"  // QVPdfContainerVC.h holds a QPointer to it
#include "workspace/QVPdfContainerVC.h"

namespace {

constexpr int kLongestSide = 1024;

// The photo, fitted into the view whatever its size.
class PhotoView : public QLabel {
 public:
  explicit PhotoView(QWidget* parent) : QLabel(parent) {}
  // Keeps the full picture, so each refit scales from the original and repeated resizing does not
  // blur it.
  void setPhoto(const QImage& image) {
    photo_ = image;
    refit();
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QLabel::resizeEvent(e);
    refit();
  }

 private:
  void refit() {
    if (photo_.isNull()) {
      clear();
      return;
    }
    // The size is raised to at least 1 x 1 because scaling to an empty size, as before the first
    // layout, would give no image.
    setPixmap(QPixmap::fromImage(
        photo_.scaled(size().expandedTo(QSize(1, 1)), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  }
  QImage photo_;
};

// Empty when encoding fails, which the caller treats as a failed write.
QByteArray jpegBytes(const QImage& image) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "JPG", 100)) return {};
  return out;
}

}  // namespace

QVCameraVC* QVCameraVC::newInstance(camera::ImageSource& source, QVPdfContainerVC* drawing,
                                    std::shared_ptr<QVCameraLayer> cameraLayer, bool isPhotoToConvertPDF) {
  return new QVCameraVC(source, drawing, std::move(cameraLayer), isPhotoToConvertPDF);
}

QVCameraVC::QVCameraVC(camera::ImageSource& source, QVPdfContainerVC* drawing,
                       std::shared_ptr<QVCameraLayer> cameraLayer, bool isPhotoToConvertPDF)
    : source_(source),
      drawing_(drawing),
      cameraLayer_(std::move(cameraLayer)),
      isPhotoToConvertPDF_(isPhotoToConvertPDF) {
  setObjectName("QVCameraVC");
}

void QVCameraVC::loadLayout(bool) {
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  imvPhoto_ = new PhotoView(this);
  imvPhoto_->setObjectName("imvPhoto");
  imvPhoto_->setAlignment(Qt::AlignCenter);
  // A label with a pixmap asks for at least the pixmap's size; this explicit minimum lets the view
  // shrink again after a large photo was fitted.
  imvPhoto_->setMinimumSize(1, 1);
  box->addWidget(imvPhoto_);
}

void QVCameraVC::viewDidLoad() {
  setTitle(tr5("00500"));
  QToolButton* back = makeBarButton(tr5("10013"), [this] { btnBack_Click(); });
  back->setStyleSheet("color: black;");
  setLeftBarItems({back});
  // Retake is offered only when there is a stored photo to replace. In PDF mode, or for a camera
  // without a photo, the picker opens straight away.
  if (cameraLayer_ && !isPhotoToConvertPDF_ && !cameraLayer_->photoFile.isEmpty()) {
    showPhoto(QVHelper::instance()->getPhotoImage(cameraLayer_->photoFile));
    QToolButton* retake = makeBarButton(tr5("00501"), [this] { btnRetakePicture_Click(); });
    retake->setStyleSheet("color: black;");
    setRightBarItems({retake});
  } else {
    btnRetakePicture_Click();
  }
}

// The cast relies on loadLayout having put a PhotoView there.
void QVCameraVC::showPhoto(const QImage& image) {
  if (imvPhoto_) static_cast<PhotoView*>(imvPhoto_.data())->setPhoto(image);
}

void QVCameraVC::btnBack_Click() { QVHelper::navigateToPreviousView(this); }

void QVCameraVC::btnRetakePicture_Click() {
  // A picker that is still open blocks a second one. Without a camera nothing opens and the screen
  // stays, with Back as the way out.
  if (picker_ || !source_.hasCamera()) return;
  // Over the whole emulated screen, as the platform's picker.
  QWidget* host = ui::Window::exists() ? static_cast<QWidget*>(ui::Window::instance()) : window();
  picker_ = source_.open(host, camera::Viewfinder::Photo);
  if (!picker_) return;
  if (picker_->captureButton()) picker_->captureButton()->setText(tr5("00502"));
  picker_->cancelButton()->setText(tr5("10006"));
  connect(picker_, &camera::Viewfinder::captured, this, &QVCameraVC::imagePickerControllerDidFinishPicking);
  connect(picker_, &camera::Viewfinder::cancelled, this, &QVCameraVC::imagePickerControllerDidCancel);
  newMedia_ = true;
}

// Leaves the screen even when retaking; the layer is untouched, so its earlier photo remains.
void QVCameraVC::imagePickerControllerDidCancel() { QVHelper::navigateToPreviousView(this); }

void QVCameraVC::imagePickerControllerDidFinishPicking(const QImage& picked, camera::Facing facing) {
  // The picker has gone by now; what is not a picture leaves the screen as it is.
  if (!newMedia_ || picked.isNull()) return;
  QImage image = reduceImageSize(picked);
  // The rotation table (getImageRotation) undoes the turn of a bitmap kept
  // as the sensor stored it. The image source hands over upright images (the
  // capture's and the file's own orientation applied), so turning them again
  // would lay the photo on its side: it is kept as it comes.
  Q_UNUSED(facing);
  if (isPhotoToConvertPDF_)
    storePhotoDrawing(image);
  else
    storeCameraPhoto(image);
}

void QVCameraVC::storePhotoDrawing(const QImage& image) {
  QVHelper* h = QVHelper::instance();
  const QString dir = h->pathTemporaryFiles();
  const QString name = QVHelper::getNewPhotoPdfFileName();
  const QByteArray pdf = QVPDFImageConverter::convertImageToPDF(image);
  // Becomes true only when there is a folder, the conversion gave bytes and the file was written
  // whole.
  bool written = false;
  if (!dir.isEmpty() && !pdf.isEmpty()) {
    h->createPathIfNotExist(dir);
    written = files::writeAtomic(dir + "/" + name, pdf);
  }
  // Copied to a local because leaving may destroy this screen; no member is used after that. The
  // copy turns null if the drawing screen goes too.
  const QPointer<QVPdfContainerVC> drawing = drawing_;
  // Back to the drawing screen first, written or not.
  if (h->isIPhone())
    QVHelper::navigateToPdfContainerVC(false);
  else
    QVHelper::navigateToPreviousView(this);
  if (!written) {
    h->showInformationMessage(tr5("00504"));
    return;
  }
  // Points the folder data at the new file, with the name less its last extension: "a.b.pdf" is
  // selected as "a.b".
  if (QVFolderInfo* folder = h->currentfolderInfo()) {
    folder->setPath(dir);
    folder->setSelectedPdfOnList(QFileInfo(name).completeBaseName());
  }
  if (!drawing) return;
  drawing->dropFileBrowserPopover();
  drawing->openFile(dir + "/" + name, 1, false, false);
}

void QVCameraVC::storeCameraPhoto(const QImage& image) {
  QVHelper* h = QVHelper::instance();
  if (!cameraLayer_ || !drawing_) return;
  // Without a drawing state the photo is named for page 1.
  const long pageNo = drawing_->state() ? drawing_->state()->currentPageNo() : 1;
  const QString name = h->getNewPhotoFileName(pageNo, cameraLayer_->number);
  const QString path = h->getPhotosPathFile(name);
  const QByteArray jpeg = jpegBytes(image);
  bool written = false;
  if (!path.isEmpty() && !jpeg.isEmpty()) {
    h->createPathIfNotExist(QFileInfo(path).path());
    written = files::writeAtomic(path, jpeg);
  }
  if (!written) {
    // The camera keeps its earlier photo and the drawing stays as it was.
    h->showInformationMessage(tr5("00504"));
    QVHelper::navigateToPreviousView(this);
    return;
  }
  showPhoto(image);
  // The layer takes the new name only after the file is written, so a failed write never leaves it
  // naming a photo that was not stored. The drawing is then marked as changed.
  cameraLayer_->photoFile = name;
  cameraLayer_->isPhotoUpdated = true;
  drawing_->commands().highlightSelectedGeometry();
  if (drawing_->state()) drawing_->state()->setIsPdfDataUpdated(true);
  QVHelper::navigateToPreviousView(this);
}

// ------------------------------------------------------------ picture steps

QImage QVCameraVC::reduceImageSize(const QImage& image) {
  // Never enlarges. The longer side becomes 1024 and the other follows: 4000 x 3000 has the factor
  // 0.256 and gives 1024 x 768. The lower bound of 1 keeps a very thin picture, such as 5000 x 1,
  // from rounding to nothing.
  const int w = image.width(), h = image.height();
  if (w <= kLongestSide && h <= kLongestSide) return image;
  const double factor = double(kLongestSide) / std::max(w, h);
  const QSize size = w >= h ? QSize(kLongestSide, std::max(1, int(std::lround(h * factor))))
                            : QSize(std::max(1, int(std::lround(w * factor))), kLongestSide);
  QImage out = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  out.setDevicePixelRatio(1.0);
  return out;
}

float QVCameraVC::getImageRotation(int deviceType, double vr, camera::Facing facing,
                                   bool isPhotoToConvertPDF) {
  // The result is in radians. For DEVICE_TYPE_IPAD with vr 0, the front camera gives a quarter
  // turn, the back camera also, and the back camera for a PDF gives 0. On the next two types only
  // the back camera for a PDF turns, by vr; other devices give 0.
  const bool front = facing == camera::Facing::Front;
  switch (deviceType) {
    case DEVICE_TYPE_IPAD:
      if (front) return float(vr + M_PI / 2);
      return isPhotoToConvertPDF ? float(vr) : float(M_PI / 2 - vr);
    case DEVICE_TYPE_IPHONE_35_INCH:
    case DEVICE_TYPE_IPAD_RETINA:
      return front ? 0.0f : (isPhotoToConvertPDF ? float(vr) : 0.0f);
    default:
      return 0.0f;
  }
}

float QVCameraVC::getImageRotation(camera::Facing facing) const {
  QVHelper* h = QVHelper::instance();
  // Missing settings count as an unturned view.
  const double vr = h->settings() ? h->settings()->viewRotation() : 0.0;
  return getImageRotation(h->deviceType(), vr, facing, isPhotoToConvertPDF_);
}

QImage QVCameraVC::imageRotatedByRadians(float radians, const QImage& image) {
  // Qt's y axis points down as the screen's, so no flip is needed. Quarter
  // turns go in whole degrees, which Qt turns exactly.
  double degrees = double(radians) * 180.0 / M_PI;
  // A float quarter turn comes out slightly off 90 degrees, so anything within 0.0001 of a quarter
  // turn is snapped to it.
  if (std::abs(degrees / 90.0 - std::round(degrees / 90.0)) < 1e-4)
    degrees = std::round(degrees / 90.0) * 90.0;
  // Brings the angle into 0 to 360: -90 becomes 270. Positive angles turn clockwise on the screen.
  degrees = std::fmod(degrees, 360.0);
  if (degrees < 0) degrees += 360.0;
  QImage out = image.transformed(QTransform().rotate(degrees), Qt::SmoothTransformation);
  out.setDevicePixelRatio(1.0);
  return out;
}
