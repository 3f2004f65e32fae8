/*
 * Shows one row per unique room name, a colour swatch and a label, and sizes its surroundings to
 * fit the rows. The names come from the shared helper and the colours from the rooms overlay, so a
 * row matches the area drawn on the canvas. loadLayout must run before viewDidLoad, which
 * assembles the phone's scroll view and builds the first rows. Each later appearance compares the
 * names again and rebuilds when they differ.
 */
#include "workspace/rooms/QVLegendVC.h"

#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "platform/Device.h"
#include "platform/ui/BarButtons.h"
#include "platform/ui/NavigationStack.h"
#include "platform/ui/Popover.h"
#include "workspace/rooms/QVRoomsOverlay.h"

namespace {
// A guarded pointer that turns null when the screen is destroyed, so instance() then makes a new
// one instead of returning a dangling pointer.
QPointer<QVLegendVC>& shared() {
  static QPointer<QVLegendVC> vc;
  return vc;
}
bool isPhone() { return QVHelper::instance()->isIPhone(); }
}  // namespace

const QVLegendInfo& QVLegendInfo::instance() {
  static const QVLegendInfo info;
  return info;
}

// The newest legend becomes the shared one; an earlier one is not deleted here.
QVLegendVC* QVLegendVC::newInstance() {
  auto* vc = new QVLegendVC();
  shared() = vc;
  return vc;
}

QVLegendVC* QVLegendVC::instance() { return shared() ? shared().data() : newInstance(); }

void QVLegendVC::loadLayout(bool phone) {
  // The screen is as wide as the device; the popover asks for a part of it.
  resize(device::orientedBounds().toSize());
  layoutWidth_ = width();
  if (!phone) return;
  svwScrollView_ = new QScrollArea;
  svwScrollView_->setObjectName("svwScrollView");
  // The content keeps the size AdjustScrolviewSizeForIPhoneRotations gives it, which is what sets
  // the scroll range.
  svwScrollView_->setWidgetResizable(false);
  viwLegend_ = new QWidget;
  viwLegend_->setObjectName("viwLegend");
}

void QVLegendVC::viewDidLoad() {
  addTopBarButtons();
  if (isPhone() && svwScrollView_) {
    // The scroll view takes ownership of the content widget, and the layout makes the scroll view
    // a child of this screen.
    svwScrollView_->setWidget(viwLegend_);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(svwScrollView_);
  }
  addLegendInfo();
}

QWidget* QVLegendVC::rowParent() const {
  if (isPhone() && viwLegend_) return viwLegend_;
  return const_cast<QVLegendVC*>(this);
}

void QVLegendVC::addTopBarButtons() {
  // A repeated call replaces the button. Its action looks up close_ when clicked, so the close
  // action may be set after the button is made.
  if (btnClose_) btnClose_->deleteLater();
  btnClose_ = ui::barButtonWithTitle(tr5(isPhone() ? "10013" : "10002"), [this] {
    if (close_) close_();
  });
  btnClose_->setObjectName("btnLegendClose");
  if (isPhone())
    setLeftBarItems({btnClose_});
  else
    setRightBarItems({btnClose_});
}

