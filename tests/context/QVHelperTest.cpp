// The context's small utilities: geometry, colour text, rounding, digit test,
// special characters, orientation, identifiers and the masked log.
#include <gtest/gtest.h>

#include <QLocale>
#include <QTimeZone>
#include <cmath>
#include <numbers>

#include "support/FreshContext.h"
#include "context/QVHelper.h"
#include "context/QVLoginCredentialsInfo.h"
#include "context/QVSettings.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/NumberText.h"

namespace {

TEST(QVHelperUtilities, RoundNumberToTensTable) {
  struct Case {
    double value;
    qint64 expected;
  } cases[] = {
      {1234.7, 1230}, {1235.0, 1230}, {1235.1, 1240}, {-1236.0, -1230}, {0.0, 0},
      {9.9, 10},      {5.0, 0},       {-5.5, 0},        {15.5, 20},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QVHelper::getRoundNumberFromDouble(c.value, 10), c.expected) << c.value;
  }
  // Values that cannot become an integer give 0 instead of undefined results.
  EXPECT_EQ(QVHelper::getRoundNumberFromDouble(std::nan(""), 10), 0);
  EXPECT_EQ(QVHelper::getRoundNumberFromDouble(INFINITY, 10), 0);
  EXPECT_EQ(QVHelper::getRoundNumberFromDouble(-INFINITY, 10), 0);
  // A huge finite value clamps and stays a multiple of the step.
  EXPECT_EQ(QVHelper::getRoundNumberFromDouble(1e300, 10) % 10, 0);
}

