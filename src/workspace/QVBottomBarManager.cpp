/*
 * Makes one tool button per row of a fixed table and lends chosen ones to a toolbar. createButtons
 * has to run before anything is shown, and again after a phone turns, because it settles whether
 * buttons carry text or images. Callers raise show flags; showButtons then refreshes the mode
 * buttons from the current sketch, puts the flagged buttons in order and hands the list to the
 * sink. Clicks travel back to the target by method name. The title key, image name and tint in use
 * are kept as properties on each button, so they can be read back.
 */
#include "workspace/QVBottomBarManager.h"

#include <QDebug>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QWidget>

#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "context/QVLoginInfo.h"
#include "workspace/QVPdfContainerState.h"
#include "document/QVShapePath.h"

namespace {

// One row per button, found by using the Button value as index, so the rows of kSpecs must stay in
// the order of the enum. The action is the method name called on the target. The Off and On pairs
// are the title keys and images for the two states of a mode button; other buttons repeat the key
// and leave the On image empty.
struct Spec {
  const char* name;
  const char* action;
  const char* keyOff;
  const char* keyOn;
  const char* imageOff;
  const char* imageOn;
};

// In the order the toolbar shows them. An empty image is a system item.
constexpr Spec kSpecs[QVBottomBarManager::ButtonCount] = {
    {"btnLogout", "btnLogout_click", "00009", "00009", "barButtonLogout.png", ""},
    {"btnHelp", "btnHelp_click", "10008", "10008", "barButtonHelp.png", ""},
    {"btnSettings", "btnSettings_click", "10007", "10007", "barButtonSettings.png", ""},
    {"btnGoToForm", "btnGoToForm_click", "00003", "00003", "barButtonGotoForm.png", ""},
    {"btnStartCam", "btnStartCam_click", "00010", "00010", "", ""},
    {"btnLegend", "btnLegend_click", "10016", "10016", "barButtonLegend.png", ""},
    {"btnAdjustPolygons", "btnAdjustPolygons_click", "10017", "10017", "barButtonLegend.png", ""},
    {"btnShowHideArea", "btnShowHideArea_click", "00208", "00209", "barButtonShowArea.png", "barButtonHideArea.png"},
    {"btnOrthoOnOff", "btnOrthoOnOff_click", "00200", "00201", "barButtonOrthoOn.png", "barButtonOrthoOff.png"},
    {"btnLinearOnOff", "btnLinearOnOff_click", "00206", "00207", "barButtzeZarearOn.png", "barButtzeZarearOff.png"},
    {"btnContinueOnOff", "btnContinue_click", "00202", "00203", "barButtonContinueOn.png", "barButtonContinueOff.png"},
    {"btnUndo", "btnUndo_click", "00204", "00204", "barButtonUndo.png", ""},
    {"btnRedo", "btnRedo_click", "00205", "00205", "barButtonRedo.png", ""},
    {"btnSetScale", "btnSetScale_click", "00014", "00014", "barButtonSetScale.png", ""},
    {"btnChangeValue", "btnChangeValue_click", "00024", "00024", "barButtonChangeValue.png", ""},
    {"btnPrevPage", "btnPrevPage_click", "00015", "00015", "", ""},
    {"btnNextPage", "btnNextPage_click", "00016", "00016", "", ""},
    {"btnStopHilite", "btnStopHighlight_click", "00006", "00006", "barButtonStopHighlight.png", ""},
    {"btnHiliteNext", "btnHighlightNext_click", "00007", "00007", "barButtonHighlightNext.png", ""},
    {"btnCopy", "btnCopy_click", "00001", "00001", "barButtonCopy.png", ""},
    {"btnAccept", "btnAccept_click", "10005", "10005", "barButtonAccept.png", ""},
    {"btnReject", "btnReject_click", "10012", "10012", "barButtonReject.png", ""},
    {"btnZoomExtents", "btnZoomExtents_click", "00008", "00008", "barButtonShowAll.png", ""},
    {"btnExport", "btnExport_click", "00005", "00005", "barButtonExport.png", ""},
};

// Bar images drawn here: a glyph per image name, 24 x 23 points.
QPixmap barImage(const QString& name) {
  // The glyph is picked by parts of the image name, tested from top to bottom, so a new name
  // containing "Undo" or "Accept" gets that glyph. A name that matches nothing ends in the framed
  // letters.
  QPixmap pm(24, 23);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  const QRectF r(3, 3, 18, 17);
  auto arrow = [&](bool left) {
    QPainterPath path;
    const double y = r.center().y();
    if (left) {
      path.moveTo(r.right(), y);
      path.lineTo(r.left() + 2, y);
      path.moveTo(r.left() + 7, y - 5);
      path.lineTo(r.left() + 2, y);
      path.lineTo(r.left() + 7, y + 5);
    } else {
      path.moveTo(r.left(), y);
      path.lineTo(r.right() - 2, y);
      path.moveTo(r.right() - 7, y - 5);
      path.lineTo(r.right() - 2, y);
      path.lineTo(r.right() - 7, y + 5);
    }
    p.drawPath(path);
  };
  auto triangles = [&](bool left) {
    for (int i = 0; i < 2; ++i) {
      // The two triangles are 8 points wide and touch: with r starting at 3, they span 5 to 13 and
      // 13 to 21.
      const double x0 = r.left() + 2 + i * 8;
      QPolygonF t;
      if (left)
        t << QPointF(x0 + 8, r.top() + 3) << QPointF(x0, r.center().y()) << QPointF(x0 + 8, r.bottom() - 3);
      else
        t << QPointF(x0, r.top() + 3) << QPointF(x0 + 8, r.center().y()) << QPointF(x0, r.bottom() - 3);
      p.setBrush(Qt::black);
      p.drawPolygon(t);
    }
  };
  if (name == "rewind") {
    triangles(true);
  } else if (name == "fastForward") {
    triangles(false);
  } else if (name == "camera") {
    p.drawRoundedRect(QRectF(3, 7, 18, 12), 2, 2);
    p.drawEllipse(QPointF(12, 13), 3.5, 3.5);
    p.drawRect(QRectF(8, 4, 6, 3));
  } else if (name.contains("Undo")) {
    arrow(true);
  } else if (name.contains("Redo")) {
    arrow(false);
  } else if (name.contains("Accept")) {
    p.drawPolyline(QPolygonF() << QPointF(5, 12) << QPointF(10, 17) << QPointF(19, 6));
  } else if (name.contains("Reject") || name.contains("StopHighlight")) {
    p.drawLine(QPointF(6, 6), QPointF(18, 17));
    p.drawLine(QPointF(18, 6), QPointF(6, 17));
  } else {
    // A framed initial: the image name after "barButton".
    p.drawRoundedRect(r, 3, 3);
    // "barButtonLegend.png" becomes "Legend" and is drawn as "Le". A name ending in "Off.png" or
    // containing "Hide" also gets a diagonal stroke, which is what tells the Ortho images apart,
    // as both show "Or".
    QString word = name;
    word.remove("barButton").remove("barButtze").remove(".png");
    QFont f = p.font();
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, word.left(2));
    if (name.endsWith("Off.png") || name.contains("Hide")) p.drawLine(r.bottomLeft(), r.topRight());
  }
  return pm;
}

}  // namespace

