/*
 * Keeps the emulated device's state for the whole process: the chosen profile, the first table
 * entry until another is set, and the interface orientation. The setters overwrite these shared
 * values, and orientedBounds combines the two.
 */
#include "platform/Device.h"

namespace device {
namespace {

const Profile kProfiles[] = {
    {"tablet", false, 1.0, QSizeF(768, 1024)},
    {"tablet-retina", false, 2.0, QSizeF(768, 1024)},
    {"phone", true, 1.0, QSizeF(320, 480)},
    {"phone-3.5", true, 2.0, QSizeF(320, 480)},
    {"phone-4", true, 2.0, QSizeF(320, 568)},
};

Profile& currentProfile() {
  static Profile p = kProfiles[0];
  return p;
}

int& currentOrientation() {
  static int o = 1;
  return o;
}

}  // namespace

std::optional<Profile> profileNamed(const QString& name) {
  for (const Profile& p : kProfiles)
    if (p.name == name) return p;
  return std::nullopt;
}

QStringList profileNames() {
  QStringList names;
  for (const Profile& p : kProfiles) names << p.name;
  return names;
}

const Profile& current() { return currentProfile(); }
void setCurrent(const Profile& p) { currentProfile() = p; }

int orientation() { return currentOrientation(); }
// Anything outside 1 to 4 becomes portrait, so isLandscape has only known values to judge.
void setOrientation(int o) { currentOrientation() = (o >= 1 && o <= 4) ? o : 1; }
bool isLandscape() { return orientation() == 3 || orientation() == 4; }

QSizeF orientedBounds() {
  const QSizeF b = current().bounds;
  // Profile bounds are stored in portrait, so 768 x 1024 becomes 1024 x 768 for orientations 3 and
  // 4.
  return isLandscape() ? b.transposed() : b;
}

}  // namespace device
