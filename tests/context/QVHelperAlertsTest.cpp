// The context's alert makers: title, button texts and order, tag and
// delegate; shown at once and answered later.
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "support/Input.h"
#include "support/FreshContext.h"
#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "platform/Device.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "support/QtPrint.h"
#include "support/Wait.h"

namespace {

class Answers : public QObject, public ui::AlertDelegate {
 public:
  void alertView(ui::Alert& alert, int index) override { got << qMakePair(alert.tag(), index); }
  QList<QPair<int, int>> got;
};

class QVHelperAlertsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device::setCurrent(*device::profileNamed("tablet"));
    testsupport::freshContext();
    QVHelper::instance()->setDeviceTypeAndIsValid();
    ui::Window::instance()->show();
  }
  void TearDown() override {
    testsupport::dismissAlerts();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    device::setCurrent(*device::profileNamed("tablet"));
  }
};

TEST_F(QVHelperAlertsTest, InformationHasTheTitleAndOneButtonThatOnlyCloses) {
  ui::Alert* alert = QVHelper::instance()->showInformationMessage("Nothing to export");
  ASSERT_EQ(ui::Alert::topAlert(), alert);
  EXPECT_EQ(alert->title(), "Pelko Zezare");
  EXPECT_EQ(alert->message(), "Nothing to export");
  ASSERT_EQ(alert->numberOfButtons(), 1);
  EXPECT_EQ(alert->buttonTitleAtIndex(0), tr5("10005"));
  EXPECT_NE(tr5("10005"), "10005") << "the text comes from the language table";
  EXPECT_EQ(alert->tag(), 0);
  EXPECT_EQ(alert->delegate(), nullptr);
  QTest::mouseClick(alert->buttonAt(0), Qt::LeftButton);
  EXPECT_EQ(ui::Alert::topAlert(), nullptr);
}

TEST_F(QVHelperAlertsTest, PhoneAlertsCarryTheShortTitle) {
  device::setCurrent(*device::profileNamed("phone"));
  QVHelper::instance()->setDeviceTypeAndIsValid();
  EXPECT_EQ(QVHelper::instance()->showInformationMessage("x")->title(), "Pelko");
}

TEST_F(QVHelperAlertsTest, QuestionAnswersReachTheDelegateWithTheirTagAndYesIsZero) {
  Answers answers;
  QVHelper* h = QVHelper::instance();
  ui::Alert* remove = h->showQuestionMessageYesNo("Remove all?", &answers, 6);
  EXPECT_EQ(remove->buttonTitleAtIndex(0), tr5("10000"));
  EXPECT_EQ(remove->buttonTitleAtIndex(1), tr5("10001"));
  EXPECT_EQ(remove->cancelButtonIndex(), 0);
  ui::Alert* logout = h->showQuestionMessageYesNo("Log out?", &answers, 2);
  EXPECT_EQ(ui::Alert::openAlerts().size(), 2) << "shown at once, without waiting";
  QTest::mouseClick(logout->buttonAt(0), Qt::LeftButton);
  remove->clickButton(1);
  EXPECT_EQ(answers.got, (QList<QPair<int, int>>{{2, 0}, {6, 1}}));

  h->showQuestionMessageWith2Buttons("Sync from?", "Server", "Cloud", &answers, 9);
  ui::Alert* two = ui::Alert::topAlert();
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->buttonTitleAtIndex(0), "Server");
  EXPECT_EQ(two->buttonTitleAtIndex(1), "Cloud");
  EXPECT_EQ(two->title(), "Pelko Zezare");
  two->clickButton(1);
  EXPECT_EQ(answers.got.last(), qMakePair(9, 1));
}

TEST_F(QVHelperAlertsTest, TimersKeepRunningWhileAQuestionWaits) {
  Answers answers;
  QVHelper::instance()->showQuestionMessageYesNo("Remove all?", &answers, 6);
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(5);
  // Generous under load: what matters is that ticks arrive at all while the
  // question is open.
  EXPECT_TRUE(testsupport::waitFor([&] { return ticks > 2; }, 10000));
  EXPECT_TRUE(answers.got.isEmpty());
}

}  // namespace
