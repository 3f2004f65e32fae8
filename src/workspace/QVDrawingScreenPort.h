#pragma once
// What the drawing screen's commands ask of the screen they belong to: its
// canvas, bottom bar, colour panel and toolbox, the page view's pan and zoom,
// the screens reached from the commands, and the photo exchange the
// application hands the screen. The drawing screen hands in one; a test
// hands in its own stand-in. The defaults stand for a part that is absent
// (the canvas on its own).

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <optional>

class QWidget;
class QVBottomBarPort;
class QVColorPickerVC;
class QVPdfObjectsView;
class QVShapeLayer;
class QVToolBarVC;

// The photo exchange of the camera objects: the photo list says whether a
// photo is to be downloaded; the transfer fetches it or uploads the pending
// ones.
class QVPhotoExchangePort {
 public:
  virtual ~QVPhotoExchangePort() = default;
  virtual bool isPhotoDueForDownload(const QString& photoFileName) = 0;
  virtual void setPhotoFileNameToDownload(const QString& photoFileName) = 0;
  virtual void downloadPhoto() = 0;
  virtual void uploadNonUploadedPhotosInAllPdfs() = 0;
};

class QVDrawingScreenPort {
 public:
  virtual ~QVDrawingScreenPort() = default;

  // Parts.
  virtual QVPdfObjectsView* canvas() const { return nullptr; }
  virtual QVBottomBarPort* bottomBar() const { return nullptr; }
  virtual QVColorPickerVC* colorPicker() const { return nullptr; }
  virtual QVToolBarVC* toolBar() const { return nullptr; }
  // The drawing screen's view: parent of the panels and of alerts.
  virtual QWidget* screenView() const { return nullptr; }
  // Null: nobody handed one in (a call then is a wiring fault).
  virtual QVPhotoExchangePort* photoExchange() const { return nullptr; }

  // The page view's own pan and pinch (scrolling and zooming the page).
  virtual void setPageScrollAndZoomEnabled(bool) {}
  // Scrolling alone, switched off while a text is edited in place.
  virtual void setPageScrollEnabled(bool) {}
  // Whether a page view is there to zoom.
  virtual bool canZoomToRect() const { return false; }
  // Zoom to a rectangle in the coordinates of the canvas layer's parent.
  virtual void zoomToRect(QRectF, bool /*animated*/) {}
  virtual double pageZoomScale() const { return 1.0; }
  // Unknown: the canvas's own frame size.
  virtual std::optional<QSizeF> pageViewFrameSize() const { return std::nullopt; }

  // Screens and work built elsewhere.
  virtual void startCamera() {}
  virtual void openSymbolForm() {}
  virtual void openLegend() {}
  virtual void openPolygonInfo(QVShapeLayer*) {}
  virtual void logout() {}
  virtual void removeAllCurrentDrawingObjects() {}
  virtual void adjustXmlPolygonsPositions(QPointF) {}
  virtual void startPacman() {}
  virtual void openUrl(const QUrl&) {}
};
