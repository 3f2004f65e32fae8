#pragma once
// The splash and logo images, drawn in code: a title over a faint floor plan.
#include <QImage>
#include <QSize>

namespace splash {
// The tablet's splash ("pelko-ipad.png" in portrait, "pelko-ipad-landscape.png"
// in landscape) and the phone's.
QImage splashImage(QSize size);
// The logo of the login screen.
QImage logoImage(QSize size);
}  // namespace splash
