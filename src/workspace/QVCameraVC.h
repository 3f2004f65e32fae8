#pragma once
// The photo screen: takes a photo with the device's camera for the selected
// camera position (a JPEG in the user's Photos folder) or for a photo
// drawing (a one-page PDF in Temporary Files, opened at once). Every photo
// is reduced to a longer side of at most 1024 pixels and, on some devices,
// turned first.

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <memory>

#include "platform/camera/ImageSource.h"
#include "platform/ui/Screen.h"

class QVCameraLayer;
class QVPdfContainerVC;

class QVCameraVC : public ui::Screen {
  Q_OBJECT
 public:
  // A new screen for the camera position `cameraLayer`, or for a photo
  // drawing when `isPhotoToConvertPDF`, over the drawing screen `drawing`.
  static QVCameraVC* newInstance(camera::ImageSource& source, QVPdfContainerVC* drawing,
                                 std::shared_ptr<QVCameraLayer> cameraLayer, bool isPhotoToConvertPDF);

  void loadLayout(bool phone) override;
  void viewDidLoad() override;

  void btnBack_Click();
  // Opens the camera; nothing without one.
  void btnRetakePicture_Click();
  // The camera's picture and the side it was taken with.
  void imagePickerControllerDidFinishPicking(const QImage& image, camera::Facing facing);
  void imagePickerControllerDidCancel();

  // Longer side at most 1024 pixels, the aspect ratio kept.
  static QImage reduceImageSize(const QImage& image);
  // The turn a new photo gets, by device class, view rotation (radians),
  // camera and purpose.
  static float getImageRotation(int deviceType, double viewRotation, camera::Facing facing,
                                bool isPhotoToConvertPDF);
  // The same for this screen on the current device.
  float getImageRotation(camera::Facing facing) const;
  // The image turned clockwise on screen by `radians`, in its bounding box.
  static QImage imageRotatedByRadians(float radians, const QImage& image);

  QLabel* imvPhoto() const { return imvPhoto_; }
  const std::shared_ptr<QVCameraLayer>& cameraLayer() const { return cameraLayer_; }
  bool isPhotoToConvertPDF() const { return isPhotoToConvertPDF_; }
  bool newMedia() const { return newMedia_; }
  camera::Viewfinder* picker() const { return picker_; }

 private:
  QVCameraVC(camera::ImageSource& source, QVPdfContainerVC* drawing,
             std::shared_ptr<QVCameraLayer> cameraLayer, bool isPhotoToConvertPDF);
  void showPhoto(const QImage& image);
  void storePhotoDrawing(const QImage& image);
  void storeCameraPhoto(const QImage& image);

  camera::ImageSource& source_;
  QPointer<QVPdfContainerVC> drawing_;
  std::shared_ptr<QVCameraLayer> cameraLayer_;
  bool isPhotoToConvertPDF_ = false;
  bool newMedia_ = false;
  QPointer<QLabel> imvPhoto_;
  QPointer<camera::Viewfinder> picker_;
};
