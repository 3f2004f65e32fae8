/*
 * Starts the application in its window and carries out the URLs it is given. applicationOpenURL
 * splits them by source: a mailed file, a path in the user's Pdfs folder, a sibling's hand-over
 * folder or a cloud callback. Own-scheme paths are decoded strictly and checked before they change
 * any state. A drawing opens at once when canOpenNow agrees, after the current one is saved;
 * otherwise its path is left in QVHelper for later. Cloud linking may finish after its callback,
 * and awaitingCloudLink_ bridges that gap.
 */
#include "screens/QVAppDelegate.h"

#include "workspace/QVPDFScrollView.h"
#include "workspace/QVPdfContainerVC.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>
#include <unistd.h>

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "context/QVLoginCredentialsInfo.h"
#include "context/QVScreenFactory.h"
#include "document/QVPdfDataFile.h"
#include "platform/CloudLink.h"
#include "platform/Config.h"
#include "platform/Files.h"
#include "platform/NumberText.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Window.h"

namespace {
QVAppDelegate* g_current = nullptr;
}

QVAppDelegate::QVAppDelegate() { g_current = this; }

QVAppDelegate::~QVAppDelegate() {
  // A newer delegate may already have taken the place, and it must stay current when an older one
  // is destroyed.
  if (g_current == this) g_current = nullptr;
}

QVAppDelegate* QVAppDelegate::current() { return g_current; }

ui::Window* QVAppDelegate::getWindow() { return ui::Window::instance(); }

void QVAppDelegate::setWindow(ui::Window* window) { window_ = window; }

bool QVAppDelegate::applicationDidFinishLaunchingWithOptions(const QVariantMap& launchOptions) {
  setWindow(ui::Window::instance());
  window_->setWindowTitle(QVHelper::instance()->applicationTitleFull());
  window_->applyDeviceProfile();
  // The open drawing is saved when the window closes or the application ends.
  connect(window_, &ui::Window::closing, this, &QVAppDelegate::saveOpenDrawing, Qt::UniqueConnection);
  if (QCoreApplication::instance())
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &QVAppDelegate::saveOpenDrawing,
            Qt::UniqueConnection);

  QVHelper::instance()->setDeviceTypeAndIsValid();
  const QString url = launchOptions.value(kLaunchOptionsUrlKey).toString();
  // A hand-over has to be recorded before launchApplicationFully, so the launch starts with the
  // sibling's credentials and flow.
  if (!url.isEmpty()) updateOtherAppsLaunchingDetails(url);
  launchApplicationFully(url);
  window_->show();
  window_->raise();
  window_->activateWindow();
  return true;
}

// Drops the connections to the former link first, so its late changes cannot be taken for the new
// link's, and forgets a callback still waiting. Null simply detaches.
void QVAppDelegate::setCloudLink(cloud::Link* link) {
  if (cloudLink_) cloudLink_->disconnect(this);
  cloudLink_ = link;
  awaitingCloudLink_ = false;
  if (!link) return;
  // Linking ends after the callback, once the code has been exchanged.
  connect(link, &cloud::Link::linkChanged, this, [this] {
    // linkChanged also fires for changes no callback began; only a callback accepted earlier, with
    // the link now complete, is announced, and just once.
    if (!awaitingCloudLink_ || !cloudLink_ || !cloudLink_->isLinked()) return;
    awaitingCloudLink_ = false;
    emit cloudLinked();
  });
}

void QVAppDelegate::AddDropboxDetails() {
  // The key is the deployment's setting; no secret is needed (PKCE).
  if (cloudLink_) cloudLink_->setAppKey(config::dropboxAppKey());
}

void QVAppDelegate::launchApplicationFully(const QString&) {
  AddDropboxDetails();
  QVHelper::instance()->initWithOtherInfo();
  QVHelper::instance()->launchApplication();
}

// Undoes percent escapes and accepts only valid UTF-8 without a zero character: "a%20b" gives "a
// b", while "%FF" and "%00" give nothing. A zero is refused because system calls would end the
// path there.
std::optional<QString> QVAppDelegate::decodeStrict(const QString& text) {
  const QByteArray bytes = QByteArray::fromPercentEncoding(text.toUtf8());
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString out = decoder.decode(bytes);
  if (decoder.hasError() || out.contains(QChar(0))) return std::nullopt;
  return out;
}

// The prefix is matched without regard to case. A URL that is nothing but the prefix gives an
// empty string, not nullopt, so callers must check for emptiness themselves.
std::optional<QString> QVAppDelegate::pathFromOwnUrl(const QString& url) {
  const QString prefix = QVHelper::instance()->urlSchemePelko() + "://";
  if (!url.startsWith(prefix, Qt::CaseInsensitive)) return std::nullopt;
  std::optional<QString> decoded = decodeStrict(url);
  if (!decoded) return std::nullopt;
  QString path = *decoded;
  path.remove(prefix, Qt::CaseInsensitive);
  return path;
}

