/*
 * Draws a ring of spokes whose brightness steps round as a timer advances step_. The start, stop,
 * show and hide paths all go through updateTimer, which alone decides whether the timer runs.
 */
#include "platform/ui/ActivityIndicator.h"

#include <QPainter>
#include <QTimer>

namespace ui {

ActivityIndicator::ActivityIndicator(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  timer_ = new QTimer(this);
  // Twelve steps of 80 ms make a full turn in 960 ms.
  timer_->setInterval(80);
  connect(timer_, &QTimer::timeout, this, [this] {
    step_ = (step_ + 1) % 12;
    update();
  });
}

void ActivityIndicator::startAnimating() {
  animating_ = true;
  updateTimer();
}
void ActivityIndicator::stopAnimating() {
  animating_ = false;
  updateTimer();
}
bool ActivityIndicator::isAnimating() const { return animating_; }

void ActivityIndicator::showEvent(QShowEvent*) { updateTimer(); }
void ActivityIndicator::hideEvent(QHideEvent*) { updateTimer(); }

void ActivityIndicator::updateTimer() {
  const bool run = animating_ && isVisible();
  // Starting an active timer would restart its interval and delay the next step.
  if (run && !timer_->isActive()) timer_->start();
  if (!run) timer_->stop();
}

void ActivityIndicator::setColor(const QColor& color) {
  color_ = color;
  update();
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double side = std::min(width(), height());
  p.translate(width() / 2.0, height() / 2.0);
  QPen pen(color_);
  pen.setWidthF(side / 10.0);
  pen.setCapStyle(Qt::RoundCap);
  for (int i = 0; i < 12; ++i) {
    QColor c = color_;
    // Adding 12 keeps the remainder from going negative. At step 3, spoke 2 gets 11 and full
    // opacity, and spoke 3 gets 0 and 0.25.
    c.setAlphaF(0.25 + 0.75 * ((12 + i - step_) % 12) / 11.0);
    pen.setColor(c);
    p.setPen(pen);
    p.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.45));
    p.rotate(30);
  }
}

}  // namespace ui
