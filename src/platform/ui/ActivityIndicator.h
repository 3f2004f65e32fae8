#pragma once
// A spinning activity indicator (twelve spokes), white by default. It only
// ticks while it is animating and on screen: a hidden one wakes nobody.

#include <QColor>
#include <QWidget>

class QTimer;

namespace ui {

class ActivityIndicator : public QWidget {
  Q_OBJECT
 public:
  explicit ActivityIndicator(QWidget* parent = nullptr);
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const;
  void setColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void updateTimer();
  QTimer* timer_ = nullptr;
  bool animating_ = false;
  int step_ = 0;
  QColor color_ = Qt::white;
};

}  // namespace ui
