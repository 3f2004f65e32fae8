/*
 * Shows the user's settings and applies each change as soon as a control is used. A click writes
 * to the shared QVSettings object and raises change flags; viewWillAppear() clears those flags and
 * leaveScreen() acts on them, sending one signal per kind of change and then writing the settings
 * to disk. Risky actions only ask a question first, and the answer returns through alertView()
 * with the tag that tells which one it was. The language list is a pushed screen on the phone and
 * a reusable popover elsewhere.
 */
#include "screens/QVSettingsVC.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMetaMethod>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <utility>

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "context/QVLoginCredentialsInfo.h"
#include "context/QVSettings.h"
#include "exchange/QVDataTransfer.h"
#include "exchange/QVPhotoLedger.h"
#include "platform/CloudLink.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/NumberText.h"
#include "platform/Wiring.h"
#include "platform/ui/NavigationStack.h"
#include "screens/QVLanguageVC.h"

namespace {

// Looked up on each call, so no pointer to the settings is kept in this screen.
QVSettings* settings() { return QVHelper::instance()->settings(); }

// Describes one switch that maps straight to one yes/no setting. Creation, captions, loading and
// clicks all loop over or index this table, so such a switch needs no handler of its own.
struct PlainSwitchInfo {
  const char* name;
  const char* captionKey;
  const char* labelName;
  // Member function pointers, called on the shared settings object: get fills the switch, set
  // stores a click.
  bool (QVSettings::*get)() const;
  void (QVSettings::*set)(bool);
  // One of the kinds shown or hidden on the page (held for the run only).
  bool showKind;
};

// In the order of the screen's enum.
const PlainSwitchInfo kPlain[] = {
    {"swtIsShowDeleteSymbol", "00900", "lblShowDeleteSymbol", &QVSettings::isShowDeleteSymbol,
     &QVSettings::setIsShowDeleteSymbol, false},
    {"swtIsShowLockSymbol", "00901", "lblShowLockSymbol", &QVSettings::isShowLockSymbol,
     &QVSettings::setIsShowLockSymbol, false},
    {"swtIsShowCameraPhoto", "00902", "lblShowPhoto", &QVSettings::isShowCameraPhoto,
     &QVSettings::setIsShowCameraPhoto, false},
    {"swtIsDoubleTapZoom", "00903", "lblDoubleTapToZoom", &QVSettings::isDoubleTapZoom,
     &QVSettings::setIsDoubleTapZoom, false},
    {"swtIsFitDwgWhenZoomedOut", "00904", "lblFitDrawingWhenZoomedOut", &QVSettings::isFitDwgWhenZoomedOut,
     &QVSettings::setIsFitDwgWhenZoomedOut, false},
    {"swtIsShowDrawShapes", "00920", "lblDrawShape", &QVSettings::isShowDrawShapes,
     &QVSettings::setIsShowDrawShapes, true},
    {"swtIsShowMarkShapes", "00921", "lblMarkShape", &QVSettings::isShowMarkShapes,
     &QVSettings::setIsShowMarkShapes, true},
    {"swtIsShowAreas", "00922", "lblArea", &QVSettings::isShowAreas, &QVSettings::setIsShowAreas, true},
    {"swtIsShowTexts", "00923", "lblText", &QVSettings::isShowTexts, &QVSettings::setIsShowTexts, true},
    {"swtIsShowRulers", "00924", "lblRuler", &QVSettings::isShowRulers, &QVSettings::setIsShowRulers, true},
    {"swtIsShowCameras", "00925", "lblCamera", &QVSettings::isShowCameras, &QVSettings::setIsShowCameras,
     true},
    {"swtIsShowLines", "00926", "lblLine", &QVSettings::isShowLines, &QVSettings::setIsShowLines, true},
    {"swtIsShowSymbols", "00927", "lblSymbol", &QVSettings::isShowSymbols, &QVSettings::setIsShowSymbols,
     true},
    {"swtIsShowXmlPolygons", "00928", "lblXmlPolygons", &QVSettings::isShowXmlPolygons,
     &QVSettings::setIsShowXmlPolygons, true},
};

// The object name given here is what style sheets and findChild() go by; the parent owns the
// label.
QLabel* makeLabel(const char* name, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setWordWrap(true);
  return l;
}

QCheckBox* makeSwitch(const char* name, QWidget* parent) {
  auto* s = new QCheckBox(parent);
  s->setObjectName(name);
  return s;
}

QPushButton* makeButton(const char* name, QWidget* parent) {
  auto* b = new QPushButton(parent);
  b->setObjectName(name);
  return b;
}

// A group with a thin black border, as the units and data-source groups.
QFrame* makeGroup(const char* name, bool bordered, QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setObjectName(name);
  // The selector names this one frame because QLabel is a QFrame too: a bare "QFrame" rule would
  // also draw the border round each caption inside the group.
  f->setStyleSheet(bordered
                       ? QStringLiteral("QFrame#%1 { background: transparent; border: 0.6px solid black; }")
                             .arg(QLatin1String(name))
                       : QStringLiteral("QFrame#%1 { background: transparent; }").arg(QLatin1String(name)));
  return f;
}

// A switch row: caption left, switch right.
void addRow(QGridLayout* grid, QLabel* label, QWidget* control) {
  // A new grid already reports one row, so the first pair lands in row 1. In the data-source group
  // row 0 holds the heading, and the switches follow beneath it.
  const int row = grid->rowCount();
  grid->addWidget(label, row, 0);
  grid->addWidget(control, row, 1, Qt::AlignRight);
}

// Excludes the folder itself. Both paths are cleaned before the comparison, so "/u/bob/" and
// "/u/bob" count as the same place and give false.
bool isStrictlyBelow(const QString& folder, const QString& path) {
  return files::isInside(folder, path) && QDir::cleanPath(path) != QDir::cleanPath(folder);
}

}  // namespace

