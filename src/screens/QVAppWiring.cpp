// The composition root: builds the context, the exchange and the screens and
// connects them once. Nothing else fills in a connection between layers.
#include <QCoreApplication>

#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "context/QVNavigator.h"
#include "workspace/QVPdfContainerState.h"
#include "context/QVScreenFactory.h"
#include "document/QVCameraLayer.h"
#include "document/QVPdfDataFile.h"
#include "exchange/QVDataTransfer.h"
#include "exchange/QVDropboxDataTransfer.h"
#include "exchange/QVExportCloud.h"
#include "exchange/QVExportVC.h"
#include "exchange/QVPhotoInfo.h"
#include "exchange/QVPhotoLedger.h"
#include "platform/CloudLink.h"
#include "platform/Config.h"
#include "platform/MailComposer.h"
#include "platform/camera/ImageSource.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "screens/QVApp.h"
#include "screens/QVAppDelegate.h"
#include "screens/QVInitialVC.h"
#include "screens/QVLoginScreens.h"
#include "screens/QVLoginVC.h"
#include "screens/QVPdfSelectionVC.h"
#include "screens/QVSettingsVC.h"
#include "workspace/QVPDFScrollView.h"  // QVPdfContainerVC.h holds a QPointer to it
#include "workspace/QVPdfContainerVC.h"
#include "platform/Wiring.h"
#include "screens/QVTermsAndConditionsVC.h"
#include "screens/QVWebPageVCs.h"
#include "workspace/QVSymbolFormVC.h"
#include "workspace/QVSymbolSelectionVC.h"
// The camera's screens.
#include "screens/QVScanBarcodeVC.h"
#include "workspace/QVCameraVC.h"
#include "workspace/QVPacmanAnimationView.h"

namespace {
QVApp* g_app = nullptr;

QVPdfContainerVC* existingDrawing() { return QVPdfContainerVC::exists() ? QVPdfContainerVC::instance() : nullptr; }

// The camera objects' photos: the photo list and the transfer.
class PhotoExchange final : public QVPhotoExchangePort {
 public:
  explicit PhotoExchange(QVDataTransfer* transfer) : transfer_(transfer) {}
  bool isPhotoDueForDownload(const QString& name) override {
    const auto info = QVHelper::instance()->plistPhotosInfoDictionary().value(name);
    return info && info->checkIsPhotoExistAndDateToDownload();
  }
  void setPhotoFileNameToDownload(const QString& name) override {
    if (transfer_) transfer_->setPhotoFileName(name);
  }
  void downloadPhoto() override {
    if (transfer_) transfer_->downloadPhoto();
  }
  void uploadNonUploadedPhotosInAllPdfs() override { QVPhotoLedger::uploadNonUploadedPhotosInAllPdfs(); }

 private:
  QPointer<QVDataTransfer> transfer_;
};
}  // namespace

// The screens' side of the context's navigation.
class QVApp::Navigator : public QVNavigator {
 public:
  explicit Navigator(cloud::Link& link) : link_(link) {}
  void navigateToInitialView() override { QVScreenFactory::navigateToRoot(QVScreenFactory::InitialScreen); }
  void navigateToLoginView() override { QVScreenFactory::navigateToRoot(QVScreenFactory::LoginScreen); }
  void navigateToPdfContainerVC(bool isNewInstance) override {
    QVScreenFactory::navigateToPdfContainerVC(isNewInstance);
  }
  void navigateToSettingsView() override { QVScreenFactory::navigateToSettingsView(); }
  void navigateToView(QWidget* view, QWidget* fromView) override { QVScreenFactory::navigateToView(view, fromView); }
  void navigateToPreviousView(QWidget* navigationStack) override {
    QVScreenFactory::navigateToPreviousView(navigationStack);
  }
  void downloadLoginInfo() override {
    QVDataTransfer* transfer = QVDataTransfer::instance();
    transfer->setIsRequestFromLoginView(false);
    transfer->downloadLoginInfo();
  }
  bool isLinkedToDropbox() override { return link_.isLinked(); }

 private:
  cloud::Link& link_;
};

QVApp* QVApp::current() { return g_app; }

// The export's way to the cloud: this run's account link and cloud transfer.
class QVApp::LinkedCloud : public QVExportCloud {
 public:
  explicit LinkedCloud(QVApp& app) : app_(app) {}
  bool isLinked() const override { return app_.cloudLink_->isLinked(); }
  void uploadAttachments(const std::vector<QVMailAttachmentInfo>& attachments) override {
    app_.dropbox_->uploadAttachments(attachments);
  }
  void uploadCurrentDrawingPlist() override { app_.dropbox_->uploadCurrentDrawingPlist(); }

