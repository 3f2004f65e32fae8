// The composition root: builds the context, the exchange and the screens and
// connects them once. Nothing else fills in a connection between layers.
#include <QCoreApplication>

#include "context/QVHelper.h"
#include "context/QVNavigator.h"
#include "workspace/QVPdfContainerState.h"
#include "context/QVScreenFactory.h"
#include "document/QVCameraLayer.h"
#include "document/QVPdfDataFile.h"
#include "exchange/QVDataTransfer.h"
#include "exchange/QVPhotoInfo.h"
#include "exchange/QVPhotoLedger.h"
#include "platform/CloudLink.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "screens/QVApp.h"
#include "screens/QVAppDelegate.h"
#include "screens/QVInitialVC.h"
#include "screens/QVLoginScreens.h"
#include "screens/QVLoginVC.h"
#include "screens/QVPdfSelectionVC.h"
#include "workspace/QVPDFScrollView.h"  // QVPdfContainerVC.h holds a QPointer to it
#include "workspace/QVPdfContainerVC.h"
#include "platform/Wiring.h"
#include "screens/QVTermsAndConditionsVC.h"
#include "screens/QVWebPageVCs.h"
#include "workspace/QVSymbolFormVC.h"
#include "workspace/QVSymbolSelectionVC.h"

namespace {
QVApp* g_app = nullptr;

QVPdfContainerVC* existingDrawing() { return QVPdfContainerVC::exists() ? QVPdfContainerVC::instance() : nullptr; }
}  // namespace

// The screens' side of the context's navigation.
class QVApp::Navigator : public QVNavigator {
 public:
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
  bool isLinkedToDropbox() override {
    cloud::Link* link = cloud::sharedLink();
    return link && link->isLinked();
  }
};

QVApp* QVApp::current() { return g_app; }

QVApp::QVApp() : navigator_(std::make_unique<Navigator>()) {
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
  QVPdfSelectionVC::install();
  connectTransfer(QVDataTransfer::instance());
  delegate_ = std::make_unique<QVAppDelegate>();
}

QVApp::~QVApp() {
  // Its popovers (web pages among them) go with the drawing screen: no page
  // may outlive the web engine's profile.
  if (QVPdfContainerVC* vc = existingDrawing()) vc->releasePopoverControllers();
  // The open drawing is written and on disk before anything goes.
  QVPdfContainerVC::releaseInstance();
  pdfdata::flush();
  for (ui::Alert* a : ui::Alert::openAlerts()) a->dismiss();
  if (ui::Window::exists()) ui::Window::instance()->setRootScreen(nullptr);
  QVScreenFactory::reset();
  delegate_.reset();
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
  connect(t, &QVDataTransfer::barcodePdfDownloaded, this, [](const QString& path) {
    auto* vc = qobject_cast<QVPdfContainerVC*>(QVScreenFactory::instance(QVScreenFactory::PdfContainerScreen));
    if (!vc) return;
    vc->dropFileBrowserPopover();
    vc->openFile(path, 1, false, false);
  });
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
                              [] { return static_cast<ui::Screen*>(QVPdfSelectionVC::newInstance()); });
  // The web pages, the symbol picker and the symbol form.
  QPointer<QVPdfContainerVC> drawing = vc;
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
  vc->setSecondaryScreenMaker(QVPdfContainerVC::SCREEN_START_STOP, [this, drawing] {
    QVStartStopVC* s = QVStartStopVC::newInstance();
    s->setCloseAction([drawing] {
      if (drawing) drawing->btnStartStopClose_click();
    });
    s->setSaveAction([drawing] {
      if (drawing) drawing->btnSave_click();
    });
    s->setExportAction([this](int row, bool isFromExportVC) {
      if (startExport_)
        startExport_(row, isFromExportVC);
      else
        wiring::missing("start/stop page export");
    });
    return static_cast<ui::Screen*>(s);
  });
  vc->setSecondaryScreenMaker(QVPdfContainerVC::SCREEN_SYMBOLS, [drawing] {
    return static_cast<ui::Screen*>(QVSymbolSelectionVC::newInstance(drawing));
  });
  QVPdfContainerVCCommands::Hooks& c = vc->commands().hooks();
  c.uploadNonUploadedPhotosInAllPdfs = [] { QVPhotoLedger::uploadNonUploadedPhotosInAllPdfs(); };
  c.isPhotoDueForDownload = [](const QString& name) {
    const auto info = QVHelper::instance()->plistPhotosInfoDictionary().value(name);
    return info && info->checkIsPhotoExistAndDateToDownload();
  };
  c.setPhotoFileNameToDownload = [t](const QString& name) { t->setPhotoFileName(name); };
  c.downloadPhoto = [t] { t->downloadPhoto(); };
  // The selected symbol's form, pushed on the phone and the tablet alike.
  c.openSymbolForm = [drawing] {
    if (!drawing) return;
    drawing->closeAllPopoverControllers();
    QVHelper::navigateToView(QVSymbolFormVC::newInstance(drawing), drawing);
  };
  emit drawingScreenMade(vc);
}