// Both arguments may be empty: without a link the account shows as not linked, and without a terms
// factory the button only reports the missing wiring.
QVSettingsVC::QVSettingsVC(cloud::Link* link, std::function<ui::Screen*()> makeTermsScreen)
    : link_(link), makeTermsScreen_(std::move(makeTermsScreen)) {
  setObjectName("QVSettingsVC");
}

// The popover is created without this screen as its parent, so it is deleted by hand. If it has
// already gone, the guarded pointer is null and the delete does nothing.
QVSettingsVC::~QVSettingsVC() { delete popControllerLanguages_.data(); }

// Sends a signal only if something is connected to it, and otherwise reports its name, so that a
// forgotten connection shows up instead of the change silently having no effect.
template <typename Signal>
void QVSettingsVC::emitWired(Signal signal, const char* name) {
  if (!isSignalConnected(QMetaMethod::fromSignal(signal))) {
    wiring::missing(name);
    return;
  }
  (this->*signal)();
}

// ------------------------------------------------------------ view

void QVSettingsVC::loadLayout(bool) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  svwScrollView_ = new QScrollArea(this);
  svwScrollView_->setObjectName("svwScrollView");
  svwScrollView_->setFrameShape(QFrame::NoFrame);
  svwScrollView_->setWidgetResizable(true);
  outer->addWidget(svwScrollView_);

  // Starts without a parent; the scroll area takes ownership in setWidget() further down, once the
  // layout is in place.
  viwSettings_ = new QWidget;
  viwSettings_->setObjectName("viwSettings");
  auto* box = new QVBoxLayout(viwSettings_);
  box->setContentsMargins(20, 12, 20, 12);
  box->setSpacing(10);

  lblSettings_ = makeLabel("lblSettings", viwSettings_);
  QFont heading = lblSettings_->font();
  heading.setBold(true);
  lblSettings_->setFont(heading);
  box->addWidget(lblSettings_);

  auto* grid = new QGridLayout;
  // The table's rows before kShowDrawShapes go above the units group, the rest below the data
  // source. Index i must mean the same switch in kPlain, plain_ and plainLabel_.
  for (int i = 0; i < kShowDrawShapes; ++i) {
    plainLabel_[i] = makeLabel(kPlain[i].labelName, viwSettings_);
    plain_[i] = makeSwitch(kPlain[i].name, viwSettings_);
    addRow(grid, plainLabel_[i], plain_[i]);
  }
  box->addLayout(grid);

  // Units.
  viwUnits_ = makeGroup("viwUnits", true, viwSettings_);
  auto* units = new QGridLayout(viwUnits_);
  lblMetric_ = makeLabel("lblMetric", viwUnits_);
  swtIsMetric_ = makeSwitch("swtIsMetric", viwUnits_);
  lblImperial_ = makeLabel("lblImperial", viwUnits_);
  swtIsImperial_ = makeSwitch("swtIsImperial", viwUnits_);
  addRow(units, lblMetric_, swtIsMetric_);
  addRow(units, lblImperial_, swtIsImperial_);
  box->addWidget(viwUnits_);

  // Where a drawing's objects are loaded from.
  viwLoadDataFrom_ = makeGroup("viwLoadDataFrom", true, viwSettings_);
  auto* source = new QGridLayout(viwLoadDataFrom_);
  lblLoadDataFrom_ = makeLabel("lblLoadDataFrom", viwLoadDataFrom_);
  source->addWidget(lblLoadDataFrom_, 0, 0, 1, 2);
  lbliPhoneOriPad_ = makeLabel("lbliPhoneOriPad", viwLoadDataFrom_);
  swtIsiPhoneOriPad_ = makeSwitch("swtIsiPhoneOriPad", viwLoadDataFrom_);
  lblServer_ = makeLabel("lblServer", viwLoadDataFrom_);
  swtIsServer_ = makeSwitch("swtIsServer", viwLoadDataFrom_);
  addRow(source, lbliPhoneOriPad_, swtIsiPhoneOriPad_);
  addRow(source, lblServer_, swtIsServer_);
  box->addWidget(viwLoadDataFrom_);

  // The kinds of object shown on the page.
  auto* kinds = new QGridLayout;
  // Carries on where the first loop stopped, so that together both loops create every entry; later
  // code uses the whole range without gaps.
  for (int i = kShowDrawShapes; i < kPlainSwitchCount; ++i) {
    plainLabel_[i] = makeLabel(kPlain[i].labelName, viwSettings_);
    plain_[i] = makeSwitch(kPlain[i].name, viwSettings_);
    addRow(kinds, plainLabel_[i], plain_[i]);
  }
  box->addLayout(kinds);

  // Finger gap: the field and the up/down control standing upright.
  viwFingerToPintGap_ = makeGroup("viwFingerToPintGap", false, viwSettings_);
  auto* gap = new QHBoxLayout(viwFingerToPintGap_);
  lblFingerToPointGap_ = makeLabel("lblFingerToPointGap", viwFingerToPintGap_);
  txtFingerToPointGap_ = new QLineEdit(viwFingerToPintGap_);
  txtFingerToPointGap_->setObjectName("txtFingerToPointGap");
  txtFingerToPointGap_->setFixedWidth(60);
  scFingerToPointGap_ = new QWidget(viwFingerToPintGap_);
  scFingerToPointGap_->setObjectName("scFingerToPointGap");
  auto* steps = new QVBoxLayout(scFingerToPointGap_);
  steps->setContentsMargins(7, 0, 0, 0);
  steps->setSpacing(0);
  const char* stepNames[] = {"scFingerToPointGapUp", "scFingerToPointGapDown"};
  const char* stepTexts[] = {"+", "\u2212"};
  // Segment 0 is the upper button and counts up, 1 counts down. The number is captured by value
  // because the loop variable is gone when a click arrives.
  for (int segment = 0; segment < 2; ++segment) {
    auto* b = new QToolButton(scFingerToPointGap_);
    b->setObjectName(stepNames[segment]);
    b->setText(QString::fromUtf8(stepTexts[segment]));
    b->setFixedSize(30, 22);
    connect(b, &QToolButton::clicked, this, [this, segment] { scFingerToPointGap_valueChanged(segment); });
    steps->addWidget(b);
  }
  gap->addWidget(lblFingerToPointGap_, 1);
  gap->addWidget(txtFingerToPointGap_);
  gap->addWidget(scFingerToPointGap_);
  box->addWidget(viwFingerToPintGap_);

  // Language, temporary files, cloud link, pending photos, terms.
  auto* actions = new QGridLayout;
  lblLanguage_ = makeLabel("lblLanguage", viwSettings_);
  lblLanguageValue_ = makeLabel("lblLanguageValue", viwSettings_);
  btnSelect_ = makeButton("btnSelect", viwSettings_);
  actions->addWidget(lblLanguage_, 0, 0);
  actions->addWidget(lblLanguageValue_, 0, 1);
  actions->addWidget(btnSelect_, 0, 2);
  lblDeleteAllFiles_ = makeLabel("lblDeleteAllFiles", viwSettings_);
  btnDelete_ = makeButton("btnDelete", viwSettings_);
  actions->addWidget(lblDeleteAllFiles_, 1, 0, 1, 2);
  actions->addWidget(btnDelete_, 1, 2);
  lblDropboxStatus_ = makeLabel("lblDropboxStatus", viwSettings_);
  btnDropboxLinkUnlink_ = makeButton("btnDropboxLinkUnlink", viwSettings_);
  actions->addWidget(lblDropboxStatus_, 2, 0, 1, 2);
  actions->addWidget(btnDropboxLinkUnlink_, 2, 2);
  lblNonUploadedPhotos_ = makeLabel("lblNonUploadedPhotos", viwSettings_);
  btnUpload_ = makeButton("btnUpload", viwSettings_);
  actions->addWidget(lblNonUploadedPhotos_, 3, 0, 1, 2);
  actions->addWidget(btnUpload_, 3, 2);
  box->addLayout(actions);
  btnTermsAndConditions_ = makeButton("btnTermsAndConditions", viwSettings_);
  box->addWidget(btnTermsAndConditions_);
  box->addStretch(1);

  svwScrollView_->setWidget(viwSettings_);

  // Connected to clicked, not toggled: setChecked() sends only the latter, so filling the switches
  // from the settings, or flipping the other half of a pair, neither marks a change nor calls a
  // handler again.
  for (int i = 0; i < kPlainSwitchCount; ++i)
    connect(plain_[i], &QCheckBox::clicked, this, [this, i] { plainSwitchClicked(i); });
  connect(swtIsMetric_, &QCheckBox::clicked, this, &QVSettingsVC::swtMetric_click);
  connect(swtIsImperial_, &QCheckBox::clicked, this, &QVSettingsVC::swtImperial_click);
  connect(swtIsiPhoneOriPad_, &QCheckBox::clicked, this, &QVSettingsVC::swtiPhoneOriPad_click);
  connect(swtIsServer_, &QCheckBox::clicked, this, &QVSettingsVC::swtServer_click);
  connect(btnSelect_, &QPushButton::clicked, this, &QVSettingsVC::btnSelectLanguage_click);
  connect(btnDelete_, &QPushButton::clicked, this, &QVSettingsVC::btnDeleteTemporaryFilesFolder_click);
  connect(btnDropboxLinkUnlink_, &QPushButton::clicked, this, &QVSettingsVC::btnDropboxLinkUnlink_click);
  connect(btnUpload_, &QPushButton::clicked, this, &QVSettingsVC::btnUploadNonUploadedPhotos_click);
  connect(btnTermsAndConditions_, &QPushButton::clicked, this, &QVSettingsVC::btnTermsAndConditions_click);
}

