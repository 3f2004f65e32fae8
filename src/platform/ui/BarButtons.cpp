/*
 * Makes flat tool buttons for bars from an image, a title or a style icon. The three makers share
 * barItem(), which connects the action, and image buttons get their picture through fittedIcon(),
 * both when made and when updated. A button made without a parent has no owner until the caller
 * gives it one.
 */
#include "platform/ui/BarButtons.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QToolButton>

#include "platform/Resources.h"

namespace ui {

namespace {

constexpr QSize kBarButtonSize(24, 23);
constexpr int kBarItemWidth = 25;

// Keeps the proportions and centres the result: a 60 x 30 image becomes 24 x 12 and is drawn at
// (0, 5). An image that fails to load leaves the canvas transparent, so the icon keeps its size.
QIcon fittedIcon(const QString& imageName) {
  QImage image(res::path(QStringLiteral("images/") + imageName));
  QPixmap canvas(kBarButtonSize);
  canvas.fill(Qt::transparent);
  if (!image.isNull()) {
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize fitted = image.size().scaled(kBarButtonSize, Qt::KeepAspectRatio);
    p.drawImage(QRect(QPoint((kBarButtonSize.width() - fitted.width()) / 2,
                             (kBarButtonSize.height() - fitted.height()) / 2),
                      fitted),
                image);
  }
  return QIcon(canvas);
}

QToolButton* barItem(std::function<void()> action, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setAutoRaise(true);
  // An empty function is not connected, since calling it would throw.
  if (action) QObject::connect(b, &QToolButton::clicked, b, [a = std::move(action)] { a(); });
  return b;
}

}  // namespace

QToolButton* barButtonWithImage(const QString& imageName, std::function<void()> action, QWidget* parent) {
  QToolButton* b = barItem(std::move(action), parent);
  b->setFixedWidth(kBarItemWidth);
  b->setIconSize(kBarButtonSize);
  b->setIcon(fittedIcon(imageName));
  // The name is kept beside the icon, so updateBarButtonImage() has to renew both.
  b->setProperty("imageName", imageName);
  return b;
}

void updateBarButtonImage(const QString& imageName, QToolButton* barButton) {
  if (!barButton) return;
  barButton->setIcon(fittedIcon(imageName));
  barButton->setProperty("imageName", imageName);
}

QToolButton* barButtonWithTitle(const QString& title, std::function<void()> action, QWidget* parent) {
  QToolButton* b = barItem(std::move(action), parent);
  b->setText(title);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}

QToolButton* barButtonOfSystemItem(int systemItem, std::function<void()> action, QWidget* parent) {
  QToolButton* b = barItem(std::move(action), parent);
  b->setIcon(QApplication::style()->standardIcon(static_cast<QStyle::StandardPixmap>(systemItem)));
  b->setProperty("systemItem", systemItem);
  return b;
}

}  // namespace ui
