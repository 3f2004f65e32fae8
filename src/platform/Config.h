#pragma once
// Deployment settings: addresses of the company server, the CAD server, the
// barcode look-up service and the product web site, the cloud service's
// application key and secret, and the debug switch. Read from "pelko-zezare.ini" in the user's
// configuration folder; each key can be overridden by the environment
// variable PELKO_<KEY> (upper case), which tests and the local server use.

#include <QString>
#include <QStringList>

namespace config {

// The value of a key: environment, then the file, then the built-in default
// (empty for an unknown key).
QString value(const QString& key);
// The built-in default of a key.
QString defaultValue(const QString& key);
// Every key this program reads.
QStringList keys();
// Full path of the settings file.
QString filePath();
// Points the settings file elsewhere (tests); empty restores the default.
void setFilePath(const QString& path);

// Shortcuts for the keys.
inline QString serverUrl() { return value("server_url"); }
inline QString cadServerUrl() { return value("cad_server_url"); }
inline QString barcodeLookupUrl() { return value("barcode_lookup_url"); }
inline QString symbolsSiteUrl() { return value("symbols_site_url"); }
inline QString dropboxAppKey() { return value("dropbox_app_key"); }
inline QString dropboxAppSecret() { return value("dropbox_app_secret"); }
inline QString cloudApiUrl() { return value("cloud_api_url"); }
inline QString cloudContentUrl() { return value("cloud_content_url"); }
inline QString cloudAuthUrl() { return value("cloud_auth_url"); }
// An image file or a folder of images standing in for the camera; empty:
// the machine's own camera, if any.
inline QString cameraSource() { return value("camera_source"); }
// "debug_mode": 1, true, yes or on switch it on; off by default.
bool debugMode();

}  // namespace config
