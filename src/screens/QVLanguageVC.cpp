/*
 * Lists the available languages with small painted flags and switches the application to the one
 * tapped. viewWillAppear fills the list from the settings' language codes, and a click passes its
 * row through tableViewDidSelectRow to updateAllAsPerSelectedLanguage. The settings screen that
 * owns the choice closes the list, redraws its own texts and is marked as changed. Rows are
 * matched to languages by position, so the code array must keep its order while the list is shown.
 */
#include "screens/QVLanguageVC.h"

#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "context/QVSettings.h"
#include "screens/QVSettingsVC.h"

namespace {

QVSettings* settings() { return QVHelper::instance()->settings(); }

constexpr int kRowHeight = 44;

// A cross flag: a field with a cross whose upright stands off the centre.
void paintCross(QPainter& p, const QRect& r, const QColor& field, const QColor& cross, int barWidth) {
  p.fillRect(r, field);
  // On a 30 by 20 flag with a bar of 4, x is 9 - 2 = 7 and y is 10 - 2 = 8, so the upright covers
  // columns 7 to 10 and the crossbar rows 8 to 11.
  const int x = r.left() + r.width() * 5 / 16 - barWidth / 2;
  const int y = r.top() + r.height() / 2 - barWidth / 2;
  p.fillRect(QRect(x, r.top(), barWidth, r.height()), cross);
  p.fillRect(QRect(r.left(), y, r.width(), barWidth), cross);
}

// Blue field, white and red saltire, white and red cross.
void paintUnion(QPainter& p, const QRect& r) {
  p.fillRect(r, QColor(1, 33, 105));
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::white, r.height() / 4.0));
  // QRect's right and bottom are the last pixels inside, 29 and 19 here, so the added point
  // carries the diagonals to the true corners.
  p.drawLine(r.topLeft(), r.bottomRight() + QPoint(1, 1));
  p.drawLine(r.bottomLeft() + QPoint(0, 1), r.topRight() + QPoint(1, 0));
  p.setPen(QPen(QColor(200, 16, 46), r.height() / 10.0));
  p.drawLine(r.topLeft(), r.bottomRight() + QPoint(1, 1));
  p.drawLine(r.bottomLeft() + QPoint(0, 1), r.topRight() + QPoint(1, 0));
  // The painter belongs to the caller, which draws its thin frame after this; smoothing goes off
  // again to keep that frame and the bars sharp.
  p.setRenderHint(QPainter::Antialiasing, false);
  // At a height of 20 the white bar is 6 wide and the red one 4, leaving a white edge of 1 on both
  // sides. Red is painted last, over the white.
  const int w = r.height() / 3, red = r.height() / 5;
  const QPoint c = r.center();
  p.fillRect(QRect(c.x() - w / 2, r.top(), w, r.height()), Qt::white);
  p.fillRect(QRect(r.left(), c.y() - w / 2, r.width(), w), Qt::white);
  p.fillRect(QRect(c.x() - red / 2, r.top(), red, r.height()), QColor(200, 16, 46));
  p.fillRect(QRect(r.left(), c.y() - red / 2, r.width(), red), QColor(200, 16, 46));
}

}  // namespace

QIcon QVLanguageVC::flagOfLanguage(const QString& code) {
  QPixmap pm(30, 20);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  const QRect r = pm.rect();
  // The flag is chosen by the dictionary's value for the code, not by the code itself. With no
  // settings or an unknown code the value is empty and the flag stays grey.
  const QString language = settings() ? settings()->allLanguagesDictionary().value(code) : QString();
  if (language == "sv")
    paintCross(p, r, QColor(0, 106, 167), QColor(254, 204, 0), 4);
  else if (language == "en")
    paintUnion(p, r);
  else
    p.fillRect(r, Qt::lightGray);
  p.setPen(QColor(0, 0, 0, 80));
  // A one-pixel outline reaches one pixel past its rectangle's size, so it is shrunk by one to
  // stay inside the picture.
  p.drawRect(r.adjusted(0, 0, -1, -1));
  return QIcon(pm);
}

QVLanguageVC::QVLanguageVC(QVSettingsVC* settingsScreen) : settingsScreen_(settingsScreen) {
  setObjectName("QVLanguageVC");
}

void QVLanguageVC::loadLayout(bool) {
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  tvwLanguages_ = new QListWidget(this);
  tvwLanguages_->setObjectName("tvwLanguages");
  tvwLanguages_->setSelectionMode(QAbstractItemView::SingleSelection);
  tvwLanguages_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tvwLanguages_->setIconSize(QSize(30, 20));
  tvwLanguages_->setFrameShape(QFrame::NoFrame);
  tvwLanguages_->setStyleSheet(
      "QListWidget::item:selected { background: rgba(0, 0, 255, 64); color: black; }");
  box->addWidget(tvwLanguages_);
  connect(tvwLanguages_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { tableViewDidSelectRow(tvwLanguages_->row(item)); });
}

void QVLanguageVC::viewDidLoad() {
  // Only the phone gets a back button; it closes through the settings screen, as picking a row
  // does.
  if (!QVHelper::instance()->isIPhone()) return;
  QToolButton* back = makeBarButton(tr5("10013"), [this] {
    if (settingsScreen_) settingsScreen_->btnLanguageSelectClose_Click();
  });
  back->setObjectName("btnLanguageBack");
  setLeftBarItems({back});
}

QSize QVLanguageVC::preferredContentSize() const {
  // One row height for each dictionary entry, so three languages give 132. The rows themselves
  // come from the code array, so the two must agree in number for the list to fit.
  return QSize(250, kRowHeight * int(settings()->allLanguagesDictionary().size()));
}

void QVLanguageVC::viewWillAppear(bool) {
  setTitle(tr5("01000"));
  if (!tvwLanguages_) return;
  const QStringList codes = settings()->allLanguageCodesArray();
  // The list is rebuilt at every appearance because its names depend on the current language;
  // clearing first prevents doubled rows.
  tvwLanguages_->clear();
  for (int row = 0; row < codes.size(); ++row) {
    auto* item = new QListWidgetItem(flagOfLanguage(codes[row]), QStringLiteral("    ") + tr5(codes[row]));
    item->setData(Qt::UserRole, codes[row]);
    item->setData(Qt::AccessibleDescriptionRole, QStringLiteral("CellIdentifier%1").arg(row));
    item->setSizeHint(QSize(0, kRowHeight));
    tvwLanguages_->addItem(item);
  }
  // A current language missing from the codes gives -1, and then no row is selected.
  const int current = int(codes.indexOf(settings()->language()));
  if (current >= 0) {
    tvwLanguages_->setCurrentRow(current);
    tvwLanguages_->scrollToItem(tvwLanguages_->item(current), QAbstractItemView::PositionAtCenter);
  }
}

void QVLanguageVC::tableViewDidSelectRow(int row) {
  const QStringList codes = settings()->allLanguageCodesArray();
  if (row < 0 || row >= codes.size()) return;
  // A popped list goes later, so this list is still here for the switch.
  if (settingsScreen_) settingsScreen_->btnLanguageSelectClose_Click();
  updateAllAsPerSelectedLanguage(codes[row]);
}

void QVLanguageVC::updateAllAsPerSelectedLanguage(const QString& code) {
  // The language is set before the settings screen rewrites its texts, which would otherwise still
  // be looked up in the old one. Without a settings screen the switch still happens.
  settings()->setCurrentLanguage(code);
  if (!settingsScreen_) return;
  settingsScreen_->updateAllTextsAsPerLanguage();
  settingsScreen_->setIsSettingsChanged(true);
}