// Runs after loadLayout(), since initializeWithValues() writes into the controls made there.
// Captions are left to viewWillAppear().
void QVSettingsVC::viewDidLoad() {
  back_ = makeBarButton(tr5("10015"), [this] { btnBack_Click(); });
  back_->setObjectName("btnBack");
  setLeftBarItems({back_});
  initializeWithValues();
}

// Copies the stored settings into the controls without marking a change. Both unit switches come
// from the one metric value, so they always start out opposite; the data-source pair compares one
// stored value with each constant.
void QVSettingsVC::initializeWithValues() {
  const QVSettings* s = settings();
  for (int i = 0; i < kPlainSwitchCount; ++i)
    if (plain_[i]) plain_[i]->setChecked((s->*kPlain[i].get)());
  if (swtIsMetric_) swtIsMetric_->setChecked(s->isMetric());
  if (swtIsImperial_) swtIsImperial_->setChecked(!s->isMetric());
  if (swtIsiPhoneOriPad_) swtIsiPhoneOriPad_->setChecked(s->loadDataFrom() == LOAD_DATA_FROM_DEVICE);
  if (swtIsServer_) swtIsServer_->setChecked(s->loadDataFrom() == LOAD_DATA_FROM_SERVER);
  if (txtFingerToPointGap_) txtFingerToPointGap_->setText(QString::number(s->fingerToPointGap()));
}

