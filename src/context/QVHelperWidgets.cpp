// The in-place text field of the application context, and its bar-button
// makers (the factory is platform/ui/BarButtons).
#include "context/QVHelper.h"

#include "platform/LayerText.h"
#include "platform/ui/BarButtons.h"

#include <QGraphicsProxyWidget>
#include <QLineEdit>
#include <QToolButton>

// Returns a hidden field without a parent, so the caller must give it an owner, such as a parent
// widget or a scene proxy. It stays hidden until showTempTextField fills and places it.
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
  // showTempTextField does not read this property but works out the same point, left edge and half
  // the height, by itself. A change of anchor has to be made in both places.
  f->setProperty("anchorPoint", QPointF(0, 0.5));
  return f;
}

// Hides the layer while the field stands in for it, so that the text is not seen twice. Nothing
// here shows the layer again or copies the typed text back; that is left to whoever ends the
// editing.
void QVHelper::showTempTextField(TextLayer* textLayer, QLineEdit* field) {
  if (!textLayer || !field) return;
  textLayer->setHidden(true);
  const QString text = textLayer->text();
  // The placeholder is matched exactly and replaced by an empty field, so the user need not delete
  // it first.
  field->setText(text == QStringLiteral("<enter text>") ? QString() : text);
  QPalette pal = field->palette();
  pal.setColor(QPalette::Text, textLayer->textColor());
  field->setPalette(pal);
  QFont font = field->font();
  // Qt accepts only point sizes above zero, so a layer without a usable size leaves the field's
  // own font size in place.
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
    // A plain widget cannot take the layer's transform, so only the position is followed, rounded
    // to whole pixels: position (100, 50) and height 30 give a top left corner of (100, 35).
    field->move((textLayer->position() - QPointF(0, size.height() * 0.5)).toPoint());
  }
  field->show();
  field->setFocus(Qt::OtherFocusReason);
}

QToolButton* QVHelper::createBarButtonWithImageName(const QString& imageName, std::function<void()> action,
                                                    QWidget* parent) {
  return ui::barButtonWithImage(imageName, std::move(action), parent);
}

void QVHelper::updateBarButtonImageWithName(const QString& imageName, QToolButton* barButton) {
  ui::updateBarButtonImage(imageName, barButton);
}

QToolButton* QVHelper::createBarButtonItem(const QString& title, std::function<void()> action, QWidget* parent) {
  return ui::barButtonWithTitle(title, std::move(action), parent);
}

QToolButton* QVHelper::createBarButtonItem2(int systemItem, std::function<void()> action, QWidget* parent) {
  return ui::barButtonOfSystemItem(systemItem, std::move(action), parent);
}