TEST(QVHelperUtilities, IntegerValueStringTable) {
  struct Case {
    const char* text;
    bool expected;
  } cases[] = {
      {"", false},          {"   ", false},          {"12.5", false}, {"-12", false},
      {"+12", false},       {" 0042 ", true},        {"7", true},     {"123456789012345", true},
      {"1234567890123456", false}, {"12a", false},   {"1 2", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QVHelper::isIntegerValueString2(QString::fromUtf8(c.text)), c.expected) << c.text;
  // Digits of other scripts are not "0123456789".
  EXPECT_FALSE(QVHelper::isIntegerValueString2(QString::fromUtf8("١٢٣")));
}

TEST(QVHelperUtilities, ColourText) {
  EXPECT_EQ(QVHelper::getStringFromColor(QColor::fromRgbF(1, 0, 0, 1)),
            "1.000000,0.000000,0.000000,1.000000");
  EXPECT_EQ(QVHelper::getStringFromColor(QColor::fromRgbF(0, 0, 0, 1)),
            "0.000000,0.000000,0.000000,1.000000");
  // A grey is written in red-green-blue form.
  EXPECT_EQ(QVHelper::getStringFromColor(QColor::fromHsvF(0, 0, 0.5, 1)),
            QVHelper::getStringFromColor(QColor::fromRgbF(0.5, 0.5, 0.5, 1)));

  const QColor c = QVHelper::getColorFromString("0.25,0.5,0.75,0.5");
  EXPECT_NEAR(c.redF(), 0.25, 1e-3);
  EXPECT_NEAR(c.greenF(), 0.5, 1e-3);
  EXPECT_NEAR(c.blueF(), 0.75, 1e-3);
  EXPECT_NEAR(c.alphaF(), 0.5, 1e-3);

  // Short or odd texts: missing colour parts 0, missing alpha 1, clamped.
  const QColor shortText = QVHelper::getColorFromString("1,0.5");
  EXPECT_NEAR(shortText.redF(), 1, 1e-3);
  EXPECT_NEAR(shortText.greenF(), 0.5, 1e-3);
  EXPECT_NEAR(shortText.blueF(), 0, 1e-3);
  EXPECT_NEAR(shortText.alphaF(), 1, 1e-3);
  const QColor wild = QVHelper::getColorFromString("7,-3,abc,2");
  EXPECT_NEAR(wild.redF(), 1, 1e-3);
  EXPECT_NEAR(wild.greenF(), 0, 1e-3);
  EXPECT_NEAR(wild.blueF(), 0, 1e-3);
  EXPECT_NEAR(wild.alphaF(), 1, 1e-3);
  EXPECT_TRUE(QVHelper::getColorFromString("").isValid());
}

TEST(QVHelperUtilities, ColourTextRoundTripsStably) {
  // Common values come back exactly; any text is stable after one trip.
  for (const char* t : {"1.000000,0.000000,0.000000,0.500000", "0.250000,0.750000,0.200000,0.400000",
                        "0.100000,0.000000,1.000000,0.000000"})
    EXPECT_EQ(QVHelper::getStringFromColor(QVHelper::getColorFromString(t)), t);
  for (const char* t : {"0.123456,0.654321,0.999999,0.000001", "0.501961,0.0,1,1"}) {
    const QString once = QVHelper::getStringFromColor(QVHelper::getColorFromString(t));
    EXPECT_EQ(QVHelper::getStringFromColor(QVHelper::getColorFromString(once)), once);
    const num::Rgba a = num::parseColor(QString::fromLatin1(t)), b = num::parseColor(once);
    EXPECT_NEAR(a.r, b.r, 2e-5);
    EXPECT_NEAR(a.g, b.g, 2e-5);
    EXPECT_NEAR(a.a, b.a, 2e-5);
  }
}

TEST(QVHelperUtilities, ColourTextIgnoresProcessLocale) {
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
  EXPECT_EQ(QVHelper::getStringFromColor(QColor::fromRgbF(0, 0, 1, 1)),
            "0.000000,0.000000,1.000000,1.000000");
  QLocale::setDefault(before);
}

TEST(QVHelperUtilities, Geometry) {
  const double pi = std::numbers::pi;
  EXPECT_FLOAT_EQ(QVHelper::getAngle(QPointF(10, 10), QPointF(10, 20)), float(pi / 2));
  EXPECT_FLOAT_EQ(QVHelper::getAngle(QPointF(0, 0), QPointF(-1, 0)), float(pi));
  EXPECT_FLOAT_EQ(QVHelper::getRoation(QPointF(3, 3), QPointF(3, 3)), 0.0f);
  EXPECT_FLOAT_EQ(QVHelper::getRoation(QPointF(0, 0), QPointF(0, 5)), float(pi / 2));
  EXPECT_FLOAT_EQ(QVHelper::getRoation(QPointF(0, 0), QPointF(0, -5)), float(-pi / 2));
  // atan, not atan2: pointing left and down gives the same as right and up.
  EXPECT_FLOAT_EQ(QVHelper::getRoation(QPointF(0, 0), QPointF(-1, -1)), float(pi / 4));
  EXPECT_FLOAT_EQ(QVHelper::getDistance(QPointF(0, 0), QPointF(3, 4)), 5.0f);
  EXPECT_EQ(QVHelper::getMidPoint(QPointF(0, 0), QPointF(4, -2)), QPointF(2, -1));
  const QPointF p = QVHelper::getPoint(QPointF(1, 1), float(pi / 2), 10);
  EXPECT_NEAR(p.x(), 1, 1e-5);
  EXPECT_NEAR(p.y(), 11, 1e-5);
}

TEST(QVHelperUtilities, SpecialCharactersAndSorting) {
  EXPECT_EQ(QVHelper::replaceSpecialCharacters(QString::fromUtf8("Åsa Ärlig Öst: åäö é ü ø")),
            QString::fromUtf8("Asa Arlig Ost: aao é ü ø"));
  EXPECT_EQ(QVHelper::getSortedArrayOfStrings({"beta", "Alpha", "gamma", "alpha2"}, true),
            QStringList({"Alpha", "alpha2", "beta", "gamma"}));
  EXPECT_EQ(QVHelper::getSortedArrayOfStrings({"b", "C", "a"}, false), QStringList({"C", "b", "a"}));
}

TEST(QVHelperUtilities, SmallConversions) {
  EXPECT_EQ(QVHelper::getIntegerFromString("  -42abc"), -42);
  EXPECT_EQ(QVHelper::getIntegerFromString("x1"), 0);
  EXPECT_EQ(QVHelper::getStringFromNSInteger(-7), "-7");
  EXPECT_EQ(QVHelper::getStringIfNil(QString()), "");
  EXPECT_FALSE(QVHelper::getStringIfNil(QString()).isNull());
  EXPECT_EQ(QVHelper::getAllActionsToDisable().size(), 13);
}

TEST(QVHelperUtilities, OrientationAndViewRotation) {
  testsupport::freshContext();
  QVHelper* h = QVHelper::instance();
  const double pi = std::numbers::pi;
  const struct {
    int o;
    double r;
  } table[] = {{1, 0}, {2, pi}, {3, pi / 2}, {4, 3 * pi / 2}, {0, 0}, {7, 0}};
  for (const auto& c : table) {
    h->updateSettingsViewRotationVariable(c.o);
    EXPECT_FLOAT_EQ(h->settings()->viewRotation(), float(c.r)) << c.o;
  }
  device::setOrientation(3);
  EXPECT_TRUE(QVHelper::isLandscapeLeftOrRight());
  EXPECT_FALSE(QVHelper::isPortraitOrUpsideDownMode());
  device::setOrientation(2);
  EXPECT_TRUE(QVHelper::isPortraitOrUpsideDownMode());
  device::setOrientation(1);
}

TEST(QVHelperUtilities, UniqueIdNeverRepeatsWithinARun) {
  testsupport::freshContext();
  const QDateTime fixed = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 45), QTimeZone::utc());
  clk::setSource([fixed] { return fixed; });
  const QString a = QVHelper::getUniqueId();
  const QString b = QVHelper::getUniqueId();
  const QString c = QVHelper::getUniqueId();
  EXPECT_EQ(a, "20240305070809045");
  EXPECT_EQ(b, "20240305070809046");
  EXPECT_EQ(c, "20240305070809047");
  EXPECT_EQ(QVHelper::getCurrentDateTime(), "2024-03-05 07:08:09");
  EXPECT_EQ(QVHelper::getNewPhotoPdfFileName(), "Photo_2024-03-05 07:08:09.pdf");
  clk::setSource({});
}

