#pragma once
// The box of the pixels a drawing touches, for probing where something was
// drawn without a golden image.
#include <QImage>
#include <QPainter>
#include <QRect>
#include <functional>

namespace testsupport {

inline QRect paintedBox(const std::function<void(QPainter*)>& draw, QSize size = QSize(800, 800)) {
  QImage img(size, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    draw(&p);
  }
  QRect box;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qAlpha(img.pixel(x, y)) > 0) box |= QRect(x, y, 1, 1);
  return box;
}

}  // namespace testsupport
