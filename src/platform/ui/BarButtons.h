#pragma once
// The bar-button factory of the navigation bars and toolbars.

#include <QString>
#include <functional>

class QToolButton;
class QWidget;

namespace ui {

// A 25-point bar item around a 24 x 23 button showing the named image of the
// resources' "images" folder.
QToolButton* barButtonWithImage(const QString& imageName, std::function<void()> action,
                                QWidget* parent = nullptr);
void updateBarButtonImage(const QString& imageName, QToolButton* barButton);
QToolButton* barButtonWithTitle(const QString& title, std::function<void()> action,
                                QWidget* parent = nullptr);
// A bar item of a system kind (QStyle::StandardPixmap).
QToolButton* barButtonOfSystemItem(int systemItem, std::function<void()> action, QWidget* parent = nullptr);

}  // namespace ui
