#include "platform/Config.h"

#include <QSettings>
#include <QStandardPaths>
#include <QtGlobal>

namespace config {
namespace {

struct Entry {
  const char* key;
  const char* fallback;
};

// The defaults point at the local company server (tools/local-server) on
// its default port, so a fresh checkout runs against it.
constexpr Entry kEntries[] = {
    {"server_url", "http://127.0.0.1:8080/scripts/"},
    {"cad_server_url", "http://127.0.0.1:8080/cad"},
    {"barcode_lookup_url", "http://127.0.0.1:8080"},
    {"symbols_site_url", "http://127.0.0.1:8080"},
    {"dropbox_app_key", "pzlocal00000000"},
    {"dropbox_app_secret", ""},
    // The cloud service's public addresses; scripts/run and the tests point
    // them at tools/local-cloud.
    {"cloud_api_url", "https://api.dropboxapi.com"},
    {"cloud_content_url", "https://content.dropboxapi.com"},
    {"cloud_auth_url", "https://www.dropbox.com"},
    // The diagnostic log and the rooms overlay; a deployment's choice, never
    // the application's.
    {"debug_mode", "0"},
    {"camera_source", ""},
};

QString& overridePath() {
  static QString p;
  return p;
}

}  // namespace

QStringList keys() {
  QStringList out;
  for (const auto& e : kEntries) out << QString::fromLatin1(e.key);
  return out;
}

QString defaultValue(const QString& key) {
  for (const auto& e : kEntries)
    if (key == QLatin1String(e.key)) return QString::fromUtf8(e.fallback);
  return QString();
}

QString filePath() {
  if (!overridePath().isEmpty()) return overridePath();
  return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
         "/pelko-zezare.ini";
}

void setFilePath(const QString& path) { overridePath() = path; }

QString value(const QString& key) {
  const QByteArray env = "PELKO_" + key.toUpper().toLatin1();
  if (qEnvironmentVariableIsSet(env.constData())) return qEnvironmentVariable(env.constData());
  QSettings file(filePath(), QSettings::IniFormat);
  const QVariant v = file.value(key);
  if (v.isValid() && v.canConvert<QString>()) return v.toString();
  return defaultValue(key);
}

bool debugMode() {
  const QString v = value("debug_mode").trimmed().toLower();
  return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes") ||
         v == QLatin1String("on");
}

}  // namespace config
