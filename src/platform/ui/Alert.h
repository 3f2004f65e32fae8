#pragma once
// A modeless alert over the window: a title, a message, optional text
// fields and buttons numbered in the order they were added. It is shown with
// open() and never runs an event loop of its own, so timers keep running.
// The tapped index goes to the delegate (or handler) with the alert, whose
// tag tells which question was answered; then the alert closes itself.

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QBoxLayout;

namespace ui {

class Alert;

class AlertDelegate {
 public:
  virtual ~AlertDelegate() = default;
  virtual void alertView(Alert& alert, int clickedButtonAtIndex) = 0;
};

class Alert : public QWidget {
  Q_OBJECT
 public:
  // The alert lies in the device window (or in parent, when given).
  Alert(const QString& title, const QString& message, QWidget* parent = nullptr);
  ~Alert() override;

  QString title() const;
  QString message() const;
  void setMessage(const QString& message);

  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

  // A delegate that is a QObject is guarded: once it is gone, answers are
  // dropped.
  void setDelegate(AlertDelegate* delegate);
  AlertDelegate* delegate() const;
  void setHandler(std::function<void(Alert&, int)> handler) { handler_ = std::move(handler); }

  // Returns the new button's index.
  int addButton(const QString& text);
  int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
  QString buttonTitleAtIndex(int index) const;
  QPushButton* buttonAt(int index) const;
  // The cancel position is the left-most place in the button row (the
  // bottom one when the buttons do not fit side by side and stand in a
  // column).
  void setCancelButtonIndex(int index);
  int cancelButtonIndex() const { return cancelIndex_; }

  // Keys of a dialog: Return or Enter taps the default button, Escape the
  // escape button (as a tap, so a disabled button takes neither). -1, the
  // default, leaves the key alone: a question says which answer a key may
  // give.
  void setDefaultButtonIndex(int index) { defaultIndex_ = index; }
  int defaultButtonIndex() const { return defaultIndex_; }
  void setEscapeButtonIndex(int index) { escapeIndex_ = index; }
  int escapeButtonIndex() const { return escapeIndex_; }

  QLineEdit* addTextField(const QString& placeholder = {}, bool secure = false);
  QLineEdit* textFieldAtIndex(int index) const;
  int numberOfTextFields() const { return static_cast<int>(fields_.size()); }
  // Re-evaluated whenever a text field changes (and on open): whether the
  // button may be tapped.
  void setButtonEnabledRule(int index, std::function<bool(const Alert&)> rule);

  void open();
  bool isOpen() const { return open_; }
  // A tap on the button: the delegate hears the index, then the alert closes.
  // A disabled button or an index out of range does nothing.
  void clickButton(int index);
  // Closes without an answer.
  void dismiss();

  // Open alerts, oldest first; the last one is on top.
  static QList<Alert*> openAlerts();
  static Alert* topAlert();

 signals:
  void clicked(int index);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void relayoutButtons();
  void applyRules();
  void fitToParent();

  int tag_ = 0;
  int cancelIndex_ = -1;
  int defaultIndex_ = -1;
  int escapeIndex_ = -1;
  bool open_ = false;
  bool answered_ = false;
  AlertDelegate* delegate_ = nullptr;
  QPointer<QObject> delegateGuard_;
  bool delegateGuarded_ = false;
  std::function<void(Alert&, int)> handler_;
  QWidget* box_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* message_ = nullptr;
  QVBoxLayout* fieldsBox_ = nullptr;
  QBoxLayout* buttonsRow_ = nullptr;
  QList<QPushButton*> buttons_;
  QList<QLineEdit*> fields_;
  QList<std::function<bool(const Alert&)>> rules_;
};

}  // namespace ui