TEST(QVHelperUtilities, DeviceClassificationTable) {
  testsupport::freshContext();
  const device::Profile saved = device::current();
  struct Case {
    bool phone;
    double scale;
    QSizeF bounds;
    int type;
  } cases[] = {
      {true, 1, {320, 480}, DEVICE_TYPE_IPHONE},
      {true, 2, {320, 480}, DEVICE_TYPE_IPHONE_35_INCH},
      {true, 2, {320, 568}, DEVICE_TYPE_IPHONE_4_INCH},
      {true, 2, {375, 667}, DEVICE_TYPE_UNKNOWN},
      {false, 1, {768, 1024}, DEVICE_TYPE_IPAD},
      {false, 1, {1024, 1366}, DEVICE_TYPE_IPAD},
      {false, 2, {768, 1024}, DEVICE_TYPE_IPAD_RETINA},
      {false, 2, {834, 1112}, DEVICE_TYPE_UNKNOWN},
  };
  for (const auto& c : cases) {
    device::Profile p;
    p.name = "test";
    p.phone = c.phone;
    p.scale = c.scale;
    p.bounds = c.bounds;
    device::setCurrent(p);
    QVHelper* h = QVHelper::instance();
    h->setDeviceType(99);
    EXPECT_TRUE(h->setDeviceTypeAndIsValid());
    EXPECT_EQ(h->deviceType(), c.type) << c.bounds.width() << "x" << c.bounds.height();
    EXPECT_EQ(h->isIPhone(), c.phone);
    EXPECT_EQ(h->getApplicationTitle(), c.phone ? "Pelko" : "Pelko Zezare");
  }
  for (const QString& name : device::profileNames()) {
    device::setCurrent(*device::profileNamed(name));
    QVHelper::instance()->setDeviceTypeAndIsValid();
    EXPECT_NE(QVHelper::instance()->deviceType(), DEVICE_TYPE_UNKNOWN) << name.toStdString();
  }
  device::setCurrent(saved);
}

TEST(QVHelperUtilities, LogMasksPasswords) {
  EXPECT_EQ(QVHelper::maskSecrets("POST login?username=kim&password=s3cret&x=1"),
            "POST login?username=kim&password=***&x=1");
  EXPECT_EQ(QVHelper::maskSecrets("Password=abc def"), "Password=*** def");
  EXPECT_EQ(QVHelper::maskSecrets("GET https://kim:hunter2@host/x"), "GET https://kim:***@host/x");
  EXPECT_EQ(QVHelper::maskSecrets("http://host:8080/scripts/"), "http://host:8080/scripts/");
  // The password in use is masked wherever it shows, also percent-escaped.
  testsupport::freshContext();
  QVHelper::instance()->loginCredentialsInfo()->setPassword("p w&1");
  EXPECT_EQ(QVHelper::maskSecrets("sent p w&1 and p%20w%261"), "sent *** and ***");
  testsupport::freshContext();
}

QStringList g_logged;
void collect(QtMsgType, const QMessageLogContext&, const QString& msg) { g_logged << msg; }

TEST(QVHelperUtilities, LogOnlyInDebugMode) {
  testsupport::freshContext();
  g_logged.clear();
  const QtMessageHandler previous = qInstallMessageHandler(collect);
  QVHelper::printString("quiet");
  QVHelper::instance()->setIsDebugMode(true);
  QVHelper::printString("url?password=x");
  QVHelper::printStringWithPrefix("scale", "2");
  QVHelper::printIntegerWithPrefix("n", 42);
  QVHelper::printFloat(0.5);
  QVHelper::printPoint(QPointF(1, 2.5));
  QVHelper::printRectWithPrefix("r", QRectF(0, 1, 2, 3));
  qInstallMessageHandler(previous);
  testsupport::freshContext();
  EXPECT_EQ(g_logged, QStringList({"url?password=***", "scale: 2", "n: 42", "0.500000", "{1, 2.5}",
                                   "r: {{0, 1}, {2, 3}}"}));
}

}  // namespace