 private:
  QVApp& app_;
};

QVApp::QVApp()
    : cloudLink_(std::make_unique<cloud::OAuthLink>(config::dropboxAppKey())),
      navigator_(std::make_unique<Navigator>(*cloudLink_)),
      imageSource_(std::make_unique<camera::ImageSource>()),
      linkedCloud_(std::make_unique<LinkedCloud>(*this)),
      mailComposer_(std::make_unique<mail::Composer>()) {
  if (g_app) qFatal("one application object at a time");
  g_app = this;
  // Whatever an earlier application of this process left is gone.
  pdfdata::forgetCachedFiles();
  QVHelper::releaseInstance();
  QVPdfContainerState::setInstance(nullptr);
  QVDataTransfer::releaseInstance();
  QVScreenFactory::reset();
  QVHelper::setNavigator(navigator_.get());
  // The start/stop page's links, known to the web engine before any page.
  QVStartStopVC::registerLinkSchemes();

  // Root screens: splash and login, then a new drawing screen at each login.
  QVInitialVC::newInstance();
  QVLoginVC::newInstance();
  loginscreens::install();
  QVScreenFactory::registerScreen(QVScreenFactory::PdfContainerScreen,
                                  {[this]() -> ui::Screen* {
                                     QVPdfContainerVC* vc = QVPdfContainerVC::instance();
                                     connectDrawingScreen(vc);
                                     return vc;
                                   },
                                   [this]() -> ui::Screen* {
                                     QVPdfContainerVC* vc = QVPdfContainerVC::newInstance();
                                     connectDrawingScreen(vc);
                                     return vc;
                                   }});
  // The file browser and the drawing screen's secondary screens.
  installSettingsScreen();
  connectTransfer(QVDataTransfer::instance());
  delegate_ = std::make_unique<QVAppDelegate>();
  connectCloud();
}

QVApp::~QVApp() {
  // Its popovers (web pages among them) go with the drawing screen: no page
  // may outlive the web engine's profile.
  if (QVPdfContainerVC* vc = existingDrawing()) vc->releasePopoverControllers();
  // The open drawing is written and on disk before anything goes.
  QVPdfContainerVC::releaseInstance();
  pdfdata::flush();
  for (ui::Alert* a : ui::Alert::openAlerts()) a->dismiss();
  // The export screen holds this application's cloud and mail composer.
  QVExportVC::releaseInstance();
  if (ui::Window::exists()) ui::Window::instance()->setRootScreen(nullptr);
  releaseSettingsScreen();
  QVScreenFactory::reset();
  delegate_.reset();
  dropbox_.reset();
  QVScanBarcodeVC::releaseInstance();
  QVDataTransfer::releaseInstance();
  QVHelper::setNavigator(nullptr);
  QVHelper::releaseInstance();
  QVPdfContainerState::setInstance(nullptr);
  pdfdata::forgetCachedFiles();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  g_app = nullptr;
}

bool QVApp::launch(const QString& launchUrl) {
  QVariantMap options;
  if (!launchUrl.isEmpty()) options.insert(QVAppDelegate::kLaunchOptionsUrlKey, launchUrl);
  const bool ok = delegate_->applicationDidFinishLaunchingWithOptions(options);
  if (!launchUrl.isEmpty()) delegate_->applicationOpenURL(launchUrl, QVAppDelegate::inferSourceApplication(launchUrl));
  return ok;
}

ui::Screen* QVApp::newTermsScreen() { return QVTermsAndConditionsVC::newInstance(); }

QVDataTransfer* QVApp::transfer() const { return QVDataTransfer::instance(); }

QVPdfContainerVC* QVApp::drawingScreen() const { return existingDrawing(); }