QVBottomBarManager::QVBottomBarManager() { resetAll(); }

QVBottomBarManager::~QVBottomBarManager() {
  // Buttons lent to a toolbar come back to be deleted with the holder.
  for (auto& b : buttons_)
    if (b && holder_) b->setParent(holder_.get());
}

QString QVBottomBarManager::nameOf(Button b) { return QString::fromLatin1(kSpecs[b].name); }
QString QVBottomBarManager::actionOf(Button b) { return QString::fromLatin1(kSpecs[b].action); }
QString QVBottomBarManager::titleKeyOf(Button b, bool on) {
  return QString::fromLatin1(on ? kSpecs[b].keyOn : kSpecs[b].keyOff);
}
QString QVBottomBarManager::imageNameOf(Button b, bool on) {
  // A button without an On image keeps its Off image in both states: Undo gives
  // "barButtonUndo.png" either way.
  const char* img = on && *kSpecs[b].imageOn ? kSpecs[b].imageOn : kSpecs[b].imageOff;
  return QString::fromLatin1(img);
}

QToolButton* QVBottomBarManager::button(Button b) const {
  // Null before createButtons, for ButtonCount, and for a button that was deleted elsewhere, so
  // callers check the result.
  return size_t(b) < buttons_.size() ? buttons_[b].data() : nullptr;
}

