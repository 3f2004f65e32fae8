#pragma once
// The logged-in user's settings and the device as the application context
// keeps them, read at each call.

#include "context/QVHelper.h"
#include "document/QVDrawingSettings.h"

class QVHelperDrawingSettings final : public QVDrawingSettings {
 public:
  const QVSettings* settings() const override { return QVHelper::instance()->settings(); }
  bool isPhone() const override { return QVHelper::instance()->isIPhone(); }

  // It holds nothing, so one serves every canvas.
  static const QVDrawingSettings* shared() {
    static const QVHelperDrawingSettings settings;
    return &settings;
  }
};
