/*
 * Two go-betweens join the bottom bar to the drawing screen, one for each direction. Clicks travel
 * from the bar through the target to the commands or the screen; wishes about which buttons show,
 * and how they look, travel from the commands through the adapter to the bar. The adapter also
 * writes the show flags and several other calls into its base class, so code that reads the port
 * sees the same state the bar was given. Either side may lose its widget: calls to a screen or bar
 * that has gone are dropped.
 */
#pragma once
// The bottom bar's target on the drawing screen: the object commands are
// called on the screen's command part, every other button on the screen.

#include <QObject>
#include <QPointer>

#include "workspace/QVBottomBarManager.h"
#include "workspace/QVBottomBarPort.h"

class QVPdfContainerVCCommands;

class QVObjectCommandsTarget : public QObject {
  Q_OBJECT
 public:
  // The commands must be non-null and must outlive this object, since the slots use the pointer
  // unchecked. A null screen is allowed and makes the screen's own buttons do nothing.
  QVObjectCommandsTarget(QVPdfContainerVCCommands* commands, QObject* screen);

 public slots:
  void btnAccept_click();
  void btnReject_click();
  void btnOrthoOnOff_click();
  void btnLinearOnOff_click();
  void btnContinue_click();
  void btnUndo_click();
  void btnRedo_click();
  void btnStopHighlight_click();
  void btnHighlightNext_click();
  void btnCopy_click();
  void btnSetScale_click();
  void btnChangeValue_click();
  void btnShowHideArea_click();
  void btnGoToForm_click();
  void btnStartCam_click();
  void btnLegend_click();
  void btnAdjustPolygons_click();
  // The screen's own buttons.
  void btnLogout_click();
  // From here down the slot names are repeated as strings in the source file, so renaming a slot
  // on the screen means changing its string too; the compiler will not notice a mismatch.
  void btnHelp_click();
  void btnSettings_click();
  void btnPrevPage_click();
  void btnNextPage_click();
  void btnZoomExtents_click();
  void btnExport_click();

 private:
  void forward(const char* slot);
  // Borrowed, not owned, and not cleared when the commands are destroyed.
  QVPdfContainerVCCommands* commands_;
  // Becomes null by itself when the screen is destroyed, which forward() tests before it calls.
  QPointer<QObject> screen_;
};

// The bottom bar as the commands speak to it.
class QVBottomBarAdapter : public QVBottomBarPort {
 public:
  // The bar is not owned. With a null bar the adapter still keeps the port's record.
  explicit QVBottomBarAdapter(QVBottomBarManager* bar) : bar_(bar) {}

