// Where the shell joins the layers below it: the root screens they build
// and the hooks through which the context and the delegate reach screens
// and transfers they cannot include. main() calls it once at start; tests
// wire what they need themselves.
#include "context/QVHelper.h"
#include "context/QVScreenFactory.h"
#include "exchange/QVDataTransfer.h"
#include "screens/QVAppDelegate.h"
#include "screens/QVLoginScreens.h"
#include "workspace/QVPDFScrollView.h"  // QVPdfContainerVC.h holds a QPointer to it
#include "workspace/QVPdfContainerVC.h"

void QVAppDelegate::wireLayers() {
  QVScreenFactory::install();
  // Splash and login screens, and the automatic login through the transfer.
  loginscreens::install();
  if (!QVHelper::onDownloadLoginInfo)
    QVHelper::onDownloadLoginInfo = [] {
      QVDataTransfer* transfer = QVDataTransfer::instance();
      transfer->setIsRequestFromLoginView(false);
      transfer->downloadLoginInfo();
    };

  // The drawing screen.
  QVScreenFactory::registerScreen(QVScreenFactory::PdfContainerScreen,
                                  {[] { return static_cast<ui::Screen*>(QVPdfContainerVC::instance()); },
                                   [] { return static_cast<ui::Screen*>(QVPdfContainerVC::newInstance()); }});
  QVScreenFactory::Hooks& hooks = QVScreenFactory::hooks();
  if (!hooks.openFile)
    hooks.openFile = [](const QString& path, int showPageNo, bool isDownloadPlist, bool isInitPageData) {
      QVPdfContainerVC::instance()->openFile(path, showPageNo, isDownloadPlist, isInitPageData);
    };
  if (!hooks.saveDataIfUpdated)
    hooks.saveDataIfUpdated = [] {
      if (QVPdfContainerVC::exists()) QVPdfContainerVC::instance()->saveDataIfUpdated();
    };
}
