#include "screens/QVLoginScreens.h"

#include "context/QVHelper.h"
#include "context/QVScreenFactory.h"
#include "exchange/QVDataTransfer.h"
#include "screens/QVInitialVC.h"
#include "screens/QVLoginVC.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVPdfContainerVC.h"

namespace loginscreens {

void install() {
  QVScreenFactory::registerScreen(QVScreenFactory::InitialScreen,
                                  {[] { return static_cast<ui::Screen*>(QVInitialVC::instance()); },
                                   [] { return static_cast<ui::Screen*>(QVInitialVC::newInstance()); }});
  QVScreenFactory::registerScreen(QVScreenFactory::LoginScreen,
                                  {[] { return static_cast<ui::Screen*>(QVLoginVC::instance()); },
                                   [] { return static_cast<ui::Screen*>(QVLoginVC::newInstance()); }});
  // Where the login chain ends: a new drawing screen at every login.
  QVScreenFactory::registerScreen(QVScreenFactory::PdfContainerScreen,
                                  {[] { return static_cast<ui::Screen*>(QVPdfContainerVC::instance()); },
                                   [] { return static_cast<ui::Screen*>(QVPdfContainerVC::newInstance()); }});
  // A refusal goes into the login screen's error line.
  QVDataTransfer::onShowLoginErrorMessage = [](const QString& message) {
    QVLoginVC* login = QVLoginVC::instance();
    login->loadViewIfNeeded();
    if (login->lblErrorMessage()) login->lblErrorMessage()->setText(message);
  };
  // The drawing screen asks for its server copy; the transfer hands back.
  auto& drawing = QVPdfContainerVC::hooks();
  if (!drawing.downloadCurrentDrawingPlist)
    drawing.downloadCurrentDrawingPlist = [] { QVDataTransfer::instance()->downloadCurrentDrawingPlist(); };
  // However the download ends, the open page loads its objects.
  QVDataTransfer::onCurrentDrawingPlistDownloaded = [] {
    if (QVPdfContainerVC::exists()) QVPdfContainerVC::instance()->drawingDataDownloadEnded();
  };
  QVDataTransfer::onCurrentDrawingPlistDownloadFailed = [] {
    if (QVPdfContainerVC::exists()) QVPdfContainerVC::instance()->drawingDataDownloadEnded();
  };
  QVHelper::onDownloadLoginInfo = [] {
    QVDataTransfer* dt = QVDataTransfer::instance();
    dt->setIsRequestFromLoginView(false);
    dt->downloadLoginInfo();
  };
}

}  // namespace loginscreens
