/*
 * Turns the server's login reply into a QVLoginInfo and, on the way, replaces the symbol catalogue
 * that the application context shares. Each field is read with a default of false or an empty
 * string, so an incomplete reply grants nothing. The user identifier is checked after the fields
 * are read and can overrule the reply's own login flag.
 */
#include "context/QVLoginInfo.h"

#include "context/QVHelper.h"
#include "context/QVSymbolAllGroups.h"
#include "platform/Files.h"
#include "platform/Plist.h"

std::shared_ptr<QVLoginInfo> QVLoginInfo::initWithDictionary(const QVariantMap& reply) {
  auto info = std::make_shared<QVLoginInfo>();
  // A reply without "LoginInfo" goes on with an empty dictionary, so the reads below yield their
  // defaults and no separate error path is needed.
  const QVariantMap d = plist::dict(reply, "LoginInfo").value_or(QVariantMap());
  info->isLoggedIn_ = plist::boolean(d, "LoggedIn", false);
  info->applicationName_ = plist::string(d, "Application", "");
  info->userId_ = plist::string(d, "UserID", "");
  info->companyId_ = plist::string(d, "CompanyID", "");
  info->startStopTitle_ = plist::string(d, "StartStopTitle", "");
  info->startStopURL_ = plist::string(d, "StartStopURL", "");
  info->helpFileURL_ = plist::string(d, "HelpFileURL", "");
  info->isShowRemoveAll_ = plist::boolean(d, "ShowRemoveAll", false);
  // Keys must match the reply letter for letter, odd spellings included: a key that is not found
  // gives the default without any error.
  info->isShowExportMenu_ = plist::boolean(d, "ShowExportMeny", false);
  info->isShowSaveButton_ = plist::boolean(d, "ShowSaveButton", false);
  info->isShowStartStop_ = plist::boolean(d, "ShowStartStop", false);
  info->splashScreenURL_ = plist::string(d, "SplashScreen", "");
  info->isReloadSplashScreen_ = plist::boolean(d, "ReloadSplashScreen", false);
  info->isOnlyExportToTarno_ = plist::boolean(d, "OnlyExportToTarno", false);

  // The command rights lie one level deeper, inside "LoginInfo". Without this dictionary all seven
  // are false.
  const QVariantMap c = plist::dict(d, "AvailibleCommands").value_or(QVariantMap());
  info->isCommandDrawShapeAllowed_ = plist::boolean(c, "IsCommandDrawShapeAllowed", false);
  info->isCommandMarkShapeAllowed_ = plist::boolean(c, "IsCommandMarkShapeAllowed", false);
  info->isCommandDrawAreaAllowed_ = plist::boolean(c, "IsCommandDrawAreaAllowed", false);
  info->isCommandDrawTextAllowed_ = plist::boolean(c, "IsCommandDrawTextAllowed", false);
  info->isCommandDrawRulerAllowed_ = plist::boolean(c, "IsCommandDrawRulerAllowed", false);
  info->isCommandCameraPlacementAllowed_ = plist::boolean(c, "IsCommandCameraPlacementAllowed", false);
  info->isCommandDrawLineAllowed_ = plist::boolean(c, "IsCommandDrawLineAllowed", false);

  // The user identifier names the user's folder: it must be one safe name.
  if (!files::isSafeName(info->userId_)) info->isLoggedIn_ = false;

  // There is no early return above, so this runs for a refused login too. A missing "PelkoSymbols"
  // is passed on as an empty optional, not as an empty dictionary.
  QVHelper::instance()->setSymbolAllGroups(
      QVSymbolAllGroups::initWithDictionary(plist::dict(d, "PelkoSymbols")));
  return info;
}
