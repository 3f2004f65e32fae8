// Where the shell joins the layers below it: the hooks through which the
// context reaches the transfers and screens it cannot include. A hook that
// is already set (by its owner or by a test) stays.
#include "context/QVHelper.h"
#include "exchange/QVDataTransfer.h"
#include "screens/QVAppDelegate.h"

void QVAppDelegate::wireLayers() {
  if (!QVHelper::onDownloadLoginInfo)
    QVHelper::onDownloadLoginInfo = [] {
      QVDataTransfer* transfer = QVDataTransfer::instance();
      transfer->setIsRequestFromLoginView(false);
      transfer->downloadLoginInfo();
    };
}
