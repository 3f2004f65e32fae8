/*
 * Loads and stores one user's settings in a property list keyed by user identifier, and derives
 * line widths, text size and drawing scales from the page size. Reading and writing both take the
 * user from QVHelper's credentials, so these must be in place first. A stored member appears in
 * the reset, the read and the write, and the three have to agree. Reading ends in
 * setCurrentLanguage, which also switches the shared localization system.
 */
#include "context/QVSettings.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "context/QVLoginCredentialsInfo.h"
#include "platform/NumberText.h"
#include "platform/Plist.h"

// The language table has to exist before setCurrentLanguage can turn a code into a table name.
QVSettings::QVSettings() { updateAllLanguagesInfo(); }

void QVSettings::updateAllLanguagesInfo() {
  allLanguagesDictionary_ = {{"01001", "en"}, {"01002", "sv"}};
  allLanguageCodesArray_ = {"01001", "01002"};
}

void QVSettings::resetStoredMembersToDefaults() {
  // A fresh object carries the initial values from the class definition, so they are kept in one
  // place. Colours, widths, the current tool and the visibility flags are not stored and keep
  // their values here.
  const QVSettings defaults;
  isShowLockSymbol_ = defaults.isShowLockSymbol_;
  isShowDeleteSymbol_ = defaults.isShowDeleteSymbol_;
  isShowCameraPhoto_ = defaults.isShowCameraPhoto_;
  isDoubleTapZoom_ = defaults.isDoubleTapZoom_;
  isFitDwgWhenZoomedOut_ = defaults.isFitDwgWhenZoomedOut_;
  isMetric_ = defaults.isMetric_;
  loadDataFrom_ = defaults.loadDataFrom_;
  fingerToPointGap_ = defaults.fingerToPointGap_;
  lastOpenedPdfFile_ = defaults.lastOpenedPdfFile_;
  language_ = defaults.language_;
}

void QVSettings::readSettingsPlistInfo() {
  resetStoredMembersToDefaults();
  QVHelper* h = QVHelper::instance();
  const QString userId = h->loginCredentialsInfo() ? h->loginCredentialsInfo()->userId() : QString();
  if (!userId.isEmpty()) {
    if (const auto root = plist::readDictFile(h->pathFileSettingsPlist())) {
      if (const auto entry = plist::dict(*root, userId)) {
        if (const auto s = plist::dict(*entry, "Settings")) {
          // Once a "Settings" dictionary exists, a missing switch reads as false and a missing
          // finger gap as 0; a user without an entry keeps the defaults, true and 30.
          isShowLockSymbol_ = plist::boolean(*s, "IsShowLockSymbol", false);
          isShowDeleteSymbol_ = plist::boolean(*s, "IsShowDeleteSymbol", false);
          isShowCameraPhoto_ = plist::boolean(*s, "IsShowCameraPhoto", false);
          isDoubleTapZoom_ = plist::boolean(*s, "IsDoubleTapZoom", false);
          isFitDwgWhenZoomedOut_ = plist::boolean(*s, "IsFitDwgWhenZoomedOut", false);
          isMetric_ = plist::boolean(*s, "IsMetric", false);
          // The file holds 64-bit integers, so the value is limited before narrowing: 3000000000
          // becomes 2147483647 instead of wrapping. Only the int range is enforced, not the
          // QVLoadDataFrom values.
          loadDataFrom_ = int(std::clamp<qint64>(plist::integer(*s, "LoadDataFrom", 1), INT_MIN, INT_MAX));
          fingerToPointGap_ =
              int(std::clamp<qint64>(plist::integer(*s, "FingerToPointGap", 0), INT_MIN, INT_MAX));
          lastOpenedPdfFile_ = plist::string(*s, "LastOpenedPdfFile", "");
          language_ = plist::string(*s, "Language", "");
          if (language_.isEmpty()) language_ = "01001";
        }
      }
    }
  }
  // Runs even when nothing was read, so the interface returns to the default language rather than
  // staying in the previous user's.
  setCurrentLanguage(language_);
}

