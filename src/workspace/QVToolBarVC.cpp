/*
 * Lays out the tool panel in code and moves it sideways between an open position at x = 0 and a
 * mostly hidden one at a negative x. The x coordinate itself records open or closed, so a tap on
 * the handle reads it to decide which way to go. Opening starts a timer whose timeout hides the
 * panel again, and a tool click runs its command and then restarts that wait. The children are
 * built before the buttons are dimmed and the tap recognizer is attached, since both steps need
 * them.
 */
#include "workspace/QVToolBarVC.h"

#include "context/QVHelper.h"
#include "context/QVLoginInfo.h"
#include "platform/Gesture.h"
#include "platform/GestureHost.h"
#include "workspace/QVWorkspaceImages.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr QSize kPhoneSize(65, 222);
constexpr QSize kTabletSize(150, 595);
// Added to the panel's width, these leave the strip that stays visible: 65 - 43 = 22 on the phone,
// 150 - 100 = 50 on the tablet.
constexpr int kPhoneHiddenX = -43;
constexpr int kTabletHiddenX = -100;

}  // namespace

QVToolBarVC* QVToolBarVC::newInstance(QWidget* drawingScreenView) { return new QVToolBarVC(drawingScreenView); }

QVToolBarVC::QVToolBarVC(QWidget* drawingScreenView) : QWidget(drawingScreenView) {
  setObjectName(phone() ? "QVToolBarVC_iPhone" : "QVToolBarVC_iPad");
  buildLayout();
  viewDidLoad();
}

QVToolBarVC::~QVToolBarVC() { stopTimer(); }

bool QVToolBarVC::phone() const { return QVHelper::instance()->isIPhone(); }

void QVToolBarVC::buildLayout() {
  const bool ph = phone();
  resize(ph ? kPhoneSize : kTabletSize);
  // The buttons sit in the part that slides off; the handle in the strip that
  // stays on the screen.
  const int hiddenX = ph ? kPhoneHiddenX : kTabletHiddenX;
  const int strip = width() + hiddenX;
  const int column = -hiddenX;
  imvToolbox_ = new QLabel(this);
  imvToolbox_->setObjectName("imvToolbox");
  imvToolbox_->setGeometry(column, (height() - (ph ? 60 : 120)) / 2, strip, ph ? 60 : 120);
  imvToolbox_->setPixmap(workspaceImages::toolboxHandle(imvToolbox_->size()));

  const int n = 7;
  const int gap = ph ? 2 : 6;
  // Square buttons, limited by the column's width or by their share of the height. Phone: min(43 -
  // 4, (222 - 16) / 7) = min(39, 29) = 29; tablet: min(88, 78) = 78. The height left over is
  // halved into top, giving 3 and 6.
  const int side = std::min(column - 2 * gap, (height() - (n + 1) * gap) / n);
  const int top = (height() - (n * side + (n - 1) * gap)) / 2;
  struct Def {
    QPointer<QPushButton>* slot;
    const char* name;
    workspaceImages::Tool tool;
    void (QVToolBarVC::*handler)();
  };
  const Def defs[] = {
      {&btnDrawShape_, "btnDrawShape", workspaceImages::Tool::DrawShape, &QVToolBarVC::btnDrawShape_click},
      {&btnMarkShape_, "btnMarkShape", workspaceImages::Tool::MarkShape, &QVToolBarVC::btnMarkShape_click},
      {&btnDrawArea_, "btnDrawArea", workspaceImages::Tool::DrawArea, &QVToolBarVC::btnDrawArea_click},
      {&btnDrawRuler_, "btnDrawRuler", workspaceImages::Tool::DrawRuler, &QVToolBarVC::btnDrawRuler_click},
      {&btnDrawLine_, "btnDrawLine", workspaceImages::Tool::DrawLine, &QVToolBarVC::btnDrawLine_click},
      {&btnDrawText_, "btnDrawText", workspaceImages::Tool::DrawText, &QVToolBarVC::btnDrawText_click},
      {&btnCameraPlacement_, "btnCameraPlacement", workspaceImages::Tool::Camera,
       &QVToolBarVC::btnCameraPlacement_click},
  };
  int i = 0;
  for (const auto& d : defs) {
    auto* b = new QPushButton(this);
    b->setObjectName(d.name);
    b->setGeometry((column - side) / 2, top + i * (side + gap), side, side);
    b->setIcon(QIcon(workspaceImages::toolIcon(d.tool, QSize(side, side))));
    b->setIconSize(QSize(side - 4, side - 4));
    b->setFlat(true);
    // Copied out of the table because defs is gone once the layout is built, while the connection
    // lives on.
    auto handler = d.handler;
    connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    *d.slot = b;
    ++i;
  }
}

