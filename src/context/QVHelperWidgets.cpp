// The in-place text field and the bar-button makers of the application
// context.
#include "context/QVHelper.h"

#include "platform/LayerText.h"
#include "platform/Resources.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

namespace {

constexpr QSize kBarButtonSize(24, 23);
constexpr int kBarItemWidth = 25;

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
  if (action) QObject::connect(b, &QToolButton::clicked, b, [a = std::move(action)] { a(); });
  return b;
}

}  // namespace

QLineEdit* QVHelper::createTempTextField(const QRectF& frame) {
  auto* f = new QLineEdit;
  f->setGeometry(frame.toRect());
  f->hide();
  // No automatic capitals or corrections.
  f->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
  f->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  f->setFrame(false);
  f->setAttribute(Qt::WA_TranslucentBackground);
  f->setStyleSheet(QStringLiteral("background: transparent;"));
  f->setProperty("anchorPoint", QPointF(0, 0.5));
  return f;
}

void QVHelper::showTempTextField(TextLayer* textLayer, QLineEdit* field) {
  if (!textLayer || !field) return;
  textLayer->setHidden(true);
  const QString text = textLayer->text();
  field->setText(text == QStringLiteral("<enter text>") ? QString() : text);
  QPalette pal = field->palette();
  pal.setColor(QPalette::Text, textLayer->textColor());
  field->setPalette(pal);
  QFont font = field->font();
  if (textLayer->fontSize() > 0) font.setPointSizeF(textLayer->fontSize());
  field->setFont(font);
  const QSizeF size = field->size();
  if (QGraphicsProxyWidget* proxy = field->graphicsProxyWidget()) {
    // The field's anchor is the middle of its left edge, as the text's: it
    // sits at the text's position with the text's transform about it.
    const QPointF anchor(0, size.height() * 0.5);
    proxy->setTransformOriginPoint(anchor);
    proxy->setPos(textLayer->position() - anchor);
    proxy->setTransform(textLayer->affineTransform());
    proxy->show();
  } else {
    field->move((textLayer->position() - QPointF(0, size.height() * 0.5)).toPoint());
  }
  field->show();
  field->setFocus(Qt::OtherFocusReason);
}

QToolButton* QVHelper::createBarButtonWithImageName(const QString& imageName, std::function<void()> action,
                                                    QWidget* parent) {
  QToolButton* b = barItem(std::move(action), parent);
  b->setFixedWidth(kBarItemWidth);
  b->setIconSize(kBarButtonSize);
  b->setIcon(fittedIcon(imageName));
  b->setProperty("imageName", imageName);
  return b;
}

void QVHelper::updateBarButtonImageWithName(const QString& imageName, QToolButton* barButton) {
  if (!barButton) return;
  barButton->setIcon(fittedIcon(imageName));
  barButton->setProperty("imageName", imageName);
}

QToolButton* QVHelper::createBarButtonItem(const QString& title, std::function<void()> action, QWidget* parent) {
  QToolButton* b = barItem(std::move(action), parent);
  b->setText(title);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}

QToolButton* QVHelper::createBarButtonItem2(int systemItem, std::function<void()> action, QWidget* parent) {
  QToolButton* b = barItem(std::move(action), parent);
  b->setIcon(QApplication::style()->standardIcon(static_cast<QStyle::StandardPixmap>(systemItem)));
  b->setProperty("systemItem", systemItem);
  return b;
}