void QVSettingsVC::viewWillAppear(bool) {
  // A new visit starts with nothing to report; what an earlier one changed was dealt with when the
  // screen disappeared.
  isSettingsChanged_ = isUnitsChanged_ = isShowHideEntitiesChanged_ = isLoadDataFromChanged_ = false;
  updateAllTextsAsPerLanguage();
  AdjustScrolviewSizeForIPhoneRotations();
}

void QVSettingsVC::updateAllTextsAsPerLanguage() {
  QVHelper* h = QVHelper::instance();
  const QVLoginCredentialsInfo* creds = h->loginCredentialsInfo();
  // Both values go in with one call, so a user name that happens to contain "%1" is shown as it is
  // and not replaced.
  setTitle(QStringLiteral("%1 %2").arg(tr5("00919"), creds ? creds->userName() : QString()));
  if (back_) back_->setText(tr5("10015"));
  // Title and back button can be set without the view, but the labels below exist only after
  // loadLayout().
  if (!isViewLoaded()) return;
  lblSettings_->setText(tr5("10007"));
  for (int i = 0; i < kPlainSwitchCount; ++i) plainLabel_[i]->setText(tr5(kPlain[i].captionKey));
  // The unit and device captions are the layout's own, in every language.
  lblMetric_->setText(QStringLiteral("Metric (mm, m\u00B2)"));
  lblImperial_->setText(QStringLiteral("Imperial (in, ft\u00B2)"));
  lbliPhoneOriPad_->setText(h->isIPhone() ? QStringLiteral("Phone") : QStringLiteral("Tablet"));
  lblLoadDataFrom_->setText(tr5("00929"));
  lblServer_->setText(tr5("00931"));
  lblLanguage_->setText(tr5("00905"));
  // The stored language is itself a text key, so its name appears in the language now in use.
  lblLanguageValue_->setText(tr5(settings()->language()));
  btnSelect_->setText(tr5("00906"));
  lblDeleteAllFiles_->setText(tr5("00907"));
  btnDelete_->setText(tr5("00002"));
  lblFingerToPointGap_->setText(tr5("00909"));
  lblNonUploadedPhotos_->setText(tr5("00916"));
  btnUpload_->setText(tr5("00917"));
  btnTermsAndConditions_->setText(tr5("00918"));
  updateDropboxLinkStatus();
}

