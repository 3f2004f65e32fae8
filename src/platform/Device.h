#pragma once
// The emulated device: the main window is its screen, one pixel per point.
// A profile fixes the idiom, the screen scale and the bounds in points, so
// canvas units stay the same from run to run as on a real device.

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

namespace device {

struct Profile {
  QString name;
  bool phone = false;
  double scale = 1.0;
  QSizeF bounds;  // portrait, in points
};

// Known names: "tablet" (the default), "tablet-retina", "phone", "phone-3.5",
// "phone-4".
std::optional<Profile> profileNamed(const QString& name);
QStringList profileNames();

const Profile& current();
void setCurrent(const Profile& p);

// Interface orientation: 1 portrait, 2 upside down, 3 landscape right,
// 4 landscape left.
int orientation();
void setOrientation(int o);
bool isLandscape();
// The screen's size in points for the current orientation.
QSizeF orientedBounds();

}  // namespace device
