#pragma once
// The settings screen: the user's switches, units, data source, show-kind
// switches, finger gap and language, with the temporary-files clean-up, the
// cloud account link, the pending-photo upload and the terms page. A change
// is in the settings at once; its effects on the open drawing and the
// settings file follow when the screen is left. One screen per run, made by
// the application object, which joins its effects to the drawing screen.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <functional>

#include "platform/ui/Alert.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Screen.h"

namespace cloud {
class Link;
}

class QVSettingsVC : public ui::Screen, public ui::AlertDelegate {
  Q_OBJECT
 public:
  enum : int { ALERT_TAG_DELETE_TEMPORARY_FILES = 1, ALERT_TAG_UNLINK_DROPBOX = 2 };

  // The link outlives the screen (not owned); makeTermsScreen gives a new
  // terms screen.
  QVSettingsVC(cloud::Link* link, std::function<ui::Screen*()> makeTermsScreen);
  ~QVSettingsVC() override;

  // What leaving the screen asks of the open drawing, in this order; the
  // application object must have connected each one.
  Q_SIGNAL void rulersAndAreasRelabelWanted();
  Q_SIGNAL void entitiesShowHideWanted();
  Q_SIGNAL void pageObjectsReloadWanted();
  // The Temporary Files folder was emptied: the file browser is built anew.
  Q_SIGNAL void temporaryFilesEmptied();
  // An account link starts from here (the cloud transfer then downloads
  // nothing when it is made).
  Q_SIGNAL void dropboxLinkStarting();

  void initializeWithValues();
  void updateAllTextsAsPerLanguage();
  void updateDropboxLinkStatus();
  void AdjustScrolviewSizeForIPhoneRotations();
  // Empties the Temporary Files folder; refuses (false) when its path is
  // unset or does not lie below the user's folder.
  bool deleteTemporaryFilesFolder();
  void btnLanguageSelectClose_Click();
  void alertView(ui::Alert& alert, int clickedButtonAtIndex) override;

  // Controls.
  void swtIsShowDeleteSymbol_click() { plainSwitchClicked(kShowDeleteSymbol); }
  void swtIsShowLockSymbol_click() { plainSwitchClicked(kShowLockSymbol); }
  void swtIsShowCameraPhoto_click() { plainSwitchClicked(kShowCameraPhoto); }
  void swtIsDoubleTapZoom_click() { plainSwitchClicked(kDoubleTapZoom); }
  void swtIsFitDwgWhenZoomedOut_click() { plainSwitchClicked(kFitDwgWhenZoomedOut); }
  void swtIsShowDrawShapes_click() { plainSwitchClicked(kShowDrawShapes); }
  void swtIsShowMarkShapes_click() { plainSwitchClicked(kShowMarkShapes); }
  void swtIsShowAreas_click() { plainSwitchClicked(kShowAreas); }
  void swtIsShowTexts_click() { plainSwitchClicked(kShowTexts); }
  void swtIsShowRulers_click() { plainSwitchClicked(kShowRulers); }
  void swtIsShowCameras_click() { plainSwitchClicked(kShowCameras); }
  void swtIsShowLines_click() { plainSwitchClicked(kShowLines); }
  void swtIsShowSymbols_click() { plainSwitchClicked(kShowSymbols); }
  void swtIsShowXmlPolygons_click() { plainSwitchClicked(kShowXmlPolygons); }
  void swtMetric_click();
  void swtImperial_click();
  void swtiPhoneOriPad_click();
  void swtServer_click();
  // Segment 0 steps up, any other down.
  void scFingerToPointGap_valueChanged(int segment);
  void btnBack_Click();
  void btnSelectLanguage_click();
  void btnDeleteTemporaryFilesFolder_click();
  void btnDropboxLinkUnlink_click();
  void btnUploadNonUploadedPhotos_click();
  void btnTermsAndConditions_click();

  // The switch of a settings value by its object name ("swtIsMetric").
  QCheckBox* switchNamed(const QString& name) const;
  QLineEdit* txtFingerToPointGap() const { return txtFingerToPointGap_; }
  QLabel* lblDropboxStatus() const { return lblDropboxStatus_; }
  QPushButton* btnDropboxLinkUnlink() const { return btnDropboxLinkUnlink_; }
  QLabel* lblLanguageValue() const { return lblLanguageValue_; }
  QPushButton* btnSelect() const { return btnSelect_; }
  QScrollArea* svwScrollView() const { return svwScrollView_; }
  QWidget* viwSettings() const { return viwSettings_; }
  ui::Popover* popControllerLanguages() const { return popControllerLanguages_; }

  bool isSettingsChanged() const { return isSettingsChanged_; }
  void setIsSettingsChanged(bool v) { isSettingsChanged_ = v; }
  bool isUnitsChanged() const { return isUnitsChanged_; }
  bool isShowHideEntitiesChanged() const { return isShowHideEntitiesChanged_; }
  bool isLoadDataFromChanged() const { return isLoadDataFromChanged_; }

  void loadLayout(bool phone) override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void didReceiveMemoryWarning() override;
  void willRotateToInterfaceOrientation(int toOrientation) override;
  void didRotateFromInterfaceOrientation(int fromOrientation) override;

 private:
  // The switches that set one boolean of the settings each.
  enum PlainSwitch {
    kShowDeleteSymbol,
    kShowLockSymbol,
    kShowCameraPhoto,
    kDoubleTapZoom,
    kFitDwgWhenZoomedOut,
    kShowDrawShapes,
    kShowMarkShapes,
    kShowAreas,
    kShowTexts,
    kShowRulers,
    kShowCameras,
    kShowLines,
    kShowSymbols,
    kShowXmlPolygons,
    kPlainSwitchCount
  };
  void plainSwitchClicked(int which);
  void dataSourceClicked(bool deviceOn);
  void unitsClicked(bool metricOn);
  void leaveScreen();
  template <typename Signal>
  void emitWired(Signal signal, const char* name);

  cloud::Link* link_;
  std::function<ui::Screen*()> makeTermsScreen_;
  bool isSettingsChanged_ = false, isUnitsChanged_ = false, isShowHideEntitiesChanged_ = false,
       isLoadDataFromChanged_ = false;

  QPointer<ui::Popover> popControllerLanguages_;
  QPointer<QScrollArea> svwScrollView_;
  QPointer<QWidget> viwSettings_, viwUnits_, viwFingerToPintGap_, viwLoadDataFrom_;
  QPointer<QCheckBox> plain_[kPlainSwitchCount];
  QPointer<QLabel> plainLabel_[kPlainSwitchCount];
  QPointer<QCheckBox> swtIsMetric_, swtIsImperial_, swtIsiPhoneOriPad_, swtIsServer_;
  QPointer<QLabel> lblSettings_, lblLanguage_, lblLanguageValue_, lblDeleteAllFiles_, lblFingerToPointGap_,
      lblDropboxStatus_, lblNonUploadedPhotos_, lblLoadDataFrom_, lblServer_, lbliPhoneOriPad_, lblMetric_,
      lblImperial_;
  QPointer<QPushButton> btnSelect_, btnDelete_, btnDropboxLinkUnlink_, btnUpload_, btnTermsAndConditions_;
  QPointer<QLineEdit> txtFingerToPointGap_;
  QPointer<QWidget> scFingerToPointGap_;
  QPointer<QToolButton> back_;
};