// Kept apart from the other texts so that unlinking can refresh just this row. A missing link
// object counts as not linked.
void QVSettingsVC::updateDropboxLinkStatus() {
  if (!lblDropboxStatus_ || !btnDropboxLinkUnlink_) return;
  const bool linked = link_ && link_->isLinked();
  lblDropboxStatus_->setText(tr5(linked ? "00910" : "00911"));
  btnDropboxLinkUnlink_->setText(tr5(linked ? "00913" : "00912"));
}

void QVSettingsVC::AdjustScrolviewSizeForIPhoneRotations() {
  if (!viwSettings_ || !QVHelper::instance()->isIPhone()) return;
  // The scroll area stretches its content but respects this minimum, so on a phone lying on its
  // side a viewport lower than 820 scrolls instead of squeezing the rows.
  viwSettings_->setMinimumHeight(QVHelper::isLandscapeLeftOrRight() ? 820 : 650);
}

// ------------------------------------------------------------ controls

void QVSettingsVC::plainSwitchClicked(int which) {
  // An index outside the table, or a switch not yet made, is ignored before the table is read.
  if (which < 0 || which >= kPlainSwitchCount || !plain_[which]) return;
  (settings()->*kPlain[which].set)(plain_[which]->isChecked());
  // Only the object kinds need the page redrawn on leaving; the other plain switches are just
  // saved.
  if (kPlain[which].showKind) isShowHideEntitiesChanged_ = true;
  isSettingsChanged_ = true;
}

