#pragma once
// The drawing screen's values that the annotation objects read and count on:
// the scales of the open page, the export scale-downs, the running numbers,
// the page, whether it has unsaved changes and whether the server has them. The drawing screen's state is
// one; a test builds a plain one.

#include "context/QVSettings.h"

class QVDrawingContext {
 public:
  virtual ~QVDrawingContext() = default;

  // Zoom relative to the fit scale (pdfScale x pdfScaleToScale1): sizes that
  // stay constant on screen are divided by it.
  double zoomFactor() const { return double(pdfScale_) * double(pdfScaleToScale1_); }

  float pdfScale() const { return pdfScale_; }
  void setPdfScale(float v) { pdfScale_ = v; }
  float pdfScaleToScale1() const { return pdfScaleToScale1_; }
  void setPdfScaleToScale1(float v) { pdfScaleToScale1_ = v; }
  float pdfScaleToScale1FromPlist() const { return pdfScaleToScale1FromPlist_; }
  void setPdfScaleToScale1FromPlist(float v) { pdfScaleToScale1FromPlist_ = v; }

  // The drawing scale and the export scale-downs the settings derive from the
  // page size.
  QVDrawingScales& drawingScales() { return scales_; }
  const QVDrawingScales& drawingScales() const { return scales_; }
  double userDrawingScale() const { return scales_.userDrawingScale; }
  void setUserDrawingScale(double v) { scales_.userDrawingScale = v; }
  float symbolScaleDownValueWhileExport() const { return scales_.symbolScaleDownValueWhileExport; }
  void setSymbolScaleDownValueWhileExport(float v) { scales_.symbolScaleDownValueWhileExport = v; }
  float textScaleDownValueWhileExport() const { return scales_.textScaleDownValueWhileExport; }
  void setTextScaleDownValueWhileExport(float v) { scales_.textScaleDownValueWhileExport = v; }

  long cameraNumber() const { return cameraNumber_; }
  void setCameraNumber(long v) { cameraNumber_ = v; }
  long symbolTextNextNumber() const { return symbolTextNextNumber_; }
  void setSymbolTextNextNumber(long v) { symbolTextNextNumber_ = v; }
  long currentPageNo() const { return currentPageNo_; }
  void setCurrentPageNo(long v) { currentPageNo_ = v; }
  long nTotalPages() const { return nTotalPages_; }
  void setNTotalPages(long v) { nTotalPages_ = v; }

  // Whether the open page has changes the next save writes.
  bool isPdfDataUpdated() const { return isPdfDataUpdated_; }
  void setIsPdfDataUpdated(bool v) { isPdfDataUpdated_ = v; }
  // Whether the server holds the open drawing's data as last saved.
  bool isCurrentDrawingPlistUploaded() const { return isCurrentDrawingPlistUploaded_; }
  void setIsCurrentDrawingPlistUploaded(bool v) { isCurrentDrawingPlistUploaded_ = v; }

 private:
  float pdfScale_ = 1.0f;
  float pdfScaleToScale1_ = 1.0f;
  float pdfScaleToScale1FromPlist_ = 1.0f;
  QVDrawingScales scales_;
  long cameraNumber_ = 1;
  long symbolTextNextNumber_ = 1;
  long currentPageNo_ = 1;
  long nTotalPages_ = 0;
  bool isPdfDataUpdated_ = false;
  bool isCurrentDrawingPlistUploaded_ = false;
};
