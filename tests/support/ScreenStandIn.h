#pragma once
// The drawing screen as the commands see it, for tests of the canvas and the
// commands without a screen: the parts a test hands in, and what it listens
// to. Unset: nothing happens, as where no screen stands.
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

#include "workspace/QVDrawingScreenPort.h"

namespace testsupport {

// The photo list and the transfer.
struct PhotoStandIn : QVPhotoExchangePort {
  std::function<bool(const QString&)> isDue;
  std::function<void(const QString&)> onNameToDownload;
  int downloads = 0, uploads = 0;
  bool isPhotoDueForDownload(const QString& name) override { return isDue && isDue(name); }
  void setPhotoFileNameToDownload(const QString& name) override {
    if (onNameToDownload) onNameToDownload(name);
  }
  void downloadPhoto() override { ++downloads; }
  void uploadNonUploadedPhotosInAllPdfs() override { ++uploads; }
};

struct ScreenStandIn : QVDrawingScreenPort {
  QVPdfObjectsView* canvasView = nullptr;
  QWidget* view = nullptr;
  QVColorPickerVC* picker = nullptr;
  QVPhotoExchangePort* photos = nullptr;

  // A page view to zoom, when set.
  std::function<void(QRectF)> onZoomToRect;
  double zoomScale = 1.0;
  std::optional<QSizeF> frameSize;
  std::function<void(bool)> onPageScrollEnabled;
  std::function<void()> onStartPacman;
  std::function<void()> onRemoveAll;
  std::function<void(const QUrl&)> onOpenUrl;
  std::function<void(QPointF)> onAdjustXmlPolygons;

  QVPdfObjectsView* canvas() const override { return canvasView; }
  QVColorPickerVC* colorPicker() const override { return picker; }
  QWidget* screenView() const override { return view; }
  QVPhotoExchangePort* photoExchange() const override { return photos; }
  bool canZoomToRect() const override { return bool(onZoomToRect); }
  void zoomToRect(QRectF r, bool) override {
    if (onZoomToRect) onZoomToRect(r);
  }
  double pageZoomScale() const override { return zoomScale; }
  std::optional<QSizeF> pageViewFrameSize() const override { return frameSize; }
  void setPageScrollEnabled(bool on) override {
    if (onPageScrollEnabled) onPageScrollEnabled(on);
  }
  void startPacman() override {
    if (onStartPacman) onStartPacman();
  }
  void removeAllCurrentDrawingObjects() override {
    if (onRemoveAll) onRemoveAll();
  }
  void openUrl(const QUrl& u) override {
    if (onOpenUrl) onOpenUrl(u);
  }
  void adjustXmlPolygonsPositions(QPointF end) override {
    if (onAdjustXmlPolygons) onAdjustXmlPolygons(end);
  }
};

}  // namespace testsupport