// Treats the two switches as one choice: whichever was clicked, both are set from the same value.
// Turning metric off passes false, which switches imperial on, so the pair can never be both on or
// both off after a click.
void QVSettingsVC::unitsClicked(bool metricOn) {
  settings()->setIsMetric(metricOn);
  swtIsMetric_->setChecked(metricOn);
  swtIsImperial_->setChecked(!metricOn);
  isUnitsChanged_ = true;
  isSettingsChanged_ = true;
}

void QVSettingsVC::swtMetric_click() { unitsClicked(swtIsMetric_->isChecked()); }
// The imperial switch states the opposite of what unitsClicked() takes: imperial on means metricOn
// is false.
void QVSettingsVC::swtImperial_click() { unitsClicked(!swtIsImperial_->isChecked()); }

// Works like the units pair, with device and server as the two sides; clicking the active side off
// selects the other one.
void QVSettingsVC::dataSourceClicked(bool deviceOn) {
  swtIsiPhoneOriPad_->setChecked(deviceOn);
  swtIsServer_->setChecked(!deviceOn);
  settings()->setLoadDataFrom(deviceOn ? LOAD_DATA_FROM_DEVICE : LOAD_DATA_FROM_SERVER);
  isLoadDataFromChanged_ = true;
  isSettingsChanged_ = true;
}

void QVSettingsVC::swtiPhoneOriPad_click() { dataSourceClicked(swtIsiPhoneOriPad_->isChecked()); }
void QVSettingsVC::swtServer_click() { dataSourceClicked(!swtIsServer_->isChecked()); }

void QVSettingsVC::scFingerToPointGap_valueChanged(int segment) {
  if (!txtFingerToPointGap_) return;
  // The field's leading integer (none reads as 0), kept to a range that
  // stepping cannot overflow.
  constexpr qint64 kMax = std::numeric_limits<int>::max();
  // 64-bit arithmetic, so that adding 1 to the largest int cannot overflow. Text "12" steps up to
  // 13, 99 stays at 99, and stepping down from 0 stays at 0; a negative reading starts from 0.
  qint64 value = std::clamp<qint64>(num::leadingInteger(txtFingerToPointGap_->text()), 0, kMax);
  value = segment == 0 ? std::min<qint64>(value + 1, 99) : std::max<qint64>(value - 1, 0);
  settings()->setFingerToPointGap(int(value));
  txtFingerToPointGap_->setText(QString::number(value));
  isSettingsChanged_ = true;
}

void QVSettingsVC::btnBack_Click() { QVHelper::navigateToPreviousView(this); }

