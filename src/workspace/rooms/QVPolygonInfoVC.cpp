/*
 * Fills a read-only form with the room data attached to the selected area. The fields are created
 * in loadLayout, emptied and disabled in viewDidLoad, and filled on each appearance from the
 * selection held in the container state. The screen changes neither the selection nor the polygon.
 */
#include "workspace/rooms/QVPolygonInfoVC.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "workspace/QVPdfContainerState.h"
#include "document/QVObjectsContext.h"
#include "document/QVShapeLayer.h"
#include "document/QVSubSymbolsLayer.h"
#include "platform/NumberText.h"
#include "platform/ui/BarButtons.h"
#include "platform/ui/NavigationStack.h"
#include "workspace/rooms/QVXmlReader.h"

namespace {
QPointer<QVPolygonInfoVC>& shared() {
  static QPointer<QVPolygonInfoVC> vc;
  return vc;
}
}  // namespace

QVPolygonInfoVC* QVPolygonInfoVC::newInstance() {
  auto* vc = new QVPolygonInfoVC();
  shared() = vc;
  return vc;
}

// The shared pointer clears itself when the screen is destroyed, so this makes a new screen then.
QVPolygonInfoVC* QVPolygonInfoVC::instance() { return shared() ? shared().data() : newInstance(); }

void QVPolygonInfoVC::loadLayout(bool) {
  auto* form = new QFormLayout(this);
  form->setContentsMargins(20, 20, 20, 20);
  // Creates one label and field pair and stores both through the references, so the members are
  // set before viewDidLoad uses them.
  auto field = [this, form](QPointer<QLabel>& label, QPointer<QLineEdit>& text, const char* labelName,
                            const char* textName) {
    label = new QLabel(this);
    label->setObjectName(labelName);
    text = new QLineEdit(this);
    text->setObjectName(textName);
    form->addRow(label, text);
  };
  field(lblRoomNo_, txtRoomNoValue_, "lblRoomNo", "txtRoomNoValue");
  field(lblRoomName_, txtRoomNameValue_, "lblRoomName", "txtRoomNameValue");
  field(lblArea_, txtAreaValue_, "lblArea", "txtAreaValue");
}

void QVPolygonInfoVC::viewDidLoad() {
  // The overlay is held weakly: if it is already gone there is no marker to hide. It must be set
  // before the view loads, as this runs just here.
  if (auto overlay = overlay_.lock()) overlay->hideGotoFormImage();
  btnBack_ = ui::barButtonWithTitle(tr5("10013"), [this] { btnBack_Click(); });
  btnBack_->setObjectName("btnBack");
  setLeftBarItems({btnBack_});
  for (QLineEdit* t : {txtRoomNoValue_.data(), txtRoomNameValue_.data(), txtAreaValue_.data()}) {
    t->setText(QString());
    t->setEnabled(false);
  }
}

void QVPolygonInfoVC::viewWillAppear(bool) {
  updateAllTextsAsPerLanguage();
  const QVPdfContainerState* st = QVPdfContainerState::instance();
  // The cast gives null both for no selection and for a selected object that is not a shape.
  const auto* shape = st ? dynamic_cast<const QVShapeLayer*>(st->selectedObject().get()) : nullptr;
  showSelectedPolygonInfo(shape ? shape->polygonInfoFromXml().get() : nullptr);
}

void QVPolygonInfoVC::updateAllTextsAsPerLanguage() {
  setTitle(tr5("01700"));
  lblRoomNo_->setText(tr5("01701"));
  lblRoomName_->setText(tr5("01702"));
  lblArea_->setText(tr5("01703"));
  if (btnBack_) btnBack_->setText(tr5("10013"));
}

// Without a polygon the fields keep their present text. A polygon without area information shows
// "0.0".
void QVPolygonInfoVC::showSelectedPolygonInfo(const QVPolygon* polygon) {
  if (!polygon) return;
  txtRoomNoValue_->setText(polygon->roomNo);
  txtRoomNameValue_->setText(polygon->roomName);
  txtAreaValue_->setText(getRoundedAreaValue(polygon->areaInfo ? polygon->areaInfo->areaValue : QString()));
}

void QVPolygonInfoVC::btnBack_Click() { QVHelper::navigateToPreviousView(navigationStack()); }

QString QVPolygonInfoVC::getRoundedAreaValue(const QString& text) {
  const double v = num::leadingDouble(text);
  // Tests whether the tenths digit is zero after rounding. 7.26 gives 73, remainder 3, so "7.3";
  // 7.04 gives 70, remainder 0, so "7" with ".0" appended.
  if (num::roundToInteger(v * 10) % 10 != 0) return num::fixed(v, 1);
  return num::fixed(v, 0) + QStringLiteral(".0");
}
