/*
 * Fills the view with a splash picture while the data transfer shows its progress. loadLayout
 * builds the base label, then viewWillAppear adds the tablet's picture and opens the progress
 * view, which viewWillDisappear closes again. The current screen sits in one guarded pointer
 * shared by instance and newInstance.
 */
#include "screens/QVInitialVC.h"

#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>

#include "context/QVHelper.h"
#include "context/QVScreenFactory.h"
#include "exchange/QVDataTransfer.h"
#include "screens/QVSplashArt.h"

namespace {
QPointer<QVInitialVC> g_initial;
}

QVInitialVC* QVInitialVC::instance() { return g_initial ? g_initial.data() : newInstance(); }

// The earlier screen is retired before the new one takes the pointer, so a result must not be kept
// across calls.
QVInitialVC* QVInitialVC::newInstance() {
  if (g_initial) QVScreenFactory::retireScreen(g_initial);
  auto* s = new QVInitialVC();
  s->setRetained(true);
  s->setObjectName("QVInitialVC");
  g_initial = s;
  return s;
}

void QVInitialVC::loadLayout(bool phone) {
  // The phone's layout is the splash itself; the tablet's is plain and gets
  // the image laid over it on appearance.
  background_ = new QLabel(this);
  background_->setScaledContents(true);
  background_->setStyleSheet("background: rgb(18, 52, 96);");
  // Each side is raised to at least 320 by 480, so a view still at 100 by 30 gets a 320 by 480
  // picture, scaled by the label.
  if (phone) background_->setPixmap(QPixmap::fromImage(splash::splashImage(size().expandedTo(QSize(320, 480)))));
  background_->setGeometry(rect());
}

void QVInitialVC::resizeEvent(QResizeEvent* event) {
  ui::Screen::resizeEvent(event);
  // Going over the children also reaches the labels from viewWillAppear, which no field holds.
  for (QObject* c : children())
    if (auto* l = qobject_cast<QLabel*>(c)) l->setGeometry(rect());
}

void QVInitialVC::viewWillAppear(bool) {
  QVHelper* h = QVHelper::instance();
  if (!h->isIPhone()) {
    const bool portrait = QVHelper::isPortraitOrUpsideDownMode();
    auto* view = new QLabel(this);
    view->setObjectName(portrait ? "pelko-ipad.png" : "pelko-ipad-landscape.png");
    view->setScaledContents(true);
    const QSize size = portrait ? QSize(768, 1024) : QSize(1024, 768);
    view->setPixmap(QPixmap::fromImage(splash::splashImage(size)));
    view->setGeometry(rect());
    view->show();
    view->raise();
    ++splashViews_;
  }
  h->updateSettingsViewRotationVariable(QVHelper::getInterfaceOrientation());
  QVDataTransfer::instance()->showProgressWithTitle("00102");
}

void QVInitialVC::viewWillDisappear(bool) { QVDataTransfer::instance()->closeProgressView(); }

void QVInitialVC::willRotateToInterfaceOrientation(int toOrientation) {
  // The progress view is placed again here and once more after the turn.
  QVDataTransfer::instance()->updateProgressPosition();
  QVHelper::instance()->updateSettingsViewRotationVariable(toOrientation);
}

void QVInitialVC::didRotateFromInterfaceOrientation(int) {
  QVDataTransfer::instance()->updateProgressPosition();
}
