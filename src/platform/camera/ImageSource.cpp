/*
 * Supplies pictures from a real camera or from image files through one kind of viewfinder widget.
 * ImageSource::open picks the source; the base class lays out the buttons over the host's window,
 * then the subclass inserts its picture with setPicture. Photo mode ends in finishWith, which
 * reports one picture and closes, while Frames mode emits pictures without closing itself. The
 * flag done_ lets only the first capture or cancel be reported.
 */
#include "platform/camera/ImageSource.h"

#include <QCamera>
#include <QCameraDevice>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QImageReader>
#include <QElapsedTimer>
#include <QPainter>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

#include "platform/Config.h"

namespace camera {

namespace {

// Between two pictures handed to the decoder; more would only load the
// main thread.
constexpr int kFrameIntervalMs = 200;

// Goes by the suffix alone, in lower case, so a damaged file with a known suffix passes here and
// reads as a null image later.
bool isImageFile(const QString& path) {
  const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
  return QImageReader::supportedImageFormats().contains(suffix);
}

// A still picture, fitted into its area.
class StillPicture : public QWidget {
 public:
  explicit StillPicture(QWidget* parent) : QWidget(parent) {
    setObjectName("viewfinderPicture");
    setMinimumSize(1, 1);
  }
  void setImage(const QImage& image) {
    image_ = image;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (image_.isNull()) return;
    // Scales up as well as down: a 400 x 300 picture in an 800 x 800 area becomes 800 x 600 and
    // starts at y = 100, between two black bars.
    QSizeF s = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF r(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), s);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(r, image_);
  }

 private:
  QImage image_;
};

// The stand-in: one image after another.
class StillViewfinder : public Viewfinder {
 public:
  StillViewfinder(QWidget* host, Mode mode, QStringList paths, int first)
      : Viewfinder(host, mode), paths_(std::move(paths)) {
    picture_ = new StillPicture(this);
    setPicture(picture_);
    // In Photo mode this also sets the picture that capture will hand over.
    showStill(first);
    if (mode == Frames) {
      // The first picture at once, then one per interval, once round.
      connect(&timer_, &QTimer::timeout, this, [this] { nextFrame(); });
      timer_.start(kFrameIntervalMs);
      // Deferred because the caller can connect to frame only after the constructor returns. Three
      // images go out at about 0, 200 and 400 ms, and framesEnded follows at about 600 ms, so the
      // last one also stays for a full interval.
      QTimer::singleShot(0, this, [this] { nextFrame(); });
    }
  }
  Facing facing() const override { return Facing::Rear; }
  void capture() override {
    if (mode() == Photo) finishWith(current_);
  }

 private:
  void showStill(int i) {
    current_ = readUpright(paths_.value(i));
    picture_->setImage(current_);
  }
  void nextFrame() {
    if (shown_ >= paths_.size()) {
      timer_.stop();
      emit framesEnded();
      return;
    }
    showStill(shown_);
    ++shown_;
    emit frame(current_);
  }

  QStringList paths_;
  int shown_ = 0;
  QImage current_;
  StillPicture* picture_ = nullptr;
  QTimer timer_;
};

// The machine's camera.
class DeviceViewfinder : public Viewfinder {
 public:
  DeviceViewfinder(QWidget* host, Mode mode, const QCameraDevice& device)
      : Viewfinder(host, mode), device_(device) {
    camera_ = new QCamera(device, this);
    if (camera_->isFlashModeSupported(QCamera::FlashOff)) camera_->setFlashMode(QCamera::FlashOff);
    session_.setCamera(camera_);
    video_ = new QVideoWidget(this);
    video_->setObjectName("viewfinderPicture");
    session_.setVideoOutput(video_);
    setPicture(video_);
    if (mode == Photo) {
      imageCapture_ = new QImageCapture(this);
      session_.setImageCapture(imageCapture_);
      connect(imageCapture_, &QImageCapture::imageCaptured, this,
              [this](int, const QImage& image) { finishWith(image); });
    } else {
      connect(video_->videoSink(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& f) {
        // Early frames are dropped before toImage, which keeps the conversion to about five a
        // second. The first frame passes because the timer has not been started yet.
        if (sinceLast_.isValid() && sinceLast_.elapsed() < kFrameIntervalMs) return;
        sinceLast_.start();
        const QImage image = f.toImage();
        if (!image.isNull()) emit frame(image);
      });
    }
    camera_->start();
  }
  Facing facing() const override {
    // A device that does not state its position counts as rear.
    return device_.position() == QCameraDevice::FrontFace ? Facing::Front : Facing::Rear;
  }
  void capture() override {
    // Does nothing in Frames mode, which has no image capture, or while the camera is not ready.
    // The picture arrives later, through imageCaptured.
    if (imageCapture_ && imageCapture_->isReadyForCapture()) imageCapture_->capture();
  }

