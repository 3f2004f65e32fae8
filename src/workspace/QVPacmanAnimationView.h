#pragma once
// A hidden amusement of the drawing screen: a Pac-Man sprite runs across
// the screen in straight lines, a step a second, leaving a broad white
// trail, until a tap ends it. It lies on a transparent view of its own over
// the drawing screen; nothing of it reaches the drawing or its objects.

#include <QLabel>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class QVPacmanAnimationView : public QWidget {
  Q_OBJECT
 public:
  // 32-bit random values; the platform's by default.
  using Random = std::function<quint32()>;

  // Added as the topmost child of `screenView` with its size and started;
  // none (null) when that view is narrower or lower than 1 point.
  static QVPacmanAnimationView* startOver(QWidget* screenView, Random random = {});

  QVPacmanAnimationView(const QRect& frame, QWidget* parent, Random random = {});

  void addPacmanSymbols();
  void startPacmanAnimation();
  void stopPacmanAnimation();
  void startTimer();
  void setNewPathAndPosition();
  void pacmanTimerTriggered();
  // Stops, and every such view over the drawing screen goes.
  void handleTapGestureRecognizer();

  QLabel* pacmanView() const { return pacmanView_; }
  // The sprite's centre.
  QPointF pacmanCenter() const;
  bool isRunning() const { return pacmanTimer_.isActive(); }
  bool isHorizontalAnimation() const { return isHorizontalAnimation_; }
  const std::optional<QPainterPath>& pathRef() const { return pathRef_; }
  const QTimer& pacmanTimer() const { return pacmanTimer_; }

  // The two frames of the sprite, facing right, 100 x 100 points.
  static QPixmap spriteImage(int frame);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void setPacmanCenter(QPointF c);
  void showSpriteFrame();

  Random random_;
  QPointer<QLabel> pacmanView_;
  QTimer pacmanTimer_;
  QTimer spriteTimer_;
  int spriteFrame_ = 0;
  bool isHorizontalAnimation_ = true;
  std::optional<QPainterPath> pathRef_;
  bool pressed_ = false;
};
