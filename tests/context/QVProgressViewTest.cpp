// The progress box: its sizes, the input it keeps from the root screen, and
// its place when the device turns or the root changes.
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "support/Input.h"
#include "support/FreshContext.h"
#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "context/QVProgressView.h"
#include "platform/Device.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "support/QtPrint.h"

namespace {

// A root screen with a button, a text field and wheel counting.
class Root : public ui::Screen {
 public:
  Root() {
    auto* column = new QVBoxLayout(this);
    button = new QPushButton("Tap", this);
    field = new QLineEdit(this);
    column->addWidget(button);
    column->addWidget(field);
    QObject::connect(button, &QPushButton::clicked, [this] { ++taps; });
  }
  void wheelEvent(QWheelEvent* e) override {
    ++wheels;
    e->accept();
  }
  QPushButton* button;
  QLineEdit* field;
  int taps = 0;
  int wheels = 0;
};

class QVProgressViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device::setCurrent(*device::profileNamed("tablet"));
    testsupport::freshContext();
    QVHelper::instance()->setDeviceTypeAndIsValid();
    window = ui::Window::instance();
    window->setOrientation(1);
    window->applyDeviceProfile();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
  void TearDown() override {
    testsupport::dismissAlerts();
    delete box.data();
    window->setRootScreen(nullptr);
    window->setOrientation(1);
    device::setCurrent(*device::profileNamed("tablet"));
    window->applyDeviceProfile();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  static void wheel(QWidget* w) {
    QWheelEvent e(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
  }

  ui::Window* window = nullptr;
  QPointer<QVProgressView> box;
};

TEST_F(QVProgressViewTest, SizesForTabletAndPhone) {
  box = QVProgressView::initWithIsShowActivityIndicator(false);
  EXPECT_EQ(box->size(), QSize(320, 120));
  EXPECT_EQ(box->lblTitle()->geometry(), QRect(0, 5, 320, 50));
  EXPECT_EQ(box->lblMessage()->geometry(), QRect(0, 40, 320, 50));
  EXPECT_EQ(box->lblTitle()->text(), tr5("00102"));
  EXPECT_EQ(box->lblMessage()->text(), tr5("00101"));
  EXPECT_EQ(box->lblTitle()->font().pixelSize(), 20);
  EXPECT_TRUE(box->lblTitle()->font().bold());
  ASSERT_NE(box->progressBar(), nullptr);
  EXPECT_EQ(box->progressBar()->geometry(), QRect(20, 95, 280, 30));
  EXPECT_EQ(box->activityIndicator(), nullptr);
  EXPECT_FALSE(box->isVisible()) << "built, not yet shown";
  delete box.data();

  device::setCurrent(*device::profileNamed("phone"));
  QVHelper::instance()->setDeviceTypeAndIsValid();
  box = QVProgressView::initWithIsShowActivityIndicator(true);
  EXPECT_EQ(box->size(), QSize(200, 80));
  EXPECT_EQ(box->lblTitle()->geometry(), QRect(0, 7, 200, 25));
  EXPECT_EQ(box->lblMessage()->geometry(), QRect(0, 24, 200, 25));
  EXPECT_EQ(box->lblMessage()->font().pixelSize(), 10);
  EXPECT_EQ(box->progressBar(), nullptr) << "the spinner style has no bar";
  ASSERT_NE(box->activityIndicator(), nullptr);
  EXPECT_EQ(box->activityIndicator()->geometry(), QRect(80, 40, 40, 40));
  EXPECT_TRUE(box->activityIndicator()->isAnimating());
  box->showProgress(0.5f);  // no effect, no crash
}

TEST_F(QVProgressViewTest, BlocksClicksKeysAndWheelOnTheRootUntilRemoved) {
  auto* root = new Root;
  window->setRootScreen(root);
  root->field->setFocus();
  box = QVProgressView::initWithIsShowActivityIndicator(false);
  box->addToCurrentViewAndDisableAndUpdateTitle("Downloading");
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(box->disabledView(), root);
  EXPECT_EQ(box->lblTitle()->text(), "Downloading");
  EXPECT_EQ(box->progressBar()->value(), 100) << "progress 0.1 of 1000";

  QTest::mouseClick(root->button, Qt::LeftButton);
  QTest::keyClicks(root->field, "abc");
  QTest::keyClick(root->button, Qt::Key_Space);
  wheel(root);
  EXPECT_EQ(root->taps, 0);
  EXPECT_EQ(root->field->text(), "");
  EXPECT_EQ(root->wheels, 0);

  // Alerts above still take taps.
  auto* alert = new ui::Alert("T", "M");
  alert->addButton("OK");
  int answered = 0;
  alert->setHandler([&](ui::Alert&, int) { ++answered; });
  alert->open();
  QTest::mouseClick(alert->buttonAt(0), Qt::LeftButton);
  EXPECT_EQ(answered, 1);

  box->showProgress(0.5f);
  EXPECT_EQ(box->progressBar()->value(), 500);
  box->removeFromCurrentViewAndEnable();
  EXPECT_EQ(box->progressBar()->value(), 1000);
  EXPECT_FALSE(box->isVisible());
  QTest::mouseClick(root->button, Qt::LeftButton);
  QTest::keyClicks(root->field, "abc");
  wheel(root);
  EXPECT_EQ(root->taps, 1);
  EXPECT_EQ(root->field->text(), "abc");
  EXPECT_EQ(root->wheels, 1);
}

TEST_F(QVProgressViewTest, HiddenBoxStillBlocks) {
  auto* root = new Root;
  window->setRootScreen(root);
  box = QVProgressView::initWithIsShowActivityIndicator(true);
  box->addToCurrentViewAndDisableAndUpdateTitle("Wait");
  box->hide();
  QTest::mouseClick(root->button, Qt::LeftButton);
  EXPECT_EQ(root->taps, 0);
  box->show();
  EXPECT_TRUE(box->isVisible());
}

TEST_F(QVProgressViewTest, ReCentresWhenTheDeviceTurns) {
  window->setRootScreen(new Root);
  box = QVProgressView::initWithIsShowActivityIndicator(false);
  box->addToCurrentViewAndDisableAndUpdateTitle("Uploading");
  EXPECT_EQ(box->geometry(), QRect((768 - 320) / 2, (1024 - 120) / 2, 320, 120));
  window->turnDevice();
  EXPECT_EQ(box->geometry(), QRect((1024 - 320) / 2, (768 - 120) / 2, 320, 120));
  window->turnDevice();
  EXPECT_EQ(box->geometry().center(), QRect(0, 0, 768, 1024).center());
}

TEST_F(QVProgressViewTest, AddingOverAnotherRootGivesThePreviousOneItsInputBack) {
  auto* first = new Root;
  first->setRetained(true);
  window->setRootScreen(first);
  box = QVProgressView::initWithIsShowActivityIndicator(false);
  box->addToCurrentViewAndDisableAndUpdateTitle("Login");

  auto* second = new Root;
  second->setRetained(true);
  window->setRootScreen(second);
  EXPECT_FALSE(box->isVisible()) << "the swap takes the box out of sight";
  box->addToCurrentViewAndDisableAndUpdateTitle("Downloading");
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(box->disabledView(), second);

  window->setRootScreen(first);
  QTest::mouseClick(first->button, Qt::LeftButton);
  EXPECT_EQ(first->taps, 1) << "the first root takes input again";
  window->setRootScreen(second);
  QTest::mouseClick(second->button, Qt::LeftButton);
  EXPECT_EQ(second->taps, 0);
  box->removeFromCurrentViewAndEnable();
  window->setRootScreen(nullptr);
  delete first;
  delete second;
}

}  // namespace