void QVApp::connectTransfer(QVDataTransfer* t) {
  // Uploads and the photo ledger work on the drawing screen's open page.
  t->setOpenObjects([] { return &QVPdfContainerState::instance()->objects(); });
  // A refusal goes into the login screen's error line.
  connect(t, &QVDataTransfer::showLoginErrorMessage, this, [](const QString& message) {
    QVLoginVC* login = QVLoginVC::instance();
    login->loadViewIfNeeded();
    if (login->lblErrorMessage()) login->lblErrorMessage()->setText(message);
  });
  connect(t, &QVDataTransfer::pdfsReloadWanted, this, [] {
    if (auto* vc = QVPdfSelectionVC::existingInstance()) vc->loadFolderInfo(QVHelper::instance()->pathPdfs());
  });
  connect(t, &QVDataTransfer::openSelectedPdfWanted, this, [] {
    // The browser that asked for the upload, even when it is closed by now.
    QVPdfSelectionVC* vc = QVPdfSelectionVC::awaitingUpload();
    if (!vc) vc = QVPdfSelectionVC::existingInstance();
    if (vc) vc->openSelectedPdf();
  });
  // However the drawing-data download ends, the open page loads its objects.
  auto loaded = [] {
    if (QVPdfContainerVC* vc = existingDrawing()) vc->drawingDataDownloadEnded();
  };
  connect(t, &QVDataTransfer::currentDrawingPlistDownloaded, this, loaded);
  connect(t, &QVDataTransfer::currentDrawingPlistDownloadFailed, this, loaded);
  connect(t, &QVDataTransfer::photoDownloaded, this, [](const QString&) {
    // The selected camera shows its new photo.
    auto* state = QVPdfContainerState::instance();
    auto* cam = state ? dynamic_cast<QVCameraLayer*>(state->selectedObject().get()) : nullptr;
    if (!cam) return;
    cam->isPhotoUpdated = false;
    cam->highlight();
  });
  connect(t, &QVDataTransfer::showTarnoProjectUrlOnWebViewWanted, this, [] {
    if (QVPdfContainerVC* vc = existingDrawing()) vc->showTarnoProjectUrlOnWebView();
  });
  connect(t, &QVDataTransfer::showPhotosDoesNotExistMessageWanted, this, [](bool isNewPhotos) {
    if (QVExportVC* e = QVExportVC::instance())
      e->showPhotosDoesNotExistMessageIsNewPhotos(isNewPhotos);
    else
      QVHelper::instance()->showInformationMessage(tr5(isNewPhotos ? "00619" : "00618"));
  });
  connect(t, &QVDataTransfer::barcodePdfDownloaded, this, [](const QString& path) {
    auto* vc = qobject_cast<QVPdfContainerVC*>(QVScreenFactory::instance(QVScreenFactory::PdfContainerScreen));
    if (!vc) return;
    vc->dropFileBrowserPopover();
    vc->openFile(path, 1, false, false);
  });
}

void QVApp::connectCloud() {
  dropbox_ = std::make_unique<QVDropboxDataTransfer>(*cloudLink_);
  QVDropboxDataTransfer* d = dropbox_.get();
  cloud::OAuthLink* link = cloudLink_.get();
  delegate_->setCloudLink(link);
  // A link made from the file browser goes on to the download of all files.
  connect(delegate_.get(), &QVAppDelegate::cloudLinked, d, [d] {
    if (d->isDownloadAllDropboxFiles()) d->downloadAllFiles();
  });
  connect(d, &QVDropboxDataTransfer::drawingPopoversCloseWanted, this, [] {
    if (QVPdfContainerVC* vc = existingDrawing()) {
      vc->closeAllPopoverControllers();
      vc->dropFileBrowserPopover();
    }
  });
}

QVPdfSelectionVC* QVApp::makeFileBrowser(QVPdfContainerVC* vc) {
  QVPdfSelectionVC* browser = QVPdfSelectionVC::newInstance();
  QVPdfSelectionVC::Links l = QVPdfSelectionVC::linksTo(vc);
  // The scan button: a new scan screen over the drawing screen.
  camera::ImageSource* source = imageSource_.get();
  QPointer<QVPdfContainerVC> drawing(vc);
  l.showScanBarcode = [source, drawing] {
    if (!drawing) return;
    QVHelper::navigateToView(QVScanBarcodeVC::newInstance(*source, QVDataTransfer::instance(), drawing),
                             drawing);
  };
  // The cloud sync and its link question.
  cloud::OAuthLink* link = cloudLink_.get();
  QVDropboxDataTransfer* d = dropbox_.get();
  QPointer<QVPdfSelectionVC> self(browser);
  l.linkDropbox = [link, self] { link->link(self); };
  l.setIsDownloadAllDropboxFiles = [d](bool v) { d->setIsDownloadAllDropboxFiles(v); };
  l.downloadAllDropboxFiles = [d] { d->downloadAllFiles(); };
  browser->links() = std::move(l);
  return browser;
}

void QVApp::offerPendingPhotos() { QVPhotoLedger::uploadedNonUploadedPhotos(false); }

