#pragma once
// The room information of the selected rooms area: its room number, name
// and area, in read-only fields. Pushed onto the drawing screen's navigation
// stack from the go-to-form marker of the selection.

#include <QPointer>
#include <memory>

#include "platform/ui/Screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
struct QVPolygon;
class QVSubSymbolsLayer;

class QVPolygonInfoVC : public ui::Screen {
  Q_OBJECT
 public:
  static QVPolygonInfoVC* newInstance();
  static QVPolygonInfoVC* instance();
  // The drawing screen's selection overlay, whose go-to-form marker goes
  // when this screen opens.
  void setSelectionOverlay(std::weak_ptr<QVSubSymbolsLayer> overlay) { overlay_ = std::move(overlay); }

  void loadLayout(bool phone) override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void updateAllTextsAsPerLanguage();
  void showSelectedPolygonInfo(const QVPolygon* polygon);
  void btnBack_Click();
  // The area with exactly one decimal: 12.34 gives "12.3", 12.96 "13.0",
  // "" "0.0"; the text's leading number counts ("12,5" gives "12.0").
  static QString getRoundedAreaValue(const QString& text);

  QLabel* lblRoomNo() const { return lblRoomNo_; }
  QLabel* lblRoomName() const { return lblRoomName_; }
  QLabel* lblArea() const { return lblArea_; }
  QLineEdit* txtRoomNoValue() const { return txtRoomNoValue_; }
  QLineEdit* txtRoomNameValue() const { return txtRoomNameValue_; }
  QLineEdit* txtAreaValue() const { return txtAreaValue_; }

 private:
  QVPolygonInfoVC() = default;
  QPointer<QLabel> lblRoomNo_, lblRoomName_, lblArea_;
  QPointer<QLineEdit> txtRoomNoValue_, txtRoomNameValue_, txtAreaValue_;
  QPointer<QToolButton> btnBack_;
  std::weak_ptr<QVSubSymbolsLayer> overlay_;
};
