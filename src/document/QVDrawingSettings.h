#pragma once
// The settings and the kind of device the annotation objects are drawn for
// (tool, units, colours, sizes, finger gap). The drawing screen hands in the
// user's; a test hands in its own.

class QVSettings;

class QVDrawingSettings {
 public:
  virtual ~QVDrawingSettings() = default;
  // Null: the defaults.
  virtual const QVSettings* settings() const = 0;
  virtual bool isPhone() const = 0;
};
