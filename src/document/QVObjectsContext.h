#pragma once
// What the annotation objects, their labels, the sketch path, the selection
// overlay and the page store read from the settings and the drawing values:
// one context per drawing screen (or test), handed to each object when it is
// made, so two canvases never see each other's values.

#include <QColor>
#include <QPointF>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

class Layer;
class QVDrawingContext;
class QVDrawingFiles;
class QVDrawingSettings;
class QVSettings;
class QVSubSymbolsLayer;

// What the drawing screen plugs in: the canvas layer of the open page, the
// selection overlay, the drawing values, the settings and device, the open
// drawing's files, and the mapping of canvas points into the view an export
// renders. Unset: no canvas, no overlay, default drawing values that stay,
// default settings on a tablet, no files, points unchanged.
class QVObjectsContext {
 public:
  QVObjectsContext() = default;
  QVObjectsContext(QVDrawingContext* drawing, const QVDrawingSettings* settings,
                   const QVDrawingFiles* files = nullptr)
      : drawing_(drawing), settings_(settings), files_(files) {}
  QVObjectsContext(const QVObjectsContext&) = delete;
  QVObjectsContext& operator=(const QVObjectsContext&) = delete;

  // Links ---------------------------------------------------------------
  QVDrawingContext* drawing() const { return drawing_; }
  void setDrawing(QVDrawingContext* d) { drawing_ = d; }
  const QVDrawingSettings* drawingSettings() const { return settings_; }
  void setDrawingSettings(const QVDrawingSettings* s) { settings_ = s; }
  const QVDrawingFiles* files() const { return files_; }
  void setFiles(const QVDrawingFiles* f) { files_ = f; }
  Layer* canvasLayer() const { return canvasLayer_; }
  void setCanvasLayer(Layer* l) { canvasLayer_ = l; }
  QVSubSymbolsLayer* subSymbolsLayer() const { return subSymbolsLayer_; }
  void setSubSymbolsLayer(QVSubSymbolsLayer* l) { subSymbolsLayer_ = l; }
  void setCanvasToExportView(std::function<QPointF(QPointF)> f) { canvasToExportView_ = std::move(f); }
  QPointF canvasToExportView(QPointF p) const { return canvasToExportView_ ? canvasToExportView_(p) : p; }

  // Settings ------------------------------------------------------------
  bool isShowLockSymbol() const;
  bool isShowDeleteSymbol() const;
  bool isShowCameraPhoto() const;
  QColor normalShapeColor() const;
  double textFontSize() const;
  int loadDataFrom() const;

  // Device.
  bool isIPhone() const;

  int currentCommand() const;
  int fingerToPointGap() const;
  double viewRotation() const;
  bool isMetric() const;
  QColor rulerShapeColor() const;

  // Drawing values --------------------------------------------------------
  double pdfScale() const;
  double pdfScaleToScale1() const;
  double pdfScaleToScale1FromPlist() const;
  double userDrawingScale() const;
  // Canvas lengths stored by the device that last wrote the open page, in this
  // canvas's units: pdfScaleToScale1FromPlist / pdfScaleToScale1, 1 when either
  // is unusable.
  double storedToCanvasRatio() const;
  // k: the zoom relative to the fit scale; 1 when the scales are unusable.
  double zoomFactor() const;
  double textScaleDownValueWhileExport() const;
  qint64 cameraNumber() const;
  void setCameraNumber(qint64 n) const;
  qint64 symbolTextNextNumber() const;
  void setSymbolTextNextNumber(qint64 n) const;
  int currentPageNo() const;
  void setPdfScaleToScale1FromPlist(double s) const;
  void setUserDrawingScale(double s) const;

  // The open drawing's files; empty without them.
  // A file of the open drawing's data folder and a photo of the open drawing,
  // by plain name; empty when there is none.
  QString currentDrawingDataPathFile(const QString& name) const;
  QString photoPathFile(const QString& name) const;
  // The open drawing's file name without folder and extension.
  QString currentPdfBaseName() const;
  QString applicationTitle() const;

  // The records that a fault kept from becoming objects, for the page that
  // was read last; the writer puts them back when it writes that page.
  struct UnreadRecords {
    QString localPath;
    int pageNo = 0;
    QVariantMap records;
  };
  UnreadRecords& unreadRecords() { return unread_; }
  const UnreadRecords& unreadRecords() const { return unread_; }

  // Expires when the context goes: what runs later (a failed save's report)
  // checks it first.
  std::weak_ptr<const void> lifetime() const { return lifetime_; }

 private:
  const QVSettings* settings() const;
  const QVSettings& settingsOrDefaults() const;
  const QVDrawingContext& state() const;

  QVDrawingContext* drawing_ = nullptr;
  const QVDrawingSettings* settings_ = nullptr;
  const QVDrawingFiles* files_ = nullptr;
  Layer* canvasLayer_ = nullptr;
  QVSubSymbolsLayer* subSymbolsLayer_ = nullptr;
  std::function<QPointF(QPointF)> canvasToExportView_;
  UnreadRecords unread_;
  std::shared_ptr<const int> lifetime_ = std::make_shared<const int>(0);
};

// Pure helpers the objects share.
namespace objgeom {
QString uniqueId();
QString plistVersion();
double mmToInchesMultiplyValue();
double meterToFeetsMultiplyValue();
qint64 getRoundNumberFromDouble(double value, qint64 roundingTo);

// Geometry: angles in radians from +x towards +y (y grows downwards).
double getAngle(QPointF start, QPointF end);
QPointF getPoint(QPointF p, double angleInRad, double distance);
QPointF getMidPoint(QPointF a, QPointF b);
double getDistance(QPointF a, QPointF b);
double getRoation(QPointF a, QPointF b);
}  // namespace objgeom
