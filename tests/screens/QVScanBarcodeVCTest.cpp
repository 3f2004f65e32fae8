// The scan screen's reading of a decoded text: which texts are look-up
// addresses, the drawing-name prefix and the company added to the query.
#include <gtest/gtest.h>

#include "screens/QVScanBarcodeVC.h"

namespace {

TEST(QVScanBarcodeVCTest, LookUpAddressesMatchTheBaseExactly) {
  const QString base = "https://codes.example.org:8443";
  const std::vector<std::pair<QString, bool>> cases = {
      {base + "/find?code=12", true},
      {base + "?code=12", true},
      {base + "/find?code=", true},
      {"https://codes.example.org:8443/?x=1&y=2?code=7", true},
      {"HTTPS://codes.example.org:8443/find?code=12", false},
      {"https://Codes.example.org:8443/find?code=12", false},
      {"https://codes.example.org:84430/find?code=12", false},
      {"https://codes.example.org:8443.evil.net/find?code=12", false},
      {"https://codes.example.org:8443@evil.net/find?code=12", false},
      {"https://me:pw@codes.example.org:8443/find?code=12", false},
      {"http://codes.example.org:8443/find?code=12", false},
      {base + "/find?id=12", false},
      {base, false},
      {"12345678", false},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(QVScanBarcodeVC::isLookupAddress(text, base), expected) << text.toStdString();
  // A base written with its slash is the same base; no base matches nothing.
  EXPECT_TRUE(QVScanBarcodeVC::isLookupAddress(base + "/find?code=12", base + "/"));
  EXPECT_FALSE(QVScanBarcodeVC::isLookupAddress(base + "/find?code=12", ""));
}

TEST(QVScanBarcodeVCTest, PrefixIsOneSafeNameAndTheCompanyGoesBeforeTheFragment) {
  const std::vector<std::pair<QString, QString>> prefixes = {
      {"http://h/l?code=F-201", "F-201"},
      {"http://h/l?code=", ""},
      {"http://h/l?code=../../etc/passwd", "passwd"},
      {"http://h/l?code=a\\b\\..", ""},
      {"http://h/l?code=..", ""},
      {"http://h/l?code=7?code=8", "7?code=8"},
  };
  for (const auto& [text, expected] : prefixes) {
    EXPECT_EQ(QVScanBarcodeVC::drawingNamePrefix(text), expected) << text.toStdString();
    EXPECT_FALSE(QVScanBarcodeVC::drawingNamePrefix(text).isNull());
  }
  EXPECT_EQ(QVScanBarcodeVC::withCompanyId("http://h/l?code=1", "42"), "http://h/l?code=1&companyId=42");
  EXPECT_EQ(QVScanBarcodeVC::withCompanyId("http://h/l?code=1#top", "4 2&x=#"),
            "http://h/l?code=1&companyId=4%202%26x%3D%23#top");
}

}  // namespace