void QVSettingsVC::btnSelectLanguage_click() {
  if (QVHelper::instance()->isIPhone()) {
    // A fresh list for each visit on the phone, where it is pushed over this screen.
    QVHelper::navigateToView(new QVLanguageVC(this), this);
    return;
  }
  // Built on first use and then kept. The pointer is null again after a memory warning, and the
  // next click builds a new one.
  if (!popControllerLanguages_) {
    auto* list = new QVLanguageVC(this);
    auto* stack = new ui::NavigationStack(list);
    auto* pop = new ui::Popover(stack);
    // The list's rows below the stack's bar.
    const int bar = stack->navigationBar() ? stack->navigationBar()->maximumHeight() : 0;
    pop->setPopoverContentSize(list->preferredContentSize() + QSize(0, bar));
    popControllerLanguages_ = pop;
  }
  // The button's geometry is relative to its parent, so viwSettings_ must be the view handed over
  // with it; any other would put the arrow in the wrong place.
  popControllerLanguages_->presentFromRect(btnSelect_->geometry(), viwSettings_, ui::Popover::ArrowAny, true);
}

void QVSettingsVC::btnLanguageSelectClose_Click() {
  if (QVHelper::instance()->isIPhone()) {
    // Goes back only while another screen lies on top. Without this test a call made when the list
    // has already gone would close the settings screen itself.
    if (ui::NavigationStack* stack = navigationStack(); stack && stack->topScreen() != this)
      QVHelper::navigateToPreviousView(stack);
    return;
  }
  if (popControllerLanguages_ && popControllerLanguages_->isPopoverVisible())
    popControllerLanguages_->dismiss(true);
}

void QVSettingsVC::btnDeleteTemporaryFilesFolder_click() {
  // Only asks. The deletion happens in alertView() when the answer comes back with this tag.
  QVHelper::instance()->showQuestionMessageYesNo(tr5("00908"), this, ALERT_TAG_DELETE_TEMPORARY_FILES);
}

// Empties the folder by removing it and creating it again. Returns false with nothing touched when
// a path is empty or the folder does not lie strictly below the current user's one.
bool QVSettingsVC::deleteTemporaryFilesFolder() {
  QVHelper* h = QVHelper::instance();
  const QString folder = h->pathTemporaryFiles();
  const QString user = h->pathCurrentUser();
  // With the user's folder "/d/u1", "/d/u1/Temp" passes, while "/d/u1" is refused because removing
  // it would take all the user's files along.
  if (folder.isEmpty() || user.isEmpty() || !isStrictlyBelow(user, folder)) return false;
  // Through links too: what would be removed must lie below the user's folder.
  const QFileInfo target(folder);
  // The canonical path has its links resolved: if "/d/u1/Temp" points to "/data", the check sees
  // "/data" and refuses. A folder that does not exist has nothing to resolve and is simply
  // created.
  if (target.exists()) {
    const QString realUser = QFileInfo(user).canonicalFilePath();
    if (realUser.isEmpty() || !isStrictlyBelow(realUser, target.canonicalFilePath())) return false;
  }
  files::remove(folder);
  files::makePath(folder);
  return true;
}

// Unlinking needs a confirmation, linking starts at once. Without a link object the button does
// nothing.
void QVSettingsVC::btnDropboxLinkUnlink_click() {
  if (!link_) return;
  if (link_->isLinked()) {
    QVHelper::instance()->showQuestionMessageYesNo(tr5("00914"), this, ALERT_TAG_UNLINK_DROPBOX);
    return;
  }
  // Sent before link() so that listeners hear of the attempt before it begins.
  emit dropboxLinkStarting();
  link_->link(this);
}

void QVSettingsVC::btnUploadNonUploadedPhotos_click() { QVPhotoLedger::uploadedNonUploadedPhotos(true); }

void QVSettingsVC::btnTermsAndConditions_click() {
  if (!makeTermsScreen_) {
    wiring::missing("QVSettingsVC terms screen");
    return;
  }
  // The factory may return null, in which case the settings stay in front.
  if (ui::Screen* terms = makeTermsScreen_()) QVHelper::navigateToView(terms, this);
}

