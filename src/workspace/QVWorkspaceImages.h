#pragma once
// The images of the toolbox and the colour panel, drawn in code so they stay
// sharp at any size.

#include <QPixmap>
#include <QSize>

namespace workspaceImages {

enum class Tool { DrawShape, MarkShape, DrawArea, DrawRuler, DrawLine, DrawText, Camera };

QPixmap toolIcon(Tool tool, QSize size);
// The toolbox's handle: a tab with grip lines.
QPixmap toolboxHandle(QSize size);
// A plus or minus sign for the line-width control.
QPixmap widthStepIcon(bool plus, QSize size);

}  // namespace workspaceImages