bool QVSettings::writePlist() {
  QVHelper* h = QVHelper::instance();
  QVHelper::printString("writePlist 1");
  const QString userId = h->loginCredentialsInfo() ? h->loginCredentialsInfo()->userId() : QString();
  const QString path = h->pathFileSettingsPlist();
  // Without a logged-in user there is no entry to write.
  if (userId.isEmpty() || path.isEmpty()) return false;

  // The name to store comes from the drawing open now, not from lastOpenedPdfFile_, which this
  // method neither reads nor updates.
  QString open = h->currentfolderInfo() ? h->currentfolderInfo()->currentPdfPathFile() : QString();
  if (!open.isEmpty() && open == h->getStartupPdfPathFile()) {
    // The start drawing is stored under a fixed name instead of its path.
    open = "startup.pdf";
  } else if (!h->pathPdfs().isEmpty()) {
    open.replace(h->pathPdfs() + "/", "");
  }

  QVariantMap s;
  s["IsShowLockSymbol"] = isShowLockSymbol_;
  s["IsShowDeleteSymbol"] = isShowDeleteSymbol_;
  s["IsShowCameraPhoto"] = isShowCameraPhoto_;
  s["IsDoubleTapZoom"] = isDoubleTapZoom_;
  s["IsFitDwgWhenZoomedOut"] = isFitDwgWhenZoomedOut_;
  s["IsMetric"] = isMetric_;
  s["LoadDataFrom"] = qint64(loadDataFrom_);
  s["FingerToPointGap"] = qint64(fingerToPointGap_);
  s["LastOpenedPdfFile"] = QVHelper::getStringIfNil(open);
  s["Language"] = QVHelper::getStringIfNil(language_);

  // The whole file is rewritten, so the other users' entries are read back first; with no readable
  // dictionary the root starts empty.
  QVariantMap root = plist::readDictFile(path).value_or(QVariantMap());
  // Replaces this user's entry as a whole, leaving "Settings" as its single key.
  root[userId] = QVariantMap{{"Settings", s}};
  const bool ok = plist::writeXmlFile(path, root);
  QVHelper::printString("writePlist 2");
  return ok;
}

void QVSettings::setCurrentLanguage(const QString& code) {
  language_ = code;
  // "01002" selects "sv"; a code missing from the table passes an empty name on, while language_
  // still keeps the code.
  QVLocalizationSystem::sharedLocalSystem()->setLanguage(allLanguagesDictionary_.value(code));
}

int QVSettings::getCurrentShapeType() const {
  // Shape types are numbered apart from commands: COMMAND_DRAW_AREA is 3 but gives type 5, and
  // COMMAND_DRAW_RULER is 5 but gives type 3. Drawing and editing a ruler or line share a type,
  // and tools without a shape give 0.
  switch (currentCommand_) {
    case COMMAND_DRAW_SHAPE: return 1;
    case COMMAND_MARK_SHAPE: return 2;
    case COMMAND_DRAW_AREA: return 5;
    case COMMAND_DRAW_RULER:
    case COMMAND_EDIT_RULER: return 3;
    case COMMAND_DRAW_LINE:
    case COMMAND_EDIT_LINE: return 4;
    default: return 0;
  }
}

void QVSettings::updateSettingsAccordingToDrawingSize(QSizeF size, QVDrawingScales& scales) {
  const double w = size.width(), h = size.height();
  if (!std::isfinite(w) || !std::isfinite(h)) return;
  const qint64 sum = num::toInteger(h) + num::toInteger(w);
  // A page without extent has no size to scale by: keep the defaults.
  if (sum <= 0) return;
  // The factor shrinks as the page grows. A page of 1190 by 1682 has the sum 2872, so the factor
  // is 0.5, the mark width 5 and the text size 7.5.
  const float raw = 1436.0f / float(sum);
  const double f = num::leadingDouble(num::fixed(raw, 2));

  normalShapeWidthDefault_ = float(f);
  markShapeWidthDefault_ = float(10 * f);
  rulerShapeWidthDefault_ = float(0.5 * f);
  lineShapeWidthDefault_ = float(f);
  areaShapeWidthDefault_ = float(2 * f);
  textFontSize_ = float(15 * f);

  // Widths and text size above follow each page, but a scale already above 1 ends the method here,
  // so a set scale and its export values survive.
  if (scales.userDrawingScale > 1.0) return;
  struct Row {
    double a, b, scale;
    float symbol, text;
  };
  static constexpr Row rows[] = {
      {585, 850, 27.2727, 4, 0.75f},     {830, 1199, 45.8559, 6, 0.5f},
      {1180, 1695, 60.0, 8, 0.375f},     {1670, 2399, 92.0454, 10, 0.3f},
      {2370, 3380, 129.8083, 12, 0.25f},
  };
  // The first matching row wins, so the order matters: 900 by 800 fits the first two rows and
  // takes 27.2727. The 1190 by 1682 page fails both of these on height and takes 60.0 from the
  // third.
  for (const Row& r : rows) {
    if (w > r.a && h < r.b) {
      scales.userDrawingScale = r.scale;
      scales.symbolScaleDownValueWhileExport = r.symbol;
      scales.textScaleDownValueWhileExport = r.text;
      return;
    }
  }
  // Pages that fit no row use the width factor itself as their scale.
  scales.userDrawingScale = f;
  scales.symbolScaleDownValueWhileExport = 12;
  scales.textScaleDownValueWhileExport = 0.25f;
}