// Requires an absolute path to an existing folder that belongs to the user running the process and
// that neither group nor others may write: mode 0755 passes, 0775 does not. An empty path is
// refused first.
bool QVAppDelegate::isTrustedHandOverFolder(const QString& path) {
  const QFileInfo info(path);
  if (path.isEmpty() || !info.isAbsolute() || !info.isDir()) return false;
  if (info.ownerId() != ::getuid()) return false;
  return !(info.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

void QVAppDelegate::updateOtherAppsLaunchingDetails(const QString& url) {
  const std::optional<QString> path = pathFromOwnUrl(url);
  // Only a folder this user alone can write is taken as a sibling's
  // hand-over; anything else changes nothing.
  if (!path || !isTrustedHandOverFolder(*path)) return;
  QVHelper* h = QVHelper::instance();
  h->setSourceApplicationProjectFilesPath(*path);
  auto credentials = QVLoginCredentialsInfo::getSourceApplicationLoginCredentials();
  h->setLoginCredentialsInfo(credentials);
  // Without credentials the flow falls back to 0; otherwise it is the number at the start of the
  // application ID.
  h->setAppFlowFrom(credentials ? int(num::leadingInteger(credentials->applicationID())) : 0);
}

bool QVAppDelegate::canOpenNow() const {
  // A drawing opens at once only while one is shown to a logged-in user;
  // otherwise it is remembered for the drawing screen's first open.
  QVHelper* h = QVHelper::instance();
  return h->isApplicationLaunched() && h->loginCredentialsInfo() && h->loginCredentialsInfo()->isLoggedIn();
}

// Can run twice on the way out, at the window's closing and again at aboutToQuit. The flush
// happens even when no drawing screen exists, so data already handed over for writing is not left
// behind.
void QVAppDelegate::saveOpenDrawing() {
  if (QVHelper::instance()->isApplicationLaunched() && QVPdfContainerVC::exists())
    QVPdfContainerVC::instance()->saveDataIfUpdated();
  pdfdata::flush();
}

void QVAppDelegate::openDrawing(const QString& path) {
  auto* drawing = qobject_cast<QVPdfContainerVC*>(QVScreenFactory::instance(QVScreenFactory::PdfContainerScreen));
  if (!drawing) return;
  drawing->dropFileBrowserPopover();
  drawing->openFile(path, 1, true, true);
}

bool QVAppDelegate::openMailFile(const QString& url) {
  const QUrl parsed(url);
  if (!parsed.isValid() || !parsed.isLocalFile()) return false;
  // Takes the path still escaped, so decodeStrict sees the original bytes and can refuse malformed
  // ones before QUrl has turned them into text.
  const std::optional<QString> path = decodeStrict(parsed.path(QUrl::FullyEncoded));
  if (!path) return false;
  const QString name = QVHelper::replaceSpecialCharacters(QFileInfo(*path).fileName());
  // Checked after the special characters are replaced, since this cleaned name is the one used in
  // the temporary folder.
  if (!files::isSafeName(name)) return false;
  QVHelper* h = QVHelper::instance();
  h->setAppFlowFrom(APP_FLOW_FROM_MAIL);
  if (canOpenNow() && !h->pathTemporaryFiles().isEmpty()) {
    saveOpenDrawing();
    const QString folder = h->pathTemporaryFiles();
    h->createPathIfNotExist(folder);
    // A file of that name stays; other bytes (a re-sent revision) go
    // beside it under a free name, the same bytes open the file there.
    QString target = files::copyBeside(*path, folder, name);
    if (target.isEmpty()) target = files::joinInside(folder, name);  // reported as missing when opened
    h->setDrawingPathFileToOpen(target);
    if (QVFolderInfo* f = h->currentfolderInfo()) {
      f->setPath(folder);
      f->setSelectedPdfOnList(QFileInfo(target).completeBaseName());
    }
    openDrawing(target);
  } else {
    // Nothing is copied yet: the original path is remembered, so the file must still be there when
    // the drawing screen first opens it.
    h->setDrawingPathFileToOpen(*path);
  }
  return true;
}

void QVAppDelegate::openArchivePath(const QString& url) {
  const std::optional<QString> raw = pathFromOwnUrl(url);
  if (!raw) return;
  // The path must stay below the user's Pdfs folder once cleaned.
  const QString probeRoot = QStringLiteral("/pdfs");
  const QString cleaned = QDir::cleanPath(probeRoot + "/" + *raw);
  if (raw->isEmpty() || raw->startsWith('/') || !files::isInside(probeRoot, cleaned) || cleaned == probeRoot)
    return;
  const QString rel = cleaned.mid(probeRoot.size() + 1);
  QVHelper* h = QVHelper::instance();
  h->setAppFlowFrom(APP_FLOW_FROM_BRUNVIK);
  if (QVPdfContainerVC::exists()) QVPdfContainerVC::instance()->updateOpenFileButtonInfo();
  if (canOpenNow() && !h->pathPdfs().isEmpty()) {
    saveOpenDrawing();
    // Joined again against the real folder; an empty result means it was refused, and nothing is
    // opened.
    const QString target = files::joinInside(h->pathPdfs(), rel);
    if (target.isEmpty()) return;
    h->setDrawingPathFileToOpen(target);
    if (QVFolderInfo* f = h->currentfolderInfo()) {
      f->setPath(QFileInfo(target).path());
      f->setSelectedPdfOnList(QFileInfo(target).completeBaseName());
    }
    openDrawing(target);
  } else {
    // Stays relative, unlike the mail case, because the user's Pdfs folder may not be known at
    // this point.
    h->setDrawingPathFileToOpen(rel);
  }
}

// The source decides the route, and the URL must also have the form that route expects. A mail
// source without a local file, or an archive or hand-over source without the own scheme, falls
// through to the final true with nothing done.
bool QVAppDelegate::applicationOpenURL(const QString& url, const QString& sourceApplication, const QVariant&) {
  QVHelper* h = QVHelper::instance();
  const QString ownPrefix = h->urlSchemePelko() + "://";
  const bool own = url.startsWith(ownPrefix, Qt::CaseInsensitive);
  if (sourceApplication == kSourceMail && !url.isEmpty() && QUrl(url).isLocalFile()) {
    openMailFile(url);
    return true;
  }
  if (sourceApplication == kSourceArchive && own) {
    openArchivePath(url);
    return false;
  }
  if (sourceApplication == kSourceHandOver && own) {
    const std::optional<QString> path = pathFromOwnUrl(url);
    // updateOtherAppsLaunchingDetails makes the same check but reports nothing back. Testing here
    // as well keeps a refused folder from closing alerts and relaunching the application.
    if (!path || !isTrustedHandOverFolder(*path)) return true;
    updateOtherAppsLaunchingDetails(url);
    // Before the first launch it is enough to record the details; a running application must save
    // its drawing and launch again to take them up.
    if (h->isApplicationLaunched()) {
      saveOpenDrawing();
      // The relaunch covers the drawing screen: what it showed above itself
      // goes, or a tap there would still act on the hidden screen.
      for (ui::Alert* alert : ui::Alert::openAlerts()) alert->dismiss();
      if (window_)
        for (ui::Popover* popover : window_->findChildren<ui::Popover*>()) popover->dismiss(false);
      h->setDeviceTypeAndIsValid();
      launchApplicationFully(url);
    }
    return true;
  }
  if (sourceApplication == kSourceCloud) {
    cloud::Link* link = cloudLink_;
    // A URL the link does not accept ends here with false. An accepted one is announced now if
    // linking is already complete; otherwise the handler made in setCloudLink announces it when
    // the link changes.
    if (!link || !link->handleOpenURL(url)) return false;
    // The settings screen and the cloud transfer follow the link.
    if (link->isLinked())
      emit cloudLinked();
    else
      awaitingCloudLink_ = true;
    return true;
  }
  return true;
}

// Guesses the source from the form of the URL. After the own prefix, "a/b.pdf" is an archive path,
// "/home/u/x" a hand-over and "x?code=1" a cloud callback. The query test comes first, so a
// leading slash with a "?" still counts as cloud; an unknown scheme gives an empty source.
QString QVAppDelegate::inferSourceApplication(const QString& url) {
  if (QUrl(url).isLocalFile()) return kSourceMail;
  const QString prefix = QVHelper::instance()->urlSchemePelko() + "://";
  if (!url.startsWith(prefix, Qt::CaseInsensitive)) return QString();
  const QString rest = url.mid(prefix.size());
  if (rest.contains('?') || rest.contains('#')) return kSourceCloud;
  return rest.startsWith('/') ? kSourceHandOver : kSourceArchive;
}

QString QVAppDelegate::urlFromArgument(const QString& argument) {
  if (argument.isEmpty()) return QString();
  if (argument.contains("://") || argument.startsWith("file:", Qt::CaseInsensitive)) return argument;
  return QUrl::fromLocalFile(QFileInfo(argument).absoluteFilePath()).toString(QUrl::FullyEncoded);
}
