#pragma once
// Sets the drawing state the annotation objects read (scales, units, tool,
// device) and puts the defaults back after each test.

#include "document/DocumentContext.h"
#include "platform/Device.h"

#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>
#include <string>

class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedDevice_ = device::current();
    docctx::state() = docctx::State{};
    setPhone(false);
  }
  void TearDown() override {
    docctx::state() = docctx::State{};
    device::setCurrent(savedDevice_);
  }

  static void setPhone(bool phone) { device::setCurrent(*device::profileNamed(phone ? "phone" : "tablet")); }
  // Zoom factor k relative to the fit scale.
  static void setZoom(double k) {
    docctx::state().pdfScale = k;
    docctx::state().pdfScaleToScale1 = 1.0;
  }
  static void setScales(double pdfScaleToScale1, double fromPlist) {
    docctx::state().pdfScale = 1.0 / pdfScaleToScale1;
    docctx::state().pdfScaleToScale1 = pdfScaleToScale1;
    docctx::state().pdfScaleToScale1FromPlist = fromPlist;
  }
  static void setDrawingScale(double mmPerUnit) { docctx::state().userDrawingScale = mmPerUnit; }
  static void setMetric(bool m) { docctx::state().isMetric = m; }
  static void setCommand(int c) { docctx::state().currentCommand = c; }
  static void setFingerGap(int g) { docctx::state().fingerToPointGap = g; }
  static void setViewRotation(double r) { docctx::state().viewRotation = r; }

 private:
  device::Profile savedDevice_;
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