// showHideToolbar is called first for its vertical placement: the new panel is still at x = 0, so
// it counts as open and goes to the hidden x. hideToolbar then makes the closed state certain.
void QVToolBarVC::viewDidLoad() {
  disableCommands();
  showHideToolbar();
  hideToolbar();
  handleTap_ = std::make_unique<gesture::TapRecognizer>(1);
  handleTap_->setCancelsTouchesInView(true);
  handleTap_->setHandler([this](gesture::Recognizer&) { handleSingleTap(); });
  handleHost_ = std::make_unique<gesture::GestureHost>(imvToolbox_.data());
  handleHost_->addRecognizer(handleTap_.get());
  setAttribute(Qt::WA_TranslucentBackground);
  setAutoFillBackground(false);
}

// Works in one direction: an allowed button is left untouched, so a later call does not enable one
// that was dimmed before.
void QVToolBarVC::disableCommands() {
  const QVLoginInfo* info = QVHelper::instance()->loginInfoDB();
  auto dim = [](QPushButton* b, bool allowed) {
    if (!b || allowed) return;
    auto* effect = new QGraphicsOpacityEffect(b);
    effect->setOpacity(0.5);
    b->setGraphicsEffect(effect);
    b->setEnabled(false);
  };
  // Without a login reply nothing is allowed.
  dim(btnDrawShape_, info && info->isCommandDrawShapeAllowed());
  dim(btnMarkShape_, info && info->isCommandMarkShapeAllowed());
  dim(btnDrawArea_, info && info->isCommandDrawAreaAllowed());
  dim(btnDrawText_, info && info->isCommandDrawTextAllowed());
  dim(btnDrawRuler_, info && info->isCommandDrawRulerAllowed());
  dim(btnCameraPlacement_, info && info->isCommandCameraPlacementAllowed());
  dim(btnDrawLine_, info && info->isCommandDrawLineAllowed());
}

void QVToolBarVC::showHideToolbar() {
  QRect f = geometry();
  const QVHelper* h = QVHelper::instance();
  int hiddenX;
  if (phone()) {
    f.setSize(kPhoneSize);
    const bool portrait = QVHelper::isPortraitOrUpsideDownMode();
    // A phone of another device type keeps the top it already has.
    if (h->deviceType() == DEVICE_TYPE_IPHONE || h->deviceType() == DEVICE_TYPE_IPHONE_35_INCH)
      f.moveTop(portrait ? 125 : 56);
    else if (h->deviceType() == DEVICE_TYPE_IPHONE_4_INCH)
      f.moveTop(portrait ? 168 : 56);
    hiddenX = kPhoneHiddenX;
  } else {
    // Centred in the parent's height: 768 gives (768 - 595) / 2 = 86.
    const int parentHeight = parentWidget() ? parentWidget()->height() : 0;
    const int y = (parentHeight - f.height()) / 2;
    f.setSize(kTabletSize);
    f.moveTop(y);
    hiddenX = kTabletHiddenX;
  }
  if (f.x() == 0) {
    f.moveLeft(hiddenX);
    setGeometry(f);
    stopTimer();
  } else {
    f.moveLeft(0);
    setGeometry(f);
    startTimer();
  }
}

void QVToolBarVC::hideToolbar() {
  stopTimer();
  move(phone() ? kPhoneHiddenX : kTabletHiddenX, y());
}

void QVToolBarVC::handleSingleTap() { showHideToolbar(); }

// Drops the previous timer first, so at most one is pending and the wait counts from now.
void QVToolBarVC::startTimer() {
  stopTimer();
  auto* t = new QTimer(this);
  t->setInterval(autoHideMs_);
  connect(t, &QTimer::timeout, this, &QVToolBarVC::timerTriggered);
  t->start();
  timer_ = t;
}

void QVToolBarVC::stopTimer() {
  if (!timer_) return;
  timer_->stop();
  // Deleted later, not at once, because this also runs inside the timer's own timeout signal,
  // through timerTriggered.
  timer_->deleteLater();
  timer_ = nullptr;
}

// The timer is a repeating one; hiding stops it, so it fires once per start.
void QVToolBarVC::timerTriggered() { hideToolbar(); }

// The outlets belong to the panel's widget tree and stay; the timer reference
// stays too, since a timer nobody refers to could never be stopped.
void QVToolBarVC::didReceiveMemoryWarning() {}

// An unset command is skipped, yet the click still restarts the wait. The command runs first, so
// its own duration does not use up the new interval.
void QVToolBarVC::press(const std::function<void()>& command) {
  if (command) command();
  stopTimer();
  startTimer();
}

void QVToolBarVC::btnDrawShape_click() { press(actions_.drawNormalShape); }
void QVToolBarVC::btnMarkShape_click() { press(actions_.markShape); }
void QVToolBarVC::btnDrawArea_click() { press(actions_.drawArea); }
void QVToolBarVC::btnDrawRuler_click() { press(actions_.drawRuler); }
void QVToolBarVC::btnDrawLine_click() { press(actions_.drawLine); }
void QVToolBarVC::btnDrawText_click() { press(actions_.drawText); }
void QVToolBarVC::btnCameraPlacement_click() { press(actions_.placeCamera); }
