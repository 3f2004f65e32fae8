#pragma once
// The small images of the selection overlay and the camera marker
// ("unlocked.png", "locked.png", "delete1.png", "gotoForm.png", "cam.png",
// "cam_highlight.png"). A file of that name in the resources' "images"
// folder is used when there is one; otherwise the image is drawn here.

#include <QImage>
#include <QString>

namespace markerimages {

// The image of a name; a null image for a name this program does not know.
QImage image(const QString& name);
// The drawn image of a name, ignoring any resource file (the generator of
// the committed resources uses it).
QImage drawn(const QString& name);

}  // namespace markerimages
