/*
 * Checks the num functions that turn numbers, colours and points into text and back. The shared
 * expectations in checkTexts run twice, before and after SwedishLocale switches both the C
 * library's locale and Qt's default. The remaining tests cover short, malformed and out-of-range
 * input, and tie colour and point texts to the single-number forms.
 */
#include "platform/NumberText.h"

#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Runs the body under a Swedish locale (decimal comma) where the machine has
// one, as Qt would set it for a Swedish desktop.
class SwedishLocale {
 public:
  SwedishLocale() : qtDefault_(QLocale()) {
    // A null locale only queries. The returned string may be overwritten by the next setlocale
    // call, so it is copied before the switch.
    const char* old = std::setlocale(LC_ALL, nullptr);
    saved_ = old ? old : "C";
    // On failure setlocale returns null and changes nothing; Qt's default is still switched.
    active_ = std::setlocale(LC_ALL, "sv_SE.UTF-8") != nullptr;
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
  }
  ~SwedishLocale() {
    std::setlocale(LC_ALL, saved_.c_str());
    QLocale::setDefault(qtDefault_);
  }
  bool active() const { return active_; }

 private:
  QLocale qtDefault_;
  std::string saved_;
  bool active_ = false;
};

void checkTexts() {
  EXPECT_EQ(num::fixed(1.0), "1.000000");
  EXPECT_EQ(num::fixed(0.123456789, 2), "0.12");
  EXPECT_EQ(num::fixed(1234.56, 1), "1234.6");
  // Commas separate the channels, so a decimal comma would make one channel read as two.
  EXPECT_EQ(num::colorText(1, 0, 0, 1), "1.000000,0.000000,0.000000,1.000000");
  EXPECT_EQ(num::pointText(QPointF(12.5, -3)), "{12.5, -3}");
  EXPECT_EQ(num::parsePoint(u"{12.5, -3}"), QPointF(12.5, -3));
  EXPECT_DOUBLE_EQ(num::leadingDouble(u" 2.75abc"), 2.75);
  auto c = num::parseColor(u"0.5,0.25,1.000000,0.5");
  EXPECT_DOUBLE_EQ(c.g, 0.25);
  EXPECT_DOUBLE_EQ(c.a, 0.5);
}

}  // namespace

TEST(NumberText, FormsAreLocaleIndependent) {
  checkTexts();
  SwedishLocale sv;
  if (!sv.active()) GTEST_LOG_(INFO) << "sv_SE.UTF-8 not installed; only Qt's default locale is Swedish";
  checkTexts();
}

// Missing alpha reads as 1, other missing channels as 0, and finite values are clamped: 2,-1,x,7
// gives 1, 0, 0, 1. Non-finite or overflowing numbers give 0 instead of the nearest bound, even
// for alpha.
TEST(NumberText, ShortColourTextsReadDefaultsAndClamp) {
  struct Case {
    const char16_t* text;
    double r, g, b, a;
  } cases[] = {
      {u"", 0, 0, 0, 1},
      {u"1", 1, 0, 0, 1},
      {u"1,0.5", 1, 0.5, 0, 1},
      {u"0.2,0.3,0.4", 0.2, 0.3, 0.4, 1},
      {u"2,-1,x,7", 1, 0, 0, 1},
      {u"nan,inf,0.5,1e400", 0, 0, 0.5, 0},
  };
  for (const auto& c : cases) {
    auto v = num::parseColor(c.text);
    EXPECT_DOUBLE_EQ(v.r, c.r) << QString::fromUtf16(c.text).toStdString();
    EXPECT_DOUBLE_EQ(v.g, c.g) << QString::fromUtf16(c.text).toStdString();
    EXPECT_DOUBLE_EQ(v.b, c.b) << QString::fromUtf16(c.text).toStdString();
    EXPECT_DOUBLE_EQ(v.a, c.a) << QString::fromUtf16(c.text).toStdString();
  }
}

TEST(NumberText, PointsAndIntegers) {
  EXPECT_FALSE(num::parsePoint(u"12, 3"));
  EXPECT_FALSE(num::parsePoint(u"{nan, 3}"));
  EXPECT_FALSE(num::parsePoint(u"{1}"));
  EXPECT_EQ(num::parsePoint(u"{1e2, .5}"), QPointF(100, 0.5));
  // Shortest text reads back as the same value.
  const float f = 0.1f;
  // f must stay a float: widened to double, it would need 0.10000000149011612 to read back.
  EXPECT_EQ(num::shortest(f), "0.1");
  EXPECT_EQ(num::leadingInteger(u"  -12abc"), -12);
  EXPECT_EQ(num::leadingInteger(u"abc"), 0);
  EXPECT_EQ(num::leadingInteger(u"99999999999999999999"), std::numeric_limits<qint64>::max());
  // A plain cast of NaN or 1e300 to an integer is undefined in C++, hence fixed results: 0 for
  // NaN, otherwise the nearer limit.
  EXPECT_EQ(num::toInteger(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(num::toInteger(1e300), std::numeric_limits<qint64>::max());
  EXPECT_EQ(num::toInteger(-1e300), std::numeric_limits<qint64>::min());
  EXPECT_EQ(num::roundToInteger(2.5), 3);
}

// Colours and points are the texts of their numbers, for every kind of value.
TEST(NumberText, ColorAndPointTextsAreTheirNumbersTexts) {
  const double values[] = {0.0, -0.0, 1.0, 0.1, -2.5, 1e-7, 123456.789, 1e300, -1e308, 5e-324,
                           std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  for (double a : values) {
    for (double b : values) {
      // Comparing texts lets NaN take part, since NaN never equals itself as a number.
      EXPECT_EQ(num::colorText(a, b, a, b),
                num::fixed(a) + ',' + num::fixed(b) + ',' + num::fixed(a) + ',' + num::fixed(b));
      EXPECT_EQ(num::pointText(QPointF(a, b)), '{' + num::shortest(a) + ", " + num::shortest(b) + '}');
    }
  }
}
