#pragma once
// Settings and a device kind of the test's own, for the annotation objects.
#include "context/QVSettings.h"
#include "document/QVDrawingSettings.h"

namespace testsupport {

class PlainDrawingSettings final : public QVDrawingSettings {
 public:
  const QVSettings* settings() const override { return &values; }
  bool isPhone() const override { return phone; }

  QVSettings values;
  bool phone = false;
};

}  // namespace testsupport
