#pragma once
// The toolbox: a panel at the left edge with the seven tool buttons. It
// rests almost off the screen with only its handle strip showing; a tap on
// the handle slides it in, and it slides out again three seconds after it
// was opened or after the last tool button. Tools the login reply does not
// allow are dimmed and take no taps.

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include <QLabel>
#include <QPushButton>

namespace gesture {
class GestureHost;
class TapRecognizer;
}  // namespace gesture

class QVToolBarVC : public QWidget {
  Q_OBJECT
 public:
  // The drawing screen's tool commands the buttons call.
  struct Actions {
    std::function<void()> drawNormalShape, markShape, drawArea, drawRuler, drawLine, drawText, placeCamera;
  };

  // The panel inside the drawing screen's view (its parent).
  static QVToolBarVC* newInstance(QWidget* drawingScreenView);
  explicit QVToolBarVC(QWidget* drawingScreenView);
  ~QVToolBarVC() override;

  Actions& actions() { return actions_; }

  void viewDidLoad();
  void disableCommands();
  void showHideToolbar();
  void hideToolbar();
  void handleSingleTap();
  void startTimer();
  void stopTimer();
  void timerTriggered();
  void didReceiveMemoryWarning();

  void btnDrawShape_click();
  void btnMarkShape_click();
  void btnDrawArea_click();
  void btnDrawRuler_click();
  void btnDrawLine_click();
  void btnDrawText_click();
  void btnCameraPlacement_click();

  bool isShown() const { return x() == 0; }
  bool isTimerRunning() const { return timer_ && timer_->isActive(); }
  int timerIntervalMs() const { return autoHideMs_; }
  // From the next opening on (tests shorten it).
  void setTimerIntervalMs(int ms) { autoHideMs_ = ms; }

  // Outlets.
  QLabel* imvToolbox() const { return imvToolbox_; }
  QPushButton* btnDrawShape() const { return btnDrawShape_; }
  QPushButton* btnMarkShape() const { return btnMarkShape_; }
  QPushButton* btnDrawArea() const { return btnDrawArea_; }
  QPushButton* btnDrawRuler() const { return btnDrawRuler_; }
  QPushButton* btnDrawLine() const { return btnDrawLine_; }
  QPushButton* btnDrawText() const { return btnDrawText_; }
  QPushButton* btnCameraPlacement() const { return btnCameraPlacement_; }
  gesture::TapRecognizer* handleTapRecognizer() const { return handleTap_.get(); }
  gesture::GestureHost* handleGestureHost() const { return handleHost_.get(); }

  static constexpr int kAutoHideMs = 3000;

 private:
  void buildLayout();
  void press(const std::function<void()>& command);
  bool phone() const;

  Actions actions_;
  QPointer<QLabel> imvToolbox_;
  QPointer<QPushButton> btnDrawShape_, btnMarkShape_, btnDrawArea_, btnDrawRuler_, btnDrawLine_, btnDrawText_,
      btnCameraPlacement_;
  // The run loop's timer; the panel only refers to it.
  QPointer<QTimer> timer_;
  int autoHideMs_ = kAutoHideMs;
  std::unique_ptr<gesture::TapRecognizer> handleTap_;
  std::unique_ptr<gesture::GestureHost> handleHost_;
};
