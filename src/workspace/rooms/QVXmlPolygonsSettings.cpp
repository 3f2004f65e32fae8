/*
 * Keeps one pair of offsets in memory and moves it to and from a property-list file whose name is
 * derived from the drawing's path. Reading, setting and saving all first compare the open
 * drawing's file name with the one last loaded, and a difference triggers a reload. An offset set
 * but not yet saved is therefore lost once another drawing is open, so callers save right after
 * setting.
 */
#include "workspace/rooms/QVXmlPolygonsSettings.h"

#include <QFileInfo>
#include <QVariantMap>
#include <cmath>

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "platform/Plist.h"

namespace {

QString openDrawing() {
  const QVFolderInfo* f = QVHelper::instance()->currentfolderInfo();
  return f ? f->currentPdfPathFile() : QString();
}

// Tested after the narrowing, so a finite double too large for a float, such as 1e300, also gives
// 0.
float finiteOrZero(double v) {
  const float f = float(v);
  return std::isfinite(f) ? f : 0.0f;
}

}  // namespace

// Nothing is loaded here; the first access does it, as the file name is still empty.
QVXmlPolygonsSettings::QVXmlPolygonsSettings(DrawingPath currentDrawing)
    : currentDrawing_(currentDrawing ? std::move(currentDrawing) : DrawingPath(openDrawing)) {}

QString QVXmlPolygonsSettings::settingsPlistPathFor(const QString& drawingPath) {
  if (drawingPath.isEmpty()) return QString();
  const QFileInfo info(drawingPath);
  QString base = drawingPath;
  // The extra 1 is the dot: "Floor 1.pdf" loses 4 characters and becomes "Floor 1-Settings.plist".
  // Only the last extension goes, so "a.b.pdf" gives "a.b-Settings.plist".
  if (!info.suffix().isEmpty()) base.chop(info.suffix().size() + 1);
  return base + QStringLiteral("-Settings.plist");
}

QString QVXmlPolygonsSettings::getPolygonSettingsPlistPathFile() const {
  return settingsPlistPathFor(currentDrawing_());
}

void QVXmlPolygonsSettings::tieToOpenDrawing() {
  // With no drawing open both names are empty and equal, so values set then stay in memory.
  if (getPolygonSettingsPlistPathFile() != fileName_) initializeSettingsFromPlist();
}

float QVXmlPolygonsSettings::xDistance() {
  tieToOpenDrawing();
  return xDistance_;
}

float QVXmlPolygonsSettings::yDistance() {
  tieToOpenDrawing();
  return yDistance_;
}

void QVXmlPolygonsSettings::setXDistance(float v) {
  tieToOpenDrawing();
  xDistance_ = v;
}

void QVXmlPolygonsSettings::setYDistance(float v) {
  tieToOpenDrawing();
  yDistance_ = v;
}

void QVXmlPolygonsSettings::initializeSettingsFromPlist() {
  // The name is stored and the offsets zeroed before any early return: a drawing without a file is
  // not read again on each access and does not inherit the previous drawing's offsets.
  fileName_ = getPolygonSettingsPlistPathFile();
  xDistance_ = yDistance_ = 0;
  if (fileName_.isEmpty()) return;
  const auto root = plist::readDictFile(fileName_);
  if (!root) return;
  // A value that is not a finite number means no offset.
  xDistance_ = finiteOrZero(plist::real(*root, QStringLiteral("XDistance"), 0.0));
  yDistance_ = finiteOrZero(plist::real(*root, QStringLiteral("YDistance"), 0.0));
}

bool QVXmlPolygonsSettings::saveSettingsToPlist() {
  tieToOpenDrawing();
  if (fileName_.isEmpty()) return false;
  const QVariantMap root{{QStringLiteral("XDistance"), double(xDistance_)},
                         {QStringLiteral("YDistance"), double(yDistance_)}};
  return plist::writeXmlFile(fileName_, root);
}