 private:
  QCameraDevice device_;
  QMediaCaptureSession session_;
  QCamera* camera_ = nullptr;
  QVideoWidget* video_ = nullptr;
  QImageCapture* imageCapture_ = nullptr;
  QElapsedTimer sinceLast_;
};

}  // namespace

// ------------------------------------------------------------ viewfinder

Viewfinder::Viewfinder(QWidget* host, Mode mode) : QWidget(host ? host->window() : nullptr), mode_(mode) {
  setObjectName("viewfinder");
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("#viewfinder { background: black; }");
  host_ = parentWidget();
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  auto* row = new QHBoxLayout();
  row->setContentsMargins(12, 8, 12, 12);
  auto* cancel = new QPushButton(tr("Cancel"), this);
  cancel->setObjectName("btnCancel");
  connect(cancel, &QPushButton::clicked, this, &Viewfinder::cancel);
  row->addWidget(cancel);
  row->addStretch();
  if (mode == Photo) {
    auto* shoot = new QPushButton(tr("Capture"), this);
    shoot->setObjectName("btnCapture");
    connect(shoot, &QPushButton::clicked, this, [this] { capture(); });
    row->addWidget(shoot);
    row->addStretch();
    capture_ = shoot;
  }
  cancel_ = cancel;
  box->addStretch();
  box->addLayout(row);
  if (host_) {
    host_->installEventFilter(this);
    fitHost();
  }
  // A child added to a window that is already visible stays hidden until it is shown, and raise
  // puts it above its siblings.
  QWidget::show();
  raise();
}

// Call it once per viewfinder: item 0 is the placeholder stretch only the first time, and a second
// call would take out the picture's own layout item.
void Viewfinder::setPicture(QWidget* picture) {
  auto* box = static_cast<QVBoxLayout*>(layout());
  // In place of the stretch above the buttons.
  delete box->takeAt(0);
  box->insertWidget(0, picture, 1);
}

void Viewfinder::fitHost() {
  if (host_) setGeometry(host_->rect());
}

// No layout of the window manages this widget, so it follows the window's resizes here. The event
// still goes on to the window.
bool Viewfinder::eventFilter(QObject* watched, QEvent* event) {
  if (watched == host_ && event->type() == QEvent::Resize) fitHost();
  return QWidget::eventFilter(watched, event);
}

void Viewfinder::cancel() {
  if (done_) return;
  // Set before the signal, so a slot that calls cancel or capture again cannot cause a second
  // report.
  done_ = true;
  emit cancelled();
  close();
}

void Viewfinder::close() {
  // Also silences a capture still under way, whose image then stops in finishWith. Deletion waits
  // for the event loop because close can run inside one of this widget's own signals.
  done_ = true;
  hide();
  deleteLater();
}

void Viewfinder::finishWith(const QImage& image) {
  if (done_) return;
  done_ = true;
  emit captured(image, facing());
  close();
}

// ------------------------------------------------------------ source

ImageSource::ImageSource(QObject* parent) : QObject(parent) {}

QStringList ImageSource::stillPaths() const {
  const QString named = config::cameraSource().trimmed();
  if (named.isEmpty()) return {};
  const QFileInfo fi(named);
  if (fi.isDir()) {
    QStringList out;
    const QDir dir(named);
    // Subfolders are not searched. The folder is listed anew on each call, so the number of images
    // can change between two openings.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Readable, QDir::Name))
      if (isImageFile(name)) out << dir.filePath(name);
    return out;
  }
  if (fi.isFile() && fi.isReadable() && isImageFile(named)) return {named};
  return {};
}

bool ImageSource::hasCamera() const {
  // A setting that names no usable image means no camera, even on a machine that has one; open
  // decides the same way.
  if (!config::cameraSource().trimmed().isEmpty()) return !stillPaths().isEmpty();
  return !QMediaDevices::videoInputs().isEmpty();
}

Viewfinder* ImageSource::open(QWidget* host, Viewfinder::Mode mode) {
  // A named stand-in wins over a camera, so demos and tests see the same.
  if (!config::cameraSource().trimmed().isEmpty()) {
    const QStringList paths = stillPaths();
    if (paths.isEmpty()) return nullptr;
    // With three images, successive photo viewfinders show 0, 1, 2 and then 3 % 3 = 0. Taking the
    // remainder here keeps an index from a longer list in range. Frames mode does not advance the
    // position.
    const int first = nextStill_ % int(paths.size());
    if (mode == Viewfinder::Photo) nextStill_ = first + 1;
    return new StillViewfinder(host, mode, paths, first);
  }
  const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
  if (inputs.isEmpty()) return nullptr;
  const QCameraDevice chosen = QMediaDevices::defaultVideoInput().isNull()
                                   ? inputs.first()
                                   : QMediaDevices::defaultVideoInput();
  return new DeviceViewfinder(host, mode, chosen);
}

// Gives a null image when the file cannot be read.
QImage readUpright(const QString& path) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  return reader.read();
}

}  // namespace camera
