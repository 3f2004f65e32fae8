#pragma once
// A plain screen that stands in for a root screen whose own layer has not
// registered it yet: a caption on a plain background (the splash image on
// the tablet when the resources hold it).

#include "platform/ui/Screen.h"

class QLabel;

class QVPlaceholderScreen : public ui::Screen {
  Q_OBJECT
 public:
  // kind: "splash", "login", "drawing" or "settings".
  explicit QVPlaceholderScreen(const QString& kind, QWidget* parent = nullptr);
  QString kind() const { return kind_; }

  void loadLayout(bool phone) override;
  void viewWillAppear(bool animated) override;

 private:
  QString kind_;
  QLabel* caption_ = nullptr;
  QLabel* image_ = nullptr;
};
