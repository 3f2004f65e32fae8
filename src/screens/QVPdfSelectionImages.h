#pragma once
// The file browser's images, drawn in code: the row icons of a folder and a
// drawing, and the bar images used on the phone in portrait.

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace pdfSelectionImages {

// "icon_folder.png", "icon_file.png": 30 x 30 points.
QPixmap folderIcon(QSize size = QSize(30, 30));
QPixmap fileIcon(QSize size = QSize(30, 30));
// "barButtonBack.png", "barButtonScan.png", "barButtonPhoto.png",
// "barButtonClose.png", "barButtonSync.png": 24 x 23 points. Any other name
// gives a null pixmap.
QPixmap barButtonImage(const QString& name, QSize size = QSize(24, 23));
QIcon barButtonIcon(const QString& name);

}  // namespace pdfSelectionImages
