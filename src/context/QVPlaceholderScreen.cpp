/*
 * Puts a caption, and on one kind of screen a picture, on a plain colour chosen by kind. The
 * constructor sets only the palette; loadLayout creates the two labels and viewWillAppear fills
 * them, so the layout must be loaded before the screen appears.
 */
#include "context/QVPlaceholderScreen.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "platform/Device.h"
#include "platform/Resources.h"

QVPlaceholderScreen::QVPlaceholderScreen(const QString& kind, QWidget* parent)
    : ui::Screen(parent), kind_(kind) {
  setObjectName(kind + "Placeholder");
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, kind == "splash" ? QColor(20, 40, 70) : QColor(235, 235, 235));
  pal.setColor(QPalette::WindowText, kind == "splash" ? Qt::white : Qt::black);
  setPalette(pal);
}

void QVPlaceholderScreen::loadLayout(bool phone) {
  auto* column = new QVBoxLayout(this);
  image_ = new QLabel(this);
  image_->setAlignment(Qt::AlignCenter);
  image_->hide();
  caption_ = new QLabel(this);
  caption_->setObjectName("caption");
  caption_->setAlignment(Qt::AlignCenter);
  QFont f = caption_->font();
  f.setPixelSize(phone ? 22 : 36);
  f.setBold(true);
  caption_->setFont(f);
  // Equal stretches above and below keep the image and caption centred vertically.
  column->addStretch(1);
  column->addWidget(image_);
  column->addWidget(caption_);
  column->addStretch(1);
}

void QVPlaceholderScreen::viewWillAppear(bool) {
  QVHelper* h = QVHelper::instance();
  QString text = h->applicationTitleFull();
  if (kind_ == "login") text += "\n" + tr5("00406");
  else if (kind_ == "settings") text = tr5("10015");
  caption_->setText(text);
  // The file is chosen again at every call, so it follows the orientation at that moment. A
  // picture that can't be loaded gives a null pixmap and leaves the caption alone.
  if (kind_ == "splash" && !h->isIPhone()) {
    const QString name = device::isLandscape() ? "pelko-ipad-landscape.png" : "pelko-ipad.png";
    const QPixmap pix(res::path(name));
    image_->setVisible(!pix.isNull());
    if (!pix.isNull()) image_->setPixmap(pix.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  }
}
