#pragma once
// The device's camera as the photo and scan screens see it: the machine's
// camera through Qt Multimedia, or the images that the "camera_source"
// setting names (one image file or a folder of them) standing in for it on
// machines without a camera, in demos and in tests. With neither, the device
// has no camera.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QAbstractButton;

namespace camera {

// The side of the device the camera looks out of.
enum class Facing { Rear, Front };

// Laid over the whole window while the camera is in use: the live picture
// (or the stand-in image) with a cancel button, and for photos a capture
// button. It goes by itself once it has reported a picture or a cancel.
class Viewfinder : public QWidget {
  Q_OBJECT
 public:
  // Photo: one picture on the capture button. Frames: every picture is
  // reported for decoding until the viewfinder is closed.
  enum Mode { Photo, Frames };

  Mode mode() const { return mode_; }
  virtual Facing facing() const = 0;
  // The capture button: a picture is taken and reported (Photo mode).
  virtual void capture() = 0;
  // The cancel button.
  void cancel();
  // Takes the viewfinder away without a report.
  void close();
  // The buttons, for their texts; the capture button only in Photo mode.
  QAbstractButton* captureButton() const { return capture_; }
  QAbstractButton* cancelButton() const { return cancel_; }

 signals:
  void captured(const QImage& image, camera::Facing facing);
  void frame(const QImage& image);
  // Frames mode: every stand-in image has been shown once.
  void framesEnded();
  void cancelled();

 protected:
  Viewfinder(QWidget* host, Mode mode);
  // The picture area between the top and the buttons.
  void setPicture(QWidget* picture);
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Reports a picture and goes.
  void finishWith(const QImage& image);

 private:
  void fitHost();
  Mode mode_;
  QPointer<QWidget> host_;
  QAbstractButton* capture_ = nullptr;
  QAbstractButton* cancel_ = nullptr;
  bool done_ = false;
};

class ImageSource : public QObject {
  Q_OBJECT
 public:
  explicit ImageSource(QObject* parent = nullptr);

  // Whether the device has a camera (the stand-in images count as one).
  bool hasCamera() const;
  // The stand-in images the setting names, in name order; empty when it
  // names none (or nothing readable).
  QStringList stillPaths() const;
  // Opens a viewfinder over the window of `host`; null without a camera.
  // Each photo viewfinder of the stand-in shows the next of its images.
  Viewfinder* open(QWidget* host, Viewfinder::Mode mode);

 private:
  int nextStill_ = 0;
};

// An image read as a camera would hand it over: turned upright by its own
// orientation mark.
QImage readUpright(const QString& path);

}  // namespace camera
