#pragma once
// The rooms legend: the room names of the last rooms file loaded, each beside
// a swatch of its room colour, in the sorted names' order. On the phone the
// rows lie in a scroll view; on the tablet straight in the screen, which the
// drawing screen shows in its kept popover.

#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QStringList>
#include <functional>

#include "platform/ui/Screen.h"

#include <QScrollArea>
#include <QToolButton>

// The legend's layout values, in points.
struct QVLegendInfo {
  static const QVLegendInfo& instance();
  QPointF legendColorInitialPosition{30, 15};
  float legendColorWidth = 30;
  float legendColorAndTextHeight = 12;
  float legendColorToTextGap = 50;
  float legendToLegendGap = 25;
};

class QVLegendVC : public ui::Screen {
  Q_OBJECT
 public:
  static QVLegendVC* newInstance();
  static QVLegendVC* instance();

  // What the close button does (the drawing screen's close of the legend).
  void setCloseAction(std::function<void()> close) { close_ = std::move(close); }

  void loadLayout(bool phone) override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void didRotateFromInterfaceOrientation(int fromOrientation) override;

  void addTopBarButtons();
  void addLegendInfo();
  // Width: the layout's width / 2.5; height: 26 per room name.
  QSizeF getViewContentSize() const;
  QSizeF preferredContentSize() const { return getViewContentSize(); }
  void AdjustScrolviewSizeForIPhoneRotations();
  void updateAllTextsAsPerLanguage();

  QScrollArea* svwScrollView() const { return svwScrollView_; }
  QWidget* viwLegend() const { return viwLegend_; }
  // The names the rows show.
  QStringList rowNames() const { return rowNames_; }

 private:
  QVLegendVC() = default;
  QWidget* rowParent() const;
  void updatePopoverSize();

  QPointer<QScrollArea> svwScrollView_;
  QPointer<QWidget> viwLegend_;
  QPointer<QToolButton> btnClose_;
  QList<QPointer<QWidget>> rows_;
  QStringList rowNames_;
  std::function<void()> close_;
  // The layout's width (the device's), which a popover does not change.
  int layoutWidth_ = 0;
};
