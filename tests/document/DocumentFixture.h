#pragma once
// Sets the drawing state the annotation objects read (scales, units, tool,
// device) and puts the defaults back after each test.

#include "support/FreshContext.h"
#include "context/QVHelper.h"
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
    objctx::links() = objctx::Links{};
    objctx::links().drawing = &drawing_;
    setPhone(false);
  }
  void TearDown() override {
    objctx::links() = objctx::Links{};
    testsupport::freshContext();
    device::setCurrent(savedDevice_);
  }


 public:
  // The drawing values linked in, this test's own.
  static QVDrawingContext* state() { return objctx::links().drawing; }
  static QVSettings* settings() { return QVHelper::instance()->settings(); }

  static void setPhone(bool phone) {
    device::setCurrent(*device::profileNamed(phone ? "phone" : "tablet"));
    QVHelper::instance()->setIsIPhone(phone);
  }
  // Zoom factor k relative to the fit scale.
  static void setZoom(double k) {
    state()->setPdfScale(float(k));
    state()->setPdfScaleToScale1(1.0f);
  }
  static void setScales(double pdfScaleToScale1, double fromPlist) {
    state()->setPdfScale(float(1.0 / pdfScaleToScale1));
    state()->setPdfScaleToScale1(float(pdfScaleToScale1));
    state()->setPdfScaleToScale1FromPlist(float(fromPlist));
  }
  static void setDrawingScale(double mmPerUnit) { state()->setUserDrawingScale(mmPerUnit); }
  static void setMetric(bool m) { settings()->setIsMetric(m); }
  static void setCommand(int c) { settings()->setCurrentCommand(c); }
  static void setFingerGap(int g) { settings()->setFingerToPointGap(g); }
  static void setViewRotation(double r) { settings()->setViewRotation(float(r)); }

 private:
  device::Profile savedDevice_;
  QVDrawingContext drawing_;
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