void QVApp::connectDrawingScreen(QVPdfContainerVC* vc) {
  if (!vc || vc->property("pz.joined").toBool()) return;
  vc->setProperty("pz.joined", true);
  QVDataTransfer* t = QVDataTransfer::instance();
  connect(vc, &QVPdfContainerVC::drawingDataWanted, t, &QVDataTransfer::downloadCurrentDrawingPlist,
          Qt::UniqueConnection);
  connect(vc, &QVPdfContainerVC::uploadCurrentDrawingPlistWanted, t, &QVDataTransfer::uploadCurrentDrawingPlist,
          Qt::UniqueConnection);
  connect(vc, &QVPdfContainerVC::pendingPhotosOfferWanted, this, &QVApp::offerPendingPhotos, Qt::UniqueConnection);
  // Its secondary screens built so far, and the photo exchange of its
  // camera objects.
  vc->setSecondaryScreenMaker(QVPdfContainerVC::SCREEN_FILE_BROWSER,
                              [this, vc]() -> ui::Screen* { return makeFileBrowser(vc); });
  // The photo screen, for the selected camera position or a photo drawing.
  camera::ImageSource* source = imageSource_.get();
  vc->setSecondaryScreenMaker(QVPdfContainerVC::SCREEN_CAMERA, [vc, source]() -> ui::Screen* {
    auto cam = std::dynamic_pointer_cast<QVCameraLayer>(vc->state()->selectedObject());
    return cam ? QVCameraVC::newInstance(*source, vc, std::move(cam), false) : nullptr;
  });
  vc->setSecondaryScreenMaker(QVPdfContainerVC::SCREEN_PHOTO_TO_PDF, [vc, source]() -> ui::Screen* {
    return QVCameraVC::newInstance(*source, vc, nullptr, true);
  });
  connect(vc, &QVPdfContainerVC::pacmanWanted, vc, [vc] { QVPacmanAnimationView::startOver(vc); });
  vc->setPhotoExchange(std::make_unique<PhotoExchange>(t));
  const QPointer<QVPdfContainerVC> drawing(vc);
  vc->setSecondaryScreenMaker(QVPdfContainerVC::SCREEN_EXPORT, [this, drawing, t]() -> ui::Screen* {
    // Mail folders an earlier run left behind go first.
    mail::Composer::removeLeftovers(QVHelper::instance()->pathTemp(), 60 * 60 * 1000);
    return QVExportVC::newInstance({drawing, t, linkedCloud_.get(), mailComposer_.get()});
  });
  // The web pages, the symbol picker and the symbol form.
  vc->setSecondaryScreenMaker(QVPdfContainerVC::SCREEN_HELP, [drawing] {
    QVHelpVC* s = QVHelpVC::newInstance();
    s->setParentControllerView(drawing);
    s->setCloseAction([drawing] {
      if (drawing) drawing->btnHelpClose_click();
    });
    return static_cast<ui::Screen*>(s);
  });
  vc->setSecondaryScreenMaker(QVPdfContainerVC::SCREEN_TARNO_PROJECT_WEB, [drawing] {
    QVTarnoProjectWebVC* s = QVTarnoProjectWebVC::newInstance();
    s->setParentControllerView(drawing);
    s->setCloseAction([drawing] {
      if (drawing) drawing->TarnoProjectWebViewClose_click();
    });
    return static_cast<ui::Screen*>(s);
  });
  vc->setSecondaryScreenMaker(QVPdfContainerVC::SCREEN_START_STOP, [this, drawing, t] {
    QVStartStopVC* s = QVStartStopVC::newInstance();
    s->setCloseAction([drawing] {
      if (drawing) drawing->btnStartStopClose_click();
    });
    s->setSaveAction([drawing] {
      if (drawing) drawing->btnSave_click();
    });
    // The export to the company server, on the shared export screen.
    s->setExportAction([this, drawing, t](int row, bool isFromExportVC) {
      QVExportVC* e = QVExportVC::instance();
      if (!e) e = QVExportVC::newInstance({drawing, t, linkedCloud_.get(), mailComposer_.get()});
      e->startExport(row, isFromExportVC);
    });
    return static_cast<ui::Screen*>(s);
  });
  vc->setSecondaryScreenMaker(QVPdfContainerVC::SCREEN_SYMBOLS, [drawing] {
    return static_cast<ui::Screen*>(QVSymbolSelectionVC::newInstance(drawing));
  });
  // The selected symbol's form, pushed on the phone and the tablet alike.
  connect(vc, &QVPdfContainerVC::symbolFormWanted, vc, [drawing] {
    if (!drawing) return;
    drawing->closeAllPopoverControllers();
    QVHelper::navigateToView(QVSymbolFormVC::newInstance(drawing), drawing);
  });
  emit drawingScreenMade(vc);
}