QColor QVBottomBarManager::tintOf(Button b) const {
  QToolButton* btn = button(b);
  return btn ? btn->property("tint").value<QColor>() : QColor();
}

// Old buttons go through deleteLater, so one that is still delivering its click is not destroyed
// under it. The new ones start with the default tints and Off titles; their modes are brought up
// to date by the next showButtons.
void QVBottomBarManager::createButtons() {
  // Buttons of an earlier making go (the phone makes them again after a turn).
  for (auto& b : buttons_)
    if (b) b->deleteLater();
  buttons_.clear();
  if (!holder_) holder_ = std::make_unique<QWidget>();
  colorGreen_ = QColor::fromRgbF(0, 0.7f, 0, 0.8f);
  colorRed_ = QColor::fromRgbF(0.7f, 0, 0, 0.8f);
  QVHelper* h = QVHelper::instance();
  // Read once per making. A turn of the phone changes nothing here until the buttons are made
  // again.
  imageMode_ = h && h->isIPhone() && QVHelper::isPortraitOrUpsideDownMode();
  for (int i = 0; i < ButtonCount; ++i) {
    const Button b = Button(i);
    auto* btn = new QToolButton(holder_.get());
    btn->setObjectName(nameOf(b));
    btn->setAutoRaise(true);
    // StartCam has no image in the table, so in image mode it takes the "camera" glyph. The page
    // buttons are icons in both modes.
    const bool system = b == PrevPage || b == NextPage || (b == StartCam && imageMode_);
    if (b == PrevPage || b == NextPage) {
      btn->setIcon(QIcon(barImage(b == PrevPage ? "rewind" : "fastForward")));
      btn->setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else if (imageMode_) {
      btn->setIcon(QIcon(barImage(system ? QStringLiteral("camera") : imageNameOf(b))));
      btn->setIconSize(QSize(24, 23));
      btn->setFixedWidth(25);
      btn->setToolButtonStyle(Qt::ToolButtonIconOnly);
      btn->setProperty("imageName", system ? QStringLiteral("camera") : imageNameOf(b));
    } else {
      btn->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    btn->setText(tr5(titleKeyOf(b)));
    btn->setProperty("titleKey", titleKeyOf(b));
    const QString action = actionOf(b);
    // The name is looked up at click time, so the target may be set after the buttons are made,
    // and a target that has been destroyed makes the click do nothing. The method must be a slot
    // or otherwise invokable, or the call fails and is only logged.
    connect(btn, &QToolButton::clicked, this, [this, action] {
      if (!target_) return;
      if (!QMetaObject::invokeMethod(target_, action.toLatin1().constData()))
        qDebug() << "bottom bar: no action" << action;
    });
    buttons_.push_back(btn);
  }
  // The toolbar's own tint is what "normal" means.
  colorNormal_ = button(Accept)->palette().color(QPalette::ButtonText);
  // The normal colour has to be read from Accept's palette before Accept is tinted below, or
  // "normal" would come out green.
  for (auto& b : buttons_) b->setProperty("tint", colorNormal_);
  tint(Reject, colorRed_);
  tint(Accept, colorGreen_);
  tint(GoToForm, colorGreen_);
  tint(StartCam, colorGreen_);
}

// Sets the text colour for the screen and the property for tintOf; both must change together.
void QVBottomBarManager::tint(Button b, const QColor& c) {
  QToolButton* btn = button(b);
  if (!btn) return;
  QPalette pal = btn->palette();
  pal.setColor(QPalette::ButtonText, c);
  btn->setPalette(pal);
  btn->setProperty("tint", c);
}

void QVBottomBarManager::setTitle(Button b, const QString& key) {
  if (QToolButton* btn = button(b)) {
    btn->setText(tr5(key));
    btn->setProperty("titleKey", key);
  }
}

// Does nothing in text mode, where a mode button shows its state by title and tint alone.
void QVBottomBarManager::setImage(Button b, const QString& imageName) {
  QToolButton* btn = button(b);
  if (!btn || !imageMode_) return;
  btn->setIcon(QIcon(barImage(imageName)));
  btn->setProperty("imageName", imageName);
}

void QVBottomBarManager::updateAllTitlesAsPerLanguage() {
  for (int i = 0; i < ButtonCount; ++i) setTitle(Button(i), titleKeyOf(Button(i)));
}

void QVBottomBarManager::resetAll() {
  for (bool& f : flags_) f = false;
}

// Needs createButtons first, since a missing button would enter the list as null, which the sink
// takes for a space. On page 1 of 3 the default set gives Logout, Help, Settings, space, NextPage,
// space, ZoomExtents, and Export if the login allows it.
void QVBottomBarManager::showButtons() {
  QList<QWidget*> items;
  QStringList names;
  auto add = [&](Button b) {
    if (!flags_[b]) return;
    items.append(button(b));
    names.append(nameOf(b));
  };
  auto space = [&] {
    items.append(nullptr);
    names.append(kSpaceName);
  };
  // The loops run over ranges of the enum, so the place of a new Button value decides the group in
  // which it appears. Mode buttons are refreshed just before they are added.
  for (int i = Logout; i <= ChangeValue; ++i) {
    const Button b = Button(i);
    if (flags_[b]) {
      if (b == ShowHideArea) updateShowHideAreaButtonInfo();
      if (b == OrthoOnOff) updateOrthoButtonInfo();
      if (b == LinearOnOff) updateLinearButtonInfo();
      if (b == ContinueOnOff) updateContinueButtonInfo();
    }
    add(b);
  }
  space();
  // The page buttons form a group of their own with a space after it; without them only one space
  // separates left from right.
  if (flags_[PrevPage] || flags_[NextPage]) {
    add(PrevPage);
    add(NextPage);
    space();
  }
  for (int i = StopHilite; i <= ZoomExtents; ++i) add(Button(i));
  QVHelper* h = QVHelper::instance();
  // Export needs its flag and also the login's permission; with no login data it stays hidden.
  if (flags_[Export] && h && h->loginInfoDB() && h->loginInfoDB()->isShowExportMenu()) add(Export);
  shownNames_ = names;
  if (sink_) sink_(items);
  // Cleared after the sink has run, so flags raised from inside the sink are lost as well.
  resetAll();
}

// Adds to flags already raised instead of replacing them, so a caller can raise extra buttons
// first and have them shown with the defaults.
void QVBottomBarManager::setDefaultsAndShowButtons() {
  flags_[Logout] = flags_[Help] = flags_[Settings] = flags_[ZoomExtents] = flags_[Export] = true;
  if (hasRoomsFile_ && hasRoomsFile_()) flags_[Legend] = flags_[AdjustPolygons] = true;
  QVPdfContainerState* st = QVPdfContainerState::instance();
  const long n = st->nTotalPages(), p = st->currentPageNo();
  // The first page has no PrevPage and the last no NextPage: page 2 of 3 gets both, a single page
  // neither.
  if (n >= 2 && p != 1) flags_[PrevPage] = true;
  if (n >= 2 && p != n) flags_[NextPage] = true;
  updateCopyColorNormal();
  showButtons();
}

// Only raises the flags; the caller still has to call showButtons. Undo and Redo start disabled,
// and Accept copies Undo, so an empty sketch cannot be accepted.
void QVBottomBarManager::showDrawAndMarkShapeRelatedButtons() {
  for (Button b : {OrthoOnOff, LinearOnOff, ContinueOnOff, Undo, Redo, Accept, Reject}) flags_[b] = true;
  if (QToolButton* u = button(Undo)) u->setEnabled(false);
  if (QToolButton* r = button(Redo)) r->setEnabled(false);
  if (QToolButton* a = button(Accept)) a->setEnabled(button(Undo)->isEnabled());
}

// Covers the seven sketch buttons only. They include the four that this class ever disables: Undo,
// Redo, Accept and LinearOnOff.
void QVBottomBarManager::enableAllButtons() {
  for (Button b : {OrthoOnOff, LinearOnOff, ContinueOnOff, Undo, Redo, Accept, Reject})
    if (QToolButton* btn = button(b)) btn->setEnabled(true);
}

// nextSegmentNo counts from 1 and is the segment to be drawn next. With 3 segments, 4 allows undo
// only, 2 allows both and 1, where everything is undone, allows redo only. Accept follows undo, as
// there must be something left to accept.
void QVBottomBarManager::updateShapeButtonsEnableDisable(long nextSegmentNo, long nSegments) {
  bool undo, redo;
  if (nSegments == 0) {
    undo = redo = false;
  } else if (nextSegmentNo == 1) {
    undo = false;
    redo = true;
  } else {
    undo = true;
    redo = nextSegmentNo != nSegments + 1;
  }
  if (QToolButton* u = button(Undo)) u->setEnabled(undo);
  if (QToolButton* r = button(Redo)) r->setEnabled(redo);
  if (QToolButton* a = button(Accept)) a->setEnabled(undo);
}

void QVBottomBarManager::updateModeButton(Button b, bool on) {
  tint(b, on ? colorGreen_ : colorNormal_);
  setImage(b, imageNameOf(b, on));
  setTitle(b, titleKeyOf(b, on));
}

// No current sketch counts as off. Ortho shuts out linear, so the linear button is disabled while
// ortho is on.
void QVBottomBarManager::updateOrthoButtonInfo() {
  QVShapePath* path = currentShapePath_ ? currentShapePath_() : nullptr;
  const bool ortho = path && path->isOrthoOn();
  updateModeButton(OrthoOnOff, ortho);
  if (QToolButton* l = button(LinearOnOff)) l->setEnabled(!ortho);
}

// Sets the enabled state again because this can run without updateOrthoButtonInfo, for instance
// when only LinearOnOff is flagged.
void QVBottomBarManager::updateLinearButtonInfo() {
  QVShapePath* path = currentShapePath_ ? currentShapePath_() : nullptr;
  updateModeButton(LinearOnOff, path && path->isLinearOn());
  if (QToolButton* l = button(LinearOnOff)) l->setEnabled(!(path && path->isOrthoOn()));
}

void QVBottomBarManager::updateContinueButtonInfo() {
  QVShapePath* path = currentShapePath_ ? currentShapePath_() : nullptr;
  updateModeButton(ContinueOnOff, path && path->isContinueOn());
}

// Follows the flag kept here, not the sketch, and leaves the tint alone. While the area is shown
// the button carries the Hide image.
void QVBottomBarManager::updateShowHideAreaButtonInfo() {
  setImage(ShowHideArea, imageNameOf(ShowHideArea, isShowArea_));
  setTitle(ShowHideArea, titleKeyOf(ShowHideArea, isShowArea_));
}
