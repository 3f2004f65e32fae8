#pragma once
// The user's settings and the drawing screen's current tool. The switches,
// units, data source, finger gap, last drawing and language are stored per
// user in "Settings.plist"; the rest lives in memory.

#include <QColor>
#include <QMap>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>

// The current tool.
enum QVCommand : int {
  COMMAND_NONE = 0,
  COMMAND_DRAW_SHAPE = 1,
  COMMAND_MARK_SHAPE = 2,
  COMMAND_DRAW_AREA = 3,
  COMMAND_DRAW_TEXT = 4,
  COMMAND_DRAW_RULER = 5,
  COMMAND_CAMERA_PLACEMENT = 6,
  COMMAND_EDIT_RULER = 7,
  COMMAND_DRAW_LINE = 8,
  COMMAND_EDIT_LINE = 9,
  COMMAND_PLACE_SYMBOL = 10,
  COMMAND_ADJUST_POLYGONS = 11,
};

// Where a drawing's objects are loaded from.
enum QVLoadDataFrom : int {
  LOAD_DATA_FROM_DEVICE = 1,
  LOAD_DATA_FROM_SERVER = 2,
};

// The drawing scale (mm per page unit) and the scale-downs of symbols and
// texts in an export, as the page-size rule sets them.
struct QVDrawingScales {
  double userDrawingScale = 1.0;
  float symbolScaleDownValueWhileExport = 1.0f;
  float textScaleDownValueWhileExport = 1.0f;
};

class QVSettings {
 public:
  QVSettings();
  static std::shared_ptr<QVSettings> initWithValues() { return std::make_shared<QVSettings>(); }

  void updateAllLanguagesInfo();
  // Reads the logged-in user's entry; the stored members first return to
  // their defaults, so a second user never inherits the first one's values.
  void readSettingsPlistInfo();
  // Stores the logged-in user's entry, keeping the other users'.
  bool writePlist();
  void setCurrentLanguage(const QString& code);
  int getCurrentShapeType() const;
  // The page-size rule for a page of the given media-box size (points): the
  // line widths and text size here, the drawing's scales in scales (kept
  // when a drawing scale above 1 is set already).
  void updateSettingsAccordingToDrawingSize(QSizeF size, QVDrawingScales& scales);
  // The stored members back to their defaults.
  void resetStoredMembersToDefaults();

  // Colours.
  QColor normalShapeColor() const { return normalShapeColor_; }
  void setNormalShapeColor(const QColor& c) { normalShapeColor_ = c; }
  QColor markShapeColor() const { return markShapeColor_; }
  void setMarkShapeColor(const QColor& c) { markShapeColor_ = c; }
  QColor rulerShapeColor() const { return rulerShapeColor_; }
  void setRulerShapeColor(const QColor& c) { rulerShapeColor_ = c; }
  QColor lineShapeColor() const { return lineShapeColor_; }
  void setLineShapeColor(const QColor& c) { lineShapeColor_ = c; }
  QColor areaShapeColor() const { return areaShapeColor_; }
  void setAreaShapeColor(const QColor& c) { areaShapeColor_ = c; }

  // Widths and sizes.
  float normalShapeWidthDefault() const { return normalShapeWidthDefault_; }
  void setNormalShapeWidthDefault(float v) { normalShapeWidthDefault_ = v; }
  float markShapeWidthDefault() const { return markShapeWidthDefault_; }
  void setMarkShapeWidthDefault(float v) { markShapeWidthDefault_ = v; }
  float rulerShapeWidthDefault() const { return rulerShapeWidthDefault_; }
  void setRulerShapeWidthDefault(float v) { rulerShapeWidthDefault_ = v; }
  float lineShapeWidthDefault() const { return lineShapeWidthDefault_; }
  void setLineShapeWidthDefault(float v) { lineShapeWidthDefault_ = v; }
  float areaShapeWidthDefault() const { return areaShapeWidthDefault_; }
  void setAreaShapeWidthDefault(float v) { areaShapeWidthDefault_ = v; }
  float textFontSize() const { return textFontSize_; }
  void setTextFontSize(float v) { textFontSize_ = v; }
  float viewRotation() const { return viewRotation_; }
  void setViewRotation(float v) { viewRotation_ = v; }

  int currentCommand() const { return currentCommand_; }
  void setCurrentCommand(int c) { currentCommand_ = c; }

