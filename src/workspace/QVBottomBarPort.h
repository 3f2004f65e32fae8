#pragma once
// What the tools, the selection and the canvas ask of the bottom bar: one-shot
// show flags, then showButtons. The bottom bar derives from this and
// overrides what it shows; the defaults remember the flags so a bar-less
// drawing screen (and a test) can read them back.

#include <QString>

class QVBottomBarPort {
 public:
  virtual ~QVBottomBarPort() = default;

  struct Flags {
    bool hiliteNext = false, orthoOnOff = false, setScale = false, changeValue = false, copy = false,
         startCam = false, goToForm = false, stopHilite = false, area = false, showHideArea = false,
         legendButton = false, adjustPolygonsButton = false, reject = false, continueOnOff = true;
    bool operator==(const Flags&) const = default;
  };

  virtual void setIsShowHiliteNext(bool v) { flags_.hiliteNext = v; }
  virtual void setIsShowOrthoOnOff(bool v) { flags_.orthoOnOff = v; }
  virtual void setIsShowSetScale(bool v) { flags_.setScale = v; }
  virtual void setIsShowChangeValue(bool v) { flags_.changeValue = v; }
  virtual void setIsShowCopy(bool v) { flags_.copy = v; }
  virtual void setIsShowStartCam(bool v) { flags_.startCam = v; }
  virtual void setIsShowGoToForm(bool v) { flags_.goToForm = v; }
  virtual void setIsShowStopHilite(bool v) { flags_.stopHilite = v; }
  virtual void setIsShowArea(bool v) { flags_.area = v; }
  virtual void setIsShowShowHideArea(bool v) { flags_.showHideArea = v; }
  virtual void setIsShowLegendButton(bool v) { flags_.legendButton = v; }
  virtual void setIsShowAdjustPolygonsButton(bool v) { flags_.adjustPolygonsButton = v; }
  virtual void setIsShowReject(bool v) { flags_.reject = v; }
  virtual void setIsShowContinueOnOff(bool v) { flags_.continueOnOff = v; }

  // Shows the flagged buttons; the flags are one-shot and reset.
  virtual void showButtons() {
    shown_ = flags_;
    flags_ = Flags{};
    ++showCount_;
  }
  virtual void setDefaultsAndShowButtons() {
    flags_ = Flags{};
    showButtons();
  }
  virtual void enableAllButtons() {}
  // Accept, reject, undo, redo, ortho, linear and continue of a shape sketch.
  virtual void showDrawAndMarkShapeRelatedButtons() {
    setIsShowReject(true);
    setIsShowOrthoOnOff(true);
  }
  virtual void updateHilightNextColorGreen() { hiliteNextGreen_ = true; }
  virtual void updateHilightNextColorNormal() { hiliteNextGreen_ = false; }
  virtual void updateCopyColorGreen() { copyGreen_ = true; }
  virtual void updateCopyColorNormal() { copyGreen_ = false; }
  virtual void updateOrthoButtonInfo() {}
  virtual void updateLinearButtonInfo() {}
  virtual void updateContinueButtonInfo() {}
  virtual void updateShowHideAreaButtonInfo() {}
  virtual void updateShapeButtonsEnableDisable(int nextSegmentNo, int nSegments) {
    Q_UNUSED(nextSegmentNo);
    Q_UNUSED(nSegments);
  }

  // The highlight-next button's tag: the index of the selected candidate.
  virtual int hiliteNextTag() const { return hiliteNextTag_; }
  virtual void setHiliteNextTag(int t) { hiliteNextTag_ = t; }

  // Read back by the default bar and by tests.
  const Flags& pendingFlags() const { return flags_; }
  const Flags& shownFlags() const { return shown_; }
  int showCount() const { return showCount_; }
  bool isHiliteNextGreen() const { return hiliteNextGreen_; }
  bool isCopyGreen() const { return copyGreen_; }

 private:
  Flags flags_;
  Flags shown_;
  int showCount_ = 0;
  int hiliteNextTag_ = 0;
  bool hiliteNextGreen_ = false;
  bool copyGreen_ = false;
};
