#pragma once
// A spinning activity indicator (twelve spokes), white by default.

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

 private:
  QTimer* timer_ = nullptr;
  int step_ = 0;
  QColor color_ = Qt::white;
};

}  // namespace ui
