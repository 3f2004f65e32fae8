// The drawing screen's rooms overlay: made with the screen's parts, given
// the canvas of each page view, and reached from the bottom bar (Legend,
// Adjust polygons), the canvas's adjusting drag and the go-to-form marker of
// a selected rooms area.
#include <QPointer>

#include "context/QVHelper.h"
#include "workspace/QVBottomBarManager.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVPdfContainerVC.h"
#include "workspace/rooms/QVLegendVC.h"
#include "workspace/rooms/QVPolygonInfoVC.h"
#include "workspace/rooms/QVRoomsOverlay.h"

void QVPdfContainerVC::wireRoomsOverlay() {
  rooms_ = std::make_unique<QVRoomsOverlay>([this] { return objectsView(); });
  const QPointer<QVPdfContainerVC> self(this);

  // The existing connection points of the bars and the canvas, set here
  // alone until they become objects of their own.
  if (bottomBarManager_)
    bottomBarManager_->setHasRoomsFile(
        [self] { return self && self->rooms_ && self->rooms_->hasRoomsFile(); });
  setSecondaryScreenMaker(SCREEN_LEGEND, [self]() -> ui::Screen* {
    QVLegendVC* legend = QVLegendVC::newInstance();
    legend->setCloseAction([self] {
      if (self) self->btnLegendClose_click();
    });
    return legend;
  });
}
