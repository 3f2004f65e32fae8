#pragma once
// The rooms overlay's offsets of the drawing open, kept in the offset file
// beside it ("<drawing without extension>-Settings.plist"). The values in
// memory always belong to the drawing open: whenever they are read or
// changed while another drawing is open than the one they were loaded for,
// they are first tied to that drawing's file and loaded from it, so one
// drawing's offsets never end up in another's file.

#include <QString>
#include <functional>

class QVXmlPolygonsSettings {
 public:
  // Gives the path of the drawing open; by default the folder listing's.
  using DrawingPath = std::function<QString()>;
  explicit QVXmlPolygonsSettings(DrawingPath currentDrawing = {});

  // The offset file of a drawing, and of the drawing open.
  static QString settingsPlistPathFor(const QString& drawingPath);
  QString getPolygonSettingsPlistPathFile() const;

  float xDistance();
  float yDistance();
  void setXDistance(float v);
  void setYDistance(float v);
  QString xmlPolygonsSettingsPlistFileName() const { return fileName_; }

  // Loads both offsets from the open drawing's file (0 and 0 without one).
  void initializeSettingsFromPlist();
  // Writes both to the open drawing's file, atomically; false when it could
  // not (the overlay ignores that).
  bool saveSettingsToPlist();

 private:
  void tieToOpenDrawing();

  DrawingPath currentDrawing_;
  QString fileName_;
  float xDistance_ = 0;
  float yDistance_ = 0;
};
