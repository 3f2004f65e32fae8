#pragma once
// The symbol picker: the catalogue by group, each symbol with its icon and
// name. Picking one closes the picker and arms the symbol tool on the
// drawing screen that made it, so the next tap places that symbol.
#include <QPointer>
#include <QSizeF>

#include "platform/ui/Screen.h"

#include <QTreeWidget>
class QTreeWidgetItem;
class QVPdfContainerVC;

class QVSymbolSelectionVC : public ui::Screen {
  Q_OBJECT
 public:
  // A fresh picker for the drawing screen, kept as the one instance() returns.
  static QVSymbolSelectionVC* newInstance(QVPdfContainerVC* drawing);
  static QVSymbolSelectionVC* instance();

  void loadLayout(bool phone) override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void didReceiveMemoryWarning() override;
  void addTopBarButtons();
  void updateAllTextsAsPerLanguage();
  QSizeF preferredContentSize() const;

  // The table: sections are groups, rows their symbols.
  int numberOfSectionsInTableView() const;
  QString titleForHeaderInSection(int section) const;
  int numberOfRowsInSection(int section) const;
  void didSelectRowAtIndexPath(int section, int row);
  bool canEditRowAtIndexPath(int, int) const { return false; }
  QTreeWidget* tvwPlacemarks() const { return tvwPlacemarks_; }

 private:
  explicit QVSymbolSelectionVC(QVPdfContainerVC* drawing) : drawing_(drawing) {}
  void reloadTable();
  void fillCell(QTreeWidgetItem* cell, int section, int row) const;

  QPointer<QVPdfContainerVC> drawing_;
  QPointer<QTreeWidget> tvwPlacemarks_;
};
