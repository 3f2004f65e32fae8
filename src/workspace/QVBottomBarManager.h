#pragma once
// The drawing screen's bottom toolbar: which buttons show, in which order,
// as text or image, their tints, the mode buttons' states and which buttons
// are enabled. Every button's action is a slot of the drawing screen, called
// by name ("btnUndo_click"); the bar has no behaviour of its own. Show flags
// are one-shot: a caller raises a set and shows it, which clears them.

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QToolButton;
class QWidget;
class QVShapePath;

class QVBottomBarManager : public QObject {
  Q_OBJECT
 public:
  enum Button {
    Logout, Help, Settings, GoToForm, StartCam, Legend, AdjustPolygons, ShowHideArea, OrthoOnOff,
    LinearOnOff, ContinueOnOff, Undo, Redo, SetScale, ChangeValue, PrevPage, NextPage, StopHilite,
    HiliteNext, Copy, Accept, Reject, ZoomExtents, Export, ButtonCount
  };
  // The space items' name in shownItemNames().
  static inline const QString kSpaceName = QStringLiteral("btnSpace");

  // initWithValues: every flag cleared; buttons come with createButtons.
  QVBottomBarManager();
  ~QVBottomBarManager() override;

  // Whose slots the buttons call (the drawing screen).
  void setTarget(QObject* target) { target_ = target; }
  // Where a shown set goes: the toolbar's new items, in order (null stands
  // for a flexible space).
  void setToolbarSink(std::function<void(const QList<QWidget*>&)> sink) { sink_ = std::move(sink); }
  // The sketch whose modes the mode buttons show (the canvas's shape path),
  // as the drawing screen hands it in.
  void setCurrentShapePath(std::function<QVShapePath*()> source) { currentShapePath_ = std::move(source); }
  // Whether the open drawing has a rooms file (Legend, Adjust polygons); none
  // handed in: no rooms file.
  void setHasRoomsFile(std::function<bool()> check) { hasRoomsFile_ = std::move(check); }

  void createButtons();
  void updateAllTitlesAsPerLanguage();
  void resetAll();
  void showButtons();
  void setDefaultsAndShowButtons();
  void showDrawAndMarkShapeRelatedButtons();
  void enableAllButtons();
  void updateShapeButtonsEnableDisable(long nextSegmentNo, long nSegments);

  void updateOrthoButtonInfo();
  void updateLinearButtonInfo();
  void updateContinueButtonInfo();
  void updateShowHideAreaButtonInfo();

  void updateOrthoColorGreen() { tint(OrthoOnOff, colorGreen_); }
  void updateOrthoColorNormal() { tint(OrthoOnOff, colorNormal_); }
  void updateLinearColorGreen() { tint(LinearOnOff, colorGreen_); }
  void updateLinearColorNormal() { tint(LinearOnOff, colorNormal_); }
  void updateContinueColorGreen() { tint(ContinueOnOff, colorGreen_); }
  void updateContinueColorNormal() { tint(ContinueOnOff, colorNormal_); }
  void updateCopyColorGreen() { tint(Copy, colorGreen_); }
  void updateCopyColorNormal() { tint(Copy, colorNormal_); }
  void updateHilightNextColorGreen() { tint(HiliteNext, colorGreen_); }
  void updateHilightNextColorNormal() { tint(HiliteNext, colorNormal_); }

  // Show flags.
  bool isShow(Button b) const { return flags_[b]; }
  void setIsShow(Button b, bool on) { flags_[b] = on; }
  bool isShowArea() const { return isShowArea_; }
  void setIsShowArea(bool on) { isShowArea_ = on; }

  QToolButton* button(Button b) const;
  QColor tintOf(Button b) const;
  QColor colorGreen() const { return colorGreen_; }
  QColor colorRed() const { return colorRed_; }
  QColor colorNormal() const { return colorNormal_; }
  // Whether the buttons carry images (phone in portrait).
  bool isImageMode() const { return imageMode_; }

  // The items of the last showing, by name ("btnLogout", ..., "btnSpace").
  QStringList shownItemNames() const { return shownNames_; }
  static QString nameOf(Button b);
  static QString actionOf(Button b);
  static QString titleKeyOf(Button b, bool on = false);
  static QString imageNameOf(Button b, bool on = false);

 private:
  void tint(Button b, const QColor& c);
  void setTitle(Button b, const QString& key);
  void setImage(Button b, const QString& imageName);
  void updateModeButton(Button b, bool on);

  std::unique_ptr<QWidget> holder_;  // parent of buttons not on a toolbar
  std::vector<QPointer<QToolButton>> buttons_;
  bool flags_[ButtonCount] = {};
  bool isShowArea_ = false;
  bool imageMode_ = false;
  QColor colorGreen_, colorRed_, colorNormal_;
  QPointer<QObject> target_;
  std::function<void(const QList<QWidget*>&)> sink_;
  std::function<QVShapePath*()> currentShapePath_;
  std::function<bool()> hasRoomsFile_;
  QStringList shownNames_;
};
