/*
 * Fills a two-level tree from the symbol catalogue, with groups as headers and symbols as their
 * children, and hands a clicked symbol to the drawing screen. A cell stores only its section and
 * row; a click looks the symbol up in the catalogue again by these two numbers. The tree must
 * therefore keep the catalogue's order, and needs a reload if that order changes.
 */
#include "workspace/QVSymbolSelectionVC.h"

#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "context/QVSymbolAllGroups.h"
#include "context/QVSymbolInfo.h"
#include "platform/ui/NavigationStack.h"
#include "platform/ui/Popover.h"
#include "workspace/QVPdfContainerState.h"
#include "workspace/QVPDFScrollView.h"  // QVPdfContainerVC.h holds a QPointer to it
#include "workspace/QVPdfContainerVC.h"

namespace {

QPointer<QVSymbolSelectionVC>& kept() {
  static QPointer<QVSymbolSelectionVC> picker;
  return picker;
}

const QVSymbolAllGroups* catalogue() { return QVHelper::instance()->symbolAllGroups(); }
bool isPhone() { return QVHelper::instance()->isIPhone(); }

// Counting up from Qt::UserRole keeps these indexes clear of the roles Qt itself uses for text,
// icon and size hint.
constexpr int kSectionRole = Qt::UserRole + 1;
constexpr int kRowRole = Qt::UserRole + 2;

}  // namespace

QVSymbolSelectionVC* QVSymbolSelectionVC::newInstance(QVPdfContainerVC* drawing) {
  // A picker without a parent widget has no parent to delete it, so it is released here, while one
  // with a parent is left to that parent. The deletion is deferred, so a handler of the old picker
  // that is still running can finish.
  if (kept() && !kept()->parentWidget()) kept()->deleteLater();
  kept() = new QVSymbolSelectionVC(drawing);
  return kept();
}

QVSymbolSelectionVC* QVSymbolSelectionVC::instance() {
  return kept() ? kept().data()
                : newInstance(QVPdfContainerVC::exists() ? QVPdfContainerVC::instance() : nullptr);
}

void QVSymbolSelectionVC::loadLayout(bool) {
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  auto* table = new QTreeWidget(this);
  table->setObjectName("tvwPlacemarks");
  table->setHeaderHidden(true);
  // These three settings make the tree look like a flat table with sections. Only the user is kept
  // from folding groups; setExpanded() in reloadTable still works.
  table->setRootIsDecorated(false);
  table->setItemsExpandable(false);
  table->setIndentation(0);
  table->setIconSize(QSize(40, 40));
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(table, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    if (!item || !item->parent()) return;  // a group's header
    didSelectRowAtIndexPath(item->data(0, kSectionRole).toInt(), item->data(0, kRowRole).toInt());
  });
  box->addWidget(table);
  tvwPlacemarks_ = table;
}

void QVSymbolSelectionVC::viewDidLoad() {
  addTopBarButtons();
  reloadTable();
}

void QVSymbolSelectionVC::addTopBarButtons() {
  QToolButton* close = makeBarButton(tr5(isPhone() ? "10013" : "10002"), [this] {
    if (drawing_) drawing_->btnSymbolsClose_Click();
  });
  close->setObjectName("btnSymbolsClose");
  if (isPhone())
    setLeftBarItems({close});
  else
    setRightBarItems({close});
}

void QVSymbolSelectionVC::updateAllTextsAsPerLanguage() {
  setTitle(tr5("00311"));
  // On a phone the close button is put on the left, so this list can be empty, and first() must
  // not be called on an empty list.
  const auto right = rightBarItems();
  if (!right.isEmpty()) right.first()->setText(tr5("10002"));
}

void QVSymbolSelectionVC::viewWillAppear(bool animated) {
  Screen::viewWillAppear(animated);
  updateAllTextsAsPerLanguage();
  ui::fitEnclosingPopover(this, preferredContentSize());
}

void QVSymbolSelectionVC::didReceiveMemoryWarning() {
  if (tvwPlacemarks_) tvwPlacemarks_->deleteLater();
  // Cleared at once because the weak pointer would stay set until the deferred deletion happens;
  // from here on reloadTable returns early.
  tvwPlacemarks_ = nullptr;
}

// The 50 and 44 must match the size hints set for headers and cells. With 2 groups, 5 symbols and
// a longest text of 20 characters this gives 270 wide and 2 * 50 + 5 * 44 = 320 high.
QSizeF QVSymbolSelectionVC::preferredContentSize() const {
  const QVSymbolAllGroups* g = catalogue();
  if (!g) return QSizeF(0, 0);
  return QSizeF(g->nMaxCharacters() * 13.5, g->groupsCount() * 50.0 + g->allSymbolsCount() * 44.0);
}

int QVSymbolSelectionVC::numberOfSectionsInTableView() const {
  return catalogue() ? catalogue()->groupsCount() : 0;
}

QString QVSymbolSelectionVC::titleForHeaderInSection(int section) const {
  return catalogue() ? catalogue()->getGroupNameAtGroupIndex(section) : QString();
}

int QVSymbolSelectionVC::numberOfRowsInSection(int section) const {
  return catalogue() ? catalogue()->getGroupCountAtGroupIndex(section) : 0;
}

void QVSymbolSelectionVC::fillCell(QTreeWidgetItem* cell, int section, int row) const {
  const auto info = catalogue() ? catalogue()->getSymbolInfoWithIndexPath(section, row) : nullptr;
  // The cell then stays blank but keeps its indexes; a click on it finds no symbol either and only
  // clears the selection.
  if (!info) return;
  // A missing icon file leaves the row without an image.
  const QImage icon(info->symbolPathFile());
  if (!icon.isNull()) cell->setIcon(0, QIcon(QPixmap::fromImage(icon)));
  cell->setText(0, info->symbolName());
  cell->setSizeHint(0, QSize(0, 44));
}

void QVSymbolSelectionVC::reloadTable() {
  if (!tvwPlacemarks_) return;
  tvwPlacemarks_->clear();
  for (int section = 0; section < numberOfSectionsInTableView(); ++section) {
    auto* header = new QTreeWidgetItem(tvwPlacemarks_, {titleForHeaderInSection(section)});
    // Leaving out the selectable flag keeps a header from being highlighted.
    header->setFlags(Qt::ItemIsEnabled);
    QFont bold = header->font(0);
    bold.setBold(true);
    header->setFont(0, bold);
    header->setSizeHint(0, QSize(0, 50));
    for (int row = 0; row < numberOfRowsInSection(section); ++row) {
      auto* cell = new QTreeWidgetItem(header);
      cell->setData(0, kSectionRole, section);
      cell->setData(0, kRowRole, row);
      fillCell(cell, section, row);
    }
    header->setExpanded(true);
  }
}

void QVSymbolSelectionVC::didSelectRowAtIndexPath(int section, int row) {
  const auto info = catalogue() ? catalogue()->getSymbolInfoWithIndexPath(section, row) : nullptr;
  // Closing the picker may delete the table, so the last line goes through a weak local copy.
  QPointer<QTreeWidget> table = tvwPlacemarks_;
  if (drawing_ && info) {
    // The symbol has to be in the drawing's state before placeSymbol() runs, since that call is
    // given no symbol of its own.
    drawing_->state()->setSelectedSymbolToPlace(info);
    drawing_->btnSymbolsClose_Click();
    drawing_->commands().placeSymbol();
  }
  if (table) table->clearSelection();
}
