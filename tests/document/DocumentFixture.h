#pragma once
// The drawing state the annotation objects read (scales, units, tool,
// device), this test's own: objects are made with ctx().

#include "support/FreshContext.h"
#include "support/PlainDrawingSettings.h"
#include "context/QVSettings.h"
#include "document/QVDrawingContext.h"
#include "document/QVObjectsContext.h"
#include "platform/Device.h"

#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>
#include <string>

class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedDevice_ = device::current();
    testsupport::freshContext();
    setPhone(false);
  }
  void TearDown() override {
    testsupport::freshContext();
    device::setCurrent(savedDevice_);
  }

 public:
  // The drawing values linked in, this test's own.
  QVDrawingContext* state() { return &drawing_; }
  // The context the test's objects are made with.
  QVObjectsContext& ctx() { return objects_; }
  QVSettings* settings() { return &settings_.values; }

  void setPhone(bool phone) {
    device::setCurrent(*device::profileNamed(phone ? "phone" : "tablet"));
    settings_.phone = phone;
  }
  // Zoom factor k relative to the fit scale.
  void setZoom(double k) {
    state()->setPdfScale(float(k));
    state()->setPdfScaleToScale1(1.0f);
  }
  void setScales(double pdfScaleToScale1, double fromPlist) {
    state()->setPdfScale(float(1.0 / pdfScaleToScale1));
    state()->setPdfScaleToScale1(float(pdfScaleToScale1));
    state()->setPdfScaleToScale1FromPlist(float(fromPlist));
  }
  void setDrawingScale(double mmPerUnit) { state()->setUserDrawingScale(mmPerUnit); }
  void setMetric(bool m) { settings()->setIsMetric(m); }
  void setCommand(int c) { settings()->setCurrentCommand(c); }
  void setFingerGap(int g) { settings()->setFingerToPointGap(g); }
  void setViewRotation(double r) { settings()->setViewRotation(float(r)); }

 private:
  device::Profile savedDevice_;
  QVDrawingContext drawing_;
  testsupport::PlainDrawingSettings settings_;
  QVObjectsContext objects_{&drawing_, &settings_};
};

// Runs a body under a Swedish locale (decimal comma) as a Swedish desktop
// would set it.
class SwedishLocale {
 public:
  SwedishLocale() : qtDefault_(QLocale()) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    saved_ = old ? old : "C";
    std::setlocale(LC_ALL, "sv_SE.UTF-8");
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
  }
  ~SwedishLocale() {
    std::setlocale(LC_ALL, saved_.c_str());
    QLocale::setDefault(qtDefault_);
  }

 private:
  QLocale qtDefault_;
  std::string saved_;
};