// Receives the answers to both questions asked above. Only index 0 carries the action out; any
// other answer changes nothing.
void QVSettingsVC::alertView(ui::Alert& alert, int index) {
  if (index != 0) return;
  QVHelper* h = QVHelper::instance();
  switch (alert.tag()) {
    case ALERT_TAG_DELETE_TEMPORARY_FILES:
      // If the folder was refused, neither the current folder nor the listeners are told of an
      // emptying that did not take place.
      if (!deleteTemporaryFilesFolder()) break;
      if (QVFolderInfo* f = h->currentfolderInfo()) {
        // Moves the current folder to the drawings and drops the selection, since either could
        // refer to something just removed.
        f->setPath(h->pathPdfs());
        f->setSelectedPdfOnList(QString(""));
      }
      emitWired(&QVSettingsVC::temporaryFilesEmptied, "QVSettingsVC::temporaryFilesEmptied");
      break;
    case ALERT_TAG_UNLINK_DROPBOX:
      if (link_) link_->unlink();
      h->showInformationMessage(tr5("00915"));
      // The status text and the button's caption depend on the link's state, so they are read
      // again after the unlinking.
      updateDropboxLinkStatus();
      break;
    default:
      break;
  }
}

// ------------------------------------------------------------ leaving

void QVSettingsVC::viewDidDisappear(bool) { leaveScreen(); }

// Runs each time the screen disappears, also when the language list or the terms cover it on the
// stack. If nothing was changed it sends no signals and writes nothing.
void QVSettingsVC::leaveScreen() {
  if (!isSettingsChanged_) return;
  // Each effect once, however often its switches were used.
  const bool units = std::exchange(isUnitsChanged_, false);
  const bool kinds = std::exchange(isShowHideEntitiesChanged_, false);
  const bool source = std::exchange(isLoadDataFromChanged_, false);
  isSettingsChanged_ = false;
  if (units)
    emitWired(&QVSettingsVC::rulersAndAreasRelabelWanted, "QVSettingsVC::rulersAndAreasRelabelWanted");
  if (kinds) emitWired(&QVSettingsVC::entitiesShowHideWanted, "QVSettingsVC::entitiesShowHideWanted");
  if (source) emitWired(&QVSettingsVC::pageObjectsReloadWanted, "QVSettingsVC::pageObjectsReloadWanted");
  QVHelper* h = QVHelper::instance();
  // Written last, after the listeners have run, so that anything they alter in the settings is
  // saved too.
  settings()->writePlist();
  if (QVLoginCredentialsInfo* creds = h->loginCredentialsInfo()) creds->writePlist();
}

// ------------------------------------------------------------ rotation and memory

void QVSettingsVC::willRotateToInterfaceOrientation(int toOrientation) {
  QVDataTransfer::instance()->updateProgressPosition();
  QVHelper::instance()->updateSettingsViewRotationVariable(toOrientation);
}

void QVSettingsVC::didRotateFromInterfaceOrientation(int) {
  QVDataTransfer::instance()->updateProgressPosition();
  AdjustScrolviewSizeForIPhoneRotations();
  // The popover was placed against the button's position before the turn, so it is closed instead
  // of being left pointing at the old spot.
  if (!QVHelper::instance()->isIPhone() && popControllerLanguages_ &&
      popControllerLanguages_->isPopoverVisible())
    popControllerLanguages_->dismiss(false);
}

void QVSettingsVC::didReceiveMemoryWarning() {
  if (popControllerLanguages_) {
    popControllerLanguages_->dismiss(false);
    // Deletion waits for the event loop, so the pointer is cleared at once below; otherwise a
    // click in between would reopen a popover about to vanish.
    popControllerLanguages_->deleteLater();
  }
  popControllerLanguages_ = nullptr;
}

// Searches all nested groups by object name. Gives null for an unknown name, or before
// loadLayout() has made the switches.
QCheckBox* QVSettingsVC::switchNamed(const QString& name) const { return findChild<QCheckBox*>(name); }