  // Stored members.
  bool isShowLockSymbol() const { return isShowLockSymbol_; }
  void setIsShowLockSymbol(bool v) { isShowLockSymbol_ = v; }
  bool isShowDeleteSymbol() const { return isShowDeleteSymbol_; }
  void setIsShowDeleteSymbol(bool v) { isShowDeleteSymbol_ = v; }
  bool isShowCameraPhoto() const { return isShowCameraPhoto_; }
  void setIsShowCameraPhoto(bool v) { isShowCameraPhoto_ = v; }
  bool isDoubleTapZoom() const { return isDoubleTapZoom_; }
  void setIsDoubleTapZoom(bool v) { isDoubleTapZoom_ = v; }
  bool isFitDwgWhenZoomedOut() const { return isFitDwgWhenZoomedOut_; }
  void setIsFitDwgWhenZoomedOut(bool v) { isFitDwgWhenZoomedOut_ = v; }
  bool isMetric() const { return isMetric_; }
  void setIsMetric(bool v) { isMetric_ = v; }
  int loadDataFrom() const { return loadDataFrom_; }
  void setLoadDataFrom(int v) { loadDataFrom_ = v; }
  int fingerToPointGap() const { return fingerToPointGap_; }
  void setFingerToPointGap(int v) { fingerToPointGap_ = v; }
  QString lastOpenedPdfFile() const { return lastOpenedPdfFile_; }
  void setLastOpenedPdfFile(const QString& v) { lastOpenedPdfFile_ = v; }
  QString language() const { return language_; }
  void setLanguage(const QString& v) { language_ = v; }

  // Visibility of each kind of object.
  bool isShowDrawShapes() const { return isShowDrawShapes_; }
  void setIsShowDrawShapes(bool v) { isShowDrawShapes_ = v; }
  bool isShowMarkShapes() const { return isShowMarkShapes_; }
  void setIsShowMarkShapes(bool v) { isShowMarkShapes_ = v; }
  bool isShowAreas() const { return isShowAreas_; }
  void setIsShowAreas(bool v) { isShowAreas_ = v; }
  bool isShowTexts() const { return isShowTexts_; }
  void setIsShowTexts(bool v) { isShowTexts_ = v; }
  bool isShowRulers() const { return isShowRulers_; }
  void setIsShowRulers(bool v) { isShowRulers_ = v; }
  bool isShowCameras() const { return isShowCameras_; }
  void setIsShowCameras(bool v) { isShowCameras_ = v; }
  bool isShowLines() const { return isShowLines_; }
  void setIsShowLines(bool v) { isShowLines_ = v; }
  bool isShowSymbols() const { return isShowSymbols_; }
  void setIsShowSymbols(bool v) { isShowSymbols_ = v; }
  bool isShowXmlPolygons() const { return isShowXmlPolygons_; }
  void setIsShowXmlPolygons(bool v) { isShowXmlPolygons_ = v; }

  // Language codes ("01001") to table names ("en").
  QMap<QString, QString> allLanguagesDictionary() const { return allLanguagesDictionary_; }
  QStringList allLanguageCodesArray() const { return allLanguageCodesArray_; }

 private:
  QColor normalShapeColor_{QColor::fromRgbF(1, 0, 0, 1)};
  QColor markShapeColor_{QColor::fromRgbF(1, 0, 0, 0.5)};
  QColor rulerShapeColor_{QColor::fromRgbF(1, 0, 0, 1)};
  QColor lineShapeColor_{QColor::fromRgbF(1, 0, 0, 1)};
  QColor areaShapeColor_{QColor::fromRgbF(0, 0, 1, 1)};
  float normalShapeWidthDefault_ = 1;
  float markShapeWidthDefault_ = 10;
  float rulerShapeWidthDefault_ = 0.5f;
  float lineShapeWidthDefault_ = 1;
  float areaShapeWidthDefault_ = 1;
  float textFontSize_ = 1;
  float viewRotation_ = 0;
  int currentCommand_ = COMMAND_NONE;
  bool isShowLockSymbol_ = true;
  bool isShowDeleteSymbol_ = true;
  bool isShowCameraPhoto_ = true;
  bool isDoubleTapZoom_ = true;
  bool isFitDwgWhenZoomedOut_ = true;
  bool isMetric_ = true;
  int loadDataFrom_ = LOAD_DATA_FROM_DEVICE;
  int fingerToPointGap_ = 30;
  QString lastOpenedPdfFile_{""};
  QString language_{"01001"};
  bool isShowDrawShapes_ = true, isShowMarkShapes_ = true, isShowAreas_ = true, isShowTexts_ = true,
       isShowRulers_ = true, isShowCameras_ = true, isShowLines_ = true, isShowSymbols_ = true,
       isShowXmlPolygons_ = true;
  QMap<QString, QString> allLanguagesDictionary_;
  QStringList allLanguageCodesArray_;
};
