// The composition root's part for the settings screen: made once per run
// with the cloud link and the terms screen's maker, its effects on leaving
// joined to the drawing screen of the moment.
#include "context/QVScreenFactory.h"
#include "document/QVPlistPdfLayers.h"
#include "platform/CloudLink.h"
#include "screens/QVApp.h"
#include "screens/QVAppDelegate.h"
#include "screens/QVSettingsVC.h"
#include "exchange/QVDropboxDataTransfer.h"
#include "workspace/QVPDFScrollView.h"  // QVPdfContainerVC.h holds a QPointer to it
#include "workspace/QVPdfContainerState.h"
#include "workspace/QVPdfContainerVC.h"

namespace {

QVPdfContainerVC* openDrawing() {
  QVPdfContainerVC* vc = QVPdfContainerVC::exists() ? QVPdfContainerVC::instance() : nullptr;
  return vc && !vc->isShutDown() ? vc : nullptr;
}

}  // namespace

void QVApp::installSettingsScreen() {
  QVScreenFactory::registerScreen(QVScreenFactory::SettingsScreen, {[this] { return settingsScreen(false); },
                                                                    [this] { return settingsScreen(true); }});
}

void QVApp::releaseSettingsScreen() {
  if (settings_) QVScreenFactory::retireScreen(settings_);
  settings_ = nullptr;
}

ui::Screen* QVApp::settingsScreen(bool fresh) {
  if (settings_ && !fresh) return settings_;
  releaseSettingsScreen();
  auto makeTerms = []() -> ui::Screen* { return QVApp::newTermsScreen(); };
  auto* vc = new QVSettingsVC(cloudLink_.get(), makeTerms);
  vc->setRetained(true);
  connect(vc, &QVSettingsVC::rulersAndAreasRelabelWanted, this, [] {
    if (QVPdfContainerVC* d = openDrawing()) d->commands().updateAllRulersLengthsAndAreas(true);
  });
  connect(vc, &QVSettingsVC::entitiesShowHideWanted, this, [] {
    if (QVPdfContainerVC* d = openDrawing()) d->commands().updateAllEntitiesShowHide();
  });
  connect(vc, &QVSettingsVC::pageObjectsReloadWanted, this, [] {
    QVPdfContainerVC* d = openDrawing();
    // A download under way loads the page from the copy now chosen when it
    // ends; loading now as well would show every object twice.
    if (!d || !d->canvas() || d->isAwaitingDrawingData()) return;
    // Edits not yet written go into the local copy first; when that fails
    // the page keeps them rather than losing them to the reload.
    if (!d->saveDataIfUpdated()) return;
    d->commands().unHighlightSelectedGeometry();
    QVPlistPdfLayers::removeAllCurrentDrawingObjects(d->state()->objects());
    d->loadPageObjects();
    d->state()->setIsPdfDataUpdated(false);
  });
  connect(vc, &QVSettingsVC::temporaryFilesEmptied, this, [] {
    if (QVPdfContainerVC* d = openDrawing()) d->dropFileBrowserPopover();
  });
  connect(delegate_.get(), &QVAppDelegate::cloudLinked, vc, &QVSettingsVC::updateDropboxLinkStatus);
  connect(cloudLink_.get(), &cloud::Link::linkChanged, vc, &QVSettingsVC::updateDropboxLinkStatus);
  // A link made from the settings is not a sync: nothing is fetched after it.
  connect(vc, &QVSettingsVC::dropboxLinkStarting, this,
          [this] { dropbox_->setIsDownloadAllDropboxFiles(false); });
  settings_ = vc;
  return vc;
}
