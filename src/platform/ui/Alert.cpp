/*
 * Shows a dimmed overlay with a centred box of texts, fields and buttons, and reports which button
 * was tapped. Callers add fields and buttons, then call open(), which puts the alert on a shared
 * list of open alerts and gives it the focus. Mouse taps and the Return and Escape keys end in
 * clickButton(), which tells the listeners and then calls dismiss(). That takes the alert off the
 * list and schedules its deletion, so an alert serves for one showing.
 */
#include "platform/ui/Alert.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/Window.h"

namespace ui {

namespace {
constexpr int kBoxWidth = 280;
constexpr int kMargin = 14;

// Kept in opening order, which makes the last live entry the top alert. The guarded pointers turn
// null when an alert is destroyed, so readers test them before use.
QList<QPointer<Alert>>& registry() {
  static QList<QPointer<Alert>> open;
  return open;
}
}  // namespace

Alert::Alert(const QString& title, const QString& message, QWidget* parent)
    : QWidget(parent ? parent : Window::instance()) {
  setObjectName("alert");
  hide();
  box_ = new QWidget(this);
  box_->setObjectName("alertBox");
  box_->setAutoFillBackground(true);
  box_->setFixedWidth(kBoxWidth);
  auto* column = new QVBoxLayout(box_);
  column->setContentsMargins(kMargin, kMargin, kMargin, 10);
  title_ = new QLabel(title, box_);
  title_->setObjectName("alertTitle");
  title_->setAlignment(Qt::AlignCenter);
  title_->setWordWrap(true);
  QFont f = title_->font();
  f.setBold(true);
  title_->setFont(f);
  message_ = new QLabel(message, box_);
  message_->setObjectName("alertMessage");
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  message_->setVisible(!message.isEmpty());
  fieldsBox_ = new QVBoxLayout;
  buttonsRow_ = new QBoxLayout(QBoxLayout::LeftToRight);
  buttonsRow_->setSpacing(6);
  column->addWidget(title_);
  column->addWidget(message_);
  column->addLayout(fieldsBox_);
  column->addSpacing(6);
  column->addLayout(buttonsRow_);
  if (parentWidget()) parentWidget()->installEventFilter(this);
}

Alert::~Alert() {
  registry().removeIf([this](const QPointer<Alert>& a) { return a.isNull() || a.data() == this; });
}

QString Alert::title() const { return title_->text(); }
QString Alert::message() const { return message_->text(); }

void Alert::setMessage(const QString& message) {
  message_->setText(message);
  message_->setVisible(!message.isEmpty());
}

// The cast finds out whether the delegate is also a QObject. If it is not, nothing here notices
// its end, and it has to outlive the alert or be replaced first. delegateGuarded_ tells a delegate
// that was never guarded from one that is gone, since the guard is null in both cases.
void Alert::setDelegate(AlertDelegate* delegate) {
  delegate_ = delegate;
  delegateGuard_ = dynamic_cast<QObject*>(delegate);
  delegateGuarded_ = !delegateGuard_.isNull();
}

AlertDelegate* Alert::delegate() const {
  if (delegateGuarded_ && delegateGuard_.isNull()) return nullptr;
  return delegate_;
}

// The index is captured for the click and stays the same whatever place the button takes in the
// row. rules_ gets an empty entry at the same time because applyRules() reads both lists with one
// index.
int Alert::addButton(const QString& text) {
  const int index = static_cast<int>(buttons_.size());
  auto* b = new QPushButton(text, box_);
  b->setObjectName(QStringLiteral("alertButton%1").arg(index));
  connect(b, &QPushButton::clicked, this, [this, index] { clickButton(index); });
  buttons_ << b;
  rules_ << nullptr;
  relayoutButtons();
  return index;
}

QString Alert::buttonTitleAtIndex(int index) const {
  return (index >= 0 && index < buttons_.size()) ? buttons_[index]->text() : QString();
}

QPushButton* Alert::buttonAt(int index) const {
  return (index >= 0 && index < buttons_.size()) ? buttons_[index] : nullptr;
}

void Alert::setCancelButtonIndex(int index) {
  cancelIndex_ = index;
  relayoutButtons();
}

// Reorders what is seen, not the indices: with buttons 0, 1, 2 and cancel index 1, a row reads 1,
// 0, 2 and a column 0, 2, 1. Deleting a layout item leaves its button alive in box_.
void Alert::relayoutButtons() {
  while (QLayoutItem* item = buttonsRow_->takeAt(0)) delete item;
  // Side by side while every text fits whole; otherwise one button a line,
  // each as wide as the box, the cancel button at the bottom.
  int needed = 0;
  for (QPushButton* b : buttons_) needed += b->sizeHint().width();
  if (buttons_.size() > 1) needed += buttonsRow_->spacing() * int(buttons_.size() - 1);
  // The limit is 280 - 2 * 14 = 252. Two buttons of 120 need 246 with the spacing of 6 and share a
  // line; two of 125 need 256 and are stacked.
  const bool row = needed <= kBoxWidth - 2 * kMargin;
  buttonsRow_->setDirection(row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  const bool hasCancel = cancelIndex_ >= 0 && cancelIndex_ < buttons_.size();
  if (row && hasCancel) buttonsRow_->addWidget(buttons_[cancelIndex_]);
  for (int i = 0; i < buttons_.size(); ++i)
    if (i != cancelIndex_ || !hasCancel) buttonsRow_->addWidget(buttons_[i]);
  if (!row && hasCancel) buttonsRow_->addWidget(buttons_[cancelIndex_]);
}

QLineEdit* Alert::addTextField(const QString& placeholder, bool secure) {
  auto* field = new QLineEdit(box_);
  field->setObjectName(QStringLiteral("alertField%1").arg(fields_.size()));
  field->setPlaceholderText(placeholder);
  if (secure) field->setEchoMode(QLineEdit::Password);
  connect(field, &QLineEdit::textChanged, this, &Alert::applyRules);
  fieldsBox_->addWidget(field);
  fields_ << field;
  return field;
}

QLineEdit* Alert::textFieldAtIndex(int index) const {
  return (index >= 0 && index < fields_.size()) ? fields_[index] : nullptr;
}

void Alert::setButtonEnabledRule(int index, std::function<bool(const Alert&)> rule) {
  if (index < 0 || index >= rules_.size()) return;
  rules_[index] = std::move(rule);
  applyRules();
}

void Alert::applyRules() {
  for (int i = 0; i < buttons_.size(); ++i)
    if (rules_[i]) buttons_[i]->setEnabled(rules_[i](*this));
}

void Alert::fitToParent() {
  if (!parentWidget()) return;
  setGeometry(parentWidget()->rect());
  box_->adjustSize();
  box_->move((width() - box_->width()) / 2, (height() - box_->height()) / 2);
}

void Alert::open() {
  if (open_) return;
  open_ = true;
  registry() << this;
  applyRules();
  relayoutButtons();
  fitToParent();
  show();
  raise();
  // Without fields or buttons the alert takes the focus itself, so that keys still reach
  // keyPressEvent().
  if (!fields_.isEmpty()) fields_.first()->setFocus();
  else if (!buttons_.isEmpty()) buttons_.last()->setFocus();
  else setFocus();
}

void Alert::clickButton(int index) {
  if (!open_ || answered_ || index < 0 || index >= buttons_.size() || !buttons_[index]->isEnabled())
    return;
  // Set before the listeners run, so a second tap made from within one of them is ignored.
  answered_ = true;
  emit clicked(index);
  // Asked for after the signal, since a slot may have destroyed the delegate.
  if (AlertDelegate* d = delegate()) d->alertView(*this, index);
  if (handler_) handler_(*this, index);
  dismiss();
}

void Alert::dismiss() {
  if (!open_) return;
  open_ = false;
  registry().removeIf([this](const QPointer<Alert>& a) { return a.isNull() || a.data() == this; });
  hide();
  // Deferred because this can run inside the clicked signal of a button the alert owns.
  deleteLater();
}

QList<Alert*> Alert::openAlerts() {
  QList<Alert*> out;
  for (const auto& a : registry())
    if (a && a->isOpen()) out << a.data();
  return out;
}

Alert* Alert::topAlert() {
  const auto all = openAlerts();
  return all.isEmpty() ? nullptr : all.last();
}

bool Alert::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize && open_) fitToParent();
  return QWidget::eventFilter(watched, event);
}

void Alert::keyPressEvent(QKeyEvent* event) {
  // The fields and buttons leave these keys to the alert.
  const int key = event->key();
  // Enter on the keypad comes with KeypadModifier, so that one has to count as plain; with Control
  // or Alt the key goes on to the base class.
  const bool plain = !(event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier));
  if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter) && defaultIndex_ >= 0) {
    clickButton(defaultIndex_);
    event->accept();
    return;
  }
  if (plain && key == Qt::Key_Escape && escapeIndex_ >= 0) {
    clickButton(escapeIndex_);
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void Alert::paintEvent(QPaintEvent*) {
  // The dimmed backdrop takes every tap that misses the box.
  QPainter p(this);
  p.fillRect(rect(), QColor(0, 0, 0, 90));
}

}  // namespace ui