void QVLegendVC::addLegendInfo() {
  // The entries are guarded pointers: a row already destroyed reads as null, and deleting null
  // does nothing.
  for (const QPointer<QWidget>& w : rows_) delete w.data();
  rows_.clear();
  const QVLegendInfo& li = QVLegendInfo::instance();
  rowNames_ = QVHelper::instance()->uniqueRoomNamesArray();
  QWidget* parent = rowParent();
  for (qsizetype i = 0; i < rowNames_.size(); ++i) {
    const QString& name = rowNames_[i];
    const QColor color = QVRoomsOverlay::getColor(rowNames_, name);
    // Rows are 25 apart from 15 down, so the third one starts at 15 + 25 * 2 = 65. Labels start at
    // x = 30 + 50 = 80.
    const double y = li.legendColorInitialPosition.y() + li.legendToLegendGap * double(i);
    auto* swatch = new QWidget(parent);
    swatch->setObjectName(QStringLiteral("legendColor%1").arg(i));
    swatch->setGeometry(QRectF(li.legendColorInitialPosition.x(), y, li.legendColorWidth, li.legendColorAndTextHeight)
                            .toRect());
    swatch->setAutoFillBackground(true);
    QPalette pal = swatch->palette();
    pal.setColor(QPalette::Window, color);
    swatch->setPalette(pal);
    // Needed on a rebuild: a child added to a parent that is already visible stays hidden until it
    // is shown.
    swatch->show();
    auto* label = new QLabel(name, parent);
    label->setObjectName(QStringLiteral("legendText%1").arg(i));
    label->setGeometry(QRectF(li.legendColorInitialPosition.x() + li.legendColorToTextGap, y, layoutWidth_,
                              li.legendColorAndTextHeight)
                           .toRect());
    QPalette lp = label->palette();
    lp.setColor(QPalette::WindowText, color);
    label->setPalette(lp);
    label->setAutoFillBackground(false);
    label->show();
    rows_ << swatch << label;
  }
  if (isPhone()) AdjustScrolviewSizeForIPhoneRotations();
  updatePopoverSize();
}

// A layout 1024 wide with four rooms asks for 409.6 x 104; the last row ends at 15 + 75 + 12 =
// 102.
QSizeF QVLegendVC::getViewContentSize() const {
  return QSizeF(layoutWidth_ / 2.5, 26.0 * double(rowNames_.size()));
}

// Looks up the parent chain for the nearest popover and does nothing without one, as when the
// legend is shown as a plain screen. The navigation bar's height is added so that it does not take
// space from the rows.
void QVLegendVC::updatePopoverSize() {
  for (QWidget* p = parentWidget(); p; p = p->parentWidget())
    if (auto* pop = qobject_cast<ui::Popover*>(p)) {
      // The stack's bar is of fixed height above the legend.
      const QWidget* navBar = navigationStack() ? navigationStack()->navigationBar() : nullptr;
      const int bar = navBar && !navBar->isHidden() ? std::max(navBar->minimumHeight(), navBar->sizeHint().height()) : 0;
      const QSizeF s = preferredContentSize();
      pop->setPopoverContentSize(QSize(qRound(s.width()), qRound(s.height()) + bar));
      return;
    }
}

// The height is 25 per name plus an extra that depends on the orientation: ten rooms give 450 in
// portrait and 600 in landscape. It has to run again after a rotation, as the width changes too.
void QVLegendVC::AdjustScrolviewSizeForIPhoneRotations() {
  if (!isPhone() || !viwLegend_) return;
  const double n = double(QVHelper::instance()->uniqueRoomNamesArray().size());
  const double h = 25.0 * n + (device::isLandscape() ? 350.0 : 200.0);
  viwLegend_->resize(width(), qRound(h));
}

void QVLegendVC::viewWillAppear(bool) {
  // Rows of another drawing's rooms are never shown: a legend kept from
  // before another rooms file was loaded builds its rows again.
  if (rowNames_ != QVHelper::instance()->uniqueRoomNamesArray()) addLegendInfo();
  AdjustScrolviewSizeForIPhoneRotations();
  updatePopoverSize();
  updateAllTextsAsPerLanguage();
}

void QVLegendVC::didRotateFromInterfaceOrientation(int) {
  if (isPhone()) AdjustScrolviewSizeForIPhoneRotations();
}

// Runs on each appearance, so a language changed in between reaches the title and the button.
void QVLegendVC::updateAllTextsAsPerLanguage() {
  setTitle(tr5("10016"));
  if (btnClose_ && !isPhone()) btnClose_->setText(tr5("10002"));
  if (btnClose_ && isPhone()) btnClose_->setText(tr5("10013"));
}