  // Each setter pairs a bar button with the flag that records it, and the two must belong
  // together. For example, setIsShowCopy(true) becomes set(Copy, true, &Flags::copy), which
  // records the flag and then calls setIsShow(Copy, true) on the bar.
  void setIsShowHiliteNext(bool v) override { set(QVBottomBarManager::HiliteNext, v, &Flags::hiliteNext); }
  void setIsShowOrthoOnOff(bool v) override { set(QVBottomBarManager::OrthoOnOff, v, &Flags::orthoOnOff); }
  void setIsShowSetScale(bool v) override { set(QVBottomBarManager::SetScale, v, &Flags::setScale); }
  void setIsShowChangeValue(bool v) override { set(QVBottomBarManager::ChangeValue, v, &Flags::changeValue); }
  void setIsShowCopy(bool v) override { set(QVBottomBarManager::Copy, v, &Flags::copy); }
  void setIsShowStartCam(bool v) override { set(QVBottomBarManager::StartCam, v, &Flags::startCam); }
  void setIsShowGoToForm(bool v) override { set(QVBottomBarManager::GoToForm, v, &Flags::goToForm); }
  void setIsShowStopHilite(bool v) override { set(QVBottomBarManager::StopHilite, v, &Flags::stopHilite); }
  void setIsShowShowHideArea(bool v) override { set(QVBottomBarManager::ShowHideArea, v, &Flags::showHideArea); }
  void setIsShowLegendButton(bool v) override { set(QVBottomBarManager::Legend, v, &Flags::legendButton); }
  void setIsShowAdjustPolygonsButton(bool v) override {
    set(QVBottomBarManager::AdjustPolygons, v, &Flags::adjustPolygonsButton);
  }
  void setIsShowReject(bool v) override { set(QVBottomBarManager::Reject, v, &Flags::reject); }
  void setIsShowContinueOnOff(bool v) override { set(QVBottomBarManager::ContinueOnOff, v, &Flags::continueOnOff); }
  // The area does not go through set(), because the bar has a setter of its own for it rather than
  // a button value.
  void setIsShowArea(bool v) override {
    QVBottomBarPort::setIsShowArea(v);
    if (bar_) bar_->setIsShowArea(v);
  }
  // The calls that involve the port's record run the base version first, then the bar, so the
  // record is up to date even when the bar is gone.
  void showButtons() override {
    QVBottomBarPort::showButtons();
    if (bar_) bar_->showButtons();
  }
  void setDefaultsAndShowButtons() override {
    QVBottomBarPort::setDefaultsAndShowButtons();
    if (bar_) bar_->setDefaultsAndShowButtons();
  }
  // Goes to the bar alone; the base version is not called, and without a bar nothing happens. The
  // same holds for the four button info updates and the shape button update below.
  void enableAllButtons() override {
    if (bar_) bar_->enableAllButtons();
  }
  void showDrawAndMarkShapeRelatedButtons() override {
    QVBottomBarPort::showDrawAndMarkShapeRelatedButtons();
    if (bar_) bar_->showDrawAndMarkShapeRelatedButtons();
  }
  void updateHilightNextColorGreen() override {
    QVBottomBarPort::updateHilightNextColorGreen();
    if (bar_) bar_->updateHilightNextColorGreen();
  }
  void updateHilightNextColorNormal() override {
    QVBottomBarPort::updateHilightNextColorNormal();
    if (bar_) bar_->updateHilightNextColorNormal();
  }
  void updateCopyColorGreen() override {
    QVBottomBarPort::updateCopyColorGreen();
    if (bar_) bar_->updateCopyColorGreen();
  }
  void updateCopyColorNormal() override {
    QVBottomBarPort::updateCopyColorNormal();
    if (bar_) bar_->updateCopyColorNormal();
  }
  void updateOrthoButtonInfo() override {
    if (bar_) bar_->updateOrthoButtonInfo();
  }
  void updateLinearButtonInfo() override {
    if (bar_) bar_->updateLinearButtonInfo();
  }
  void updateContinueButtonInfo() override {
    if (bar_) bar_->updateContinueButtonInfo();
  }
  void updateShowHideAreaButtonInfo() override {
    if (bar_) bar_->updateShowHideAreaButtonInfo();
  }
  void updateShapeButtonsEnableDisable(int nextSegmentNo, int nSegments) override {
    if (bar_) bar_->updateShapeButtonsEnableDisable(nextSegmentNo, nSegments);
  }

 private:
  // The base setters are called with their class name on purpose: a plain call would dispatch back
  // to the override above, which calls set() again without end. A new flag needs its own branch
  // here, or the bar would change while the port's record stayed as it was.
  void set(QVBottomBarManager::Button b, bool v, bool Flags::*field) {
    // Keep the port's own record for readers of the flags.
    if (field == &Flags::hiliteNext) QVBottomBarPort::setIsShowHiliteNext(v);
    else if (field == &Flags::orthoOnOff) QVBottomBarPort::setIsShowOrthoOnOff(v);
    else if (field == &Flags::setScale) QVBottomBarPort::setIsShowSetScale(v);
    else if (field == &Flags::changeValue) QVBottomBarPort::setIsShowChangeValue(v);
    else if (field == &Flags::copy) QVBottomBarPort::setIsShowCopy(v);
    else if (field == &Flags::startCam) QVBottomBarPort::setIsShowStartCam(v);
    else if (field == &Flags::goToForm) QVBottomBarPort::setIsShowGoToForm(v);
    else if (field == &Flags::stopHilite) QVBottomBarPort::setIsShowStopHilite(v);
    else if (field == &Flags::showHideArea) QVBottomBarPort::setIsShowShowHideArea(v);
    else if (field == &Flags::legendButton) QVBottomBarPort::setIsShowLegendButton(v);
    else if (field == &Flags::adjustPolygonsButton) QVBottomBarPort::setIsShowAdjustPolygonsButton(v);
    else if (field == &Flags::reject) QVBottomBarPort::setIsShowReject(v);
    else if (field == &Flags::continueOnOff) QVBottomBarPort::setIsShowContinueOnOff(v);
    if (bar_) bar_->setIsShow(b, v);
  }
  // Clears itself when the bar is deleted, so every use tests it first.
  QPointer<QVBottomBarManager> bar_;
};
