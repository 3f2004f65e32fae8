/*
 * Receives button clicks as slots and passes each one on by one of two routes. Object commands are
 * direct calls on the command part, checked by the compiler; the screen's own buttons go through
 * forward(), which finds the slot by name at run time, so the screen's class need not be known
 * here. No state is kept between clicks.
 */
#include "workspace/QVObjectCommandsTarget.h"

#include "workspace/QVPdfContainerVCCommands.h"

// The screen becomes the QObject parent, so this target is deleted along with it unless deleted
// earlier.
QVObjectCommandsTarget::QVObjectCommandsTarget(QVPdfContainerVCCommands* commands, QObject* screen)
    : QObject(screen), commands_(commands), screen_(screen) {}

// The name must match a parameterless slot or invokable method of the screen. The result of
// invokeMethod is dropped, so a name that matches nothing leaves the click without effect apart
// from Qt's runtime warning.
void QVObjectCommandsTarget::forward(const char* slot) {
  if (screen_) QMetaObject::invokeMethod(screen_, slot);
}

void QVObjectCommandsTarget::btnAccept_click() { commands_->btnAccept_click(); }
void QVObjectCommandsTarget::btnReject_click() { commands_->btnReject_click(); }
void QVObjectCommandsTarget::btnOrthoOnOff_click() { commands_->btnOrthoOnOff_click(); }
void QVObjectCommandsTarget::btnLinearOnOff_click() { commands_->btnLinearOnOff_click(); }
void QVObjectCommandsTarget::btnContinue_click() { commands_->btnContinue_click(); }
void QVObjectCommandsTarget::btnUndo_click() { commands_->btnUndo_click(); }
void QVObjectCommandsTarget::btnRedo_click() { commands_->btnRedo_click(); }
void QVObjectCommandsTarget::btnStopHighlight_click() { commands_->btnStopHighlight_click(); }
void QVObjectCommandsTarget::btnHighlightNext_click() { commands_->btnHighlightNext_click(); }
void QVObjectCommandsTarget::btnCopy_click() { commands_->btnCopy_click(); }
void QVObjectCommandsTarget::btnSetScale_click() { commands_->btnSetScale_click(); }
void QVObjectCommandsTarget::btnChangeValue_click() { commands_->btnChangeValue_click(); }
void QVObjectCommandsTarget::btnShowHideArea_click() { commands_->btnShowHideArea_click(); }
void QVObjectCommandsTarget::btnGoToForm_click() { commands_->btnGoToForm_click(); }
// Unlike its neighbours, this one calls a command that has a different name from the slot.
void QVObjectCommandsTarget::btnStartCam_click() { commands_->startCamera(); }
void QVObjectCommandsTarget::btnLegend_click() { commands_->btnLegend_click(); }
void QVObjectCommandsTarget::btnAdjustPolygons_click() { commands_->btnAdjustPolygons_click(); }
void QVObjectCommandsTarget::btnLogout_click() { forward("btnLogout_click"); }
void QVObjectCommandsTarget::btnHelp_click() { forward("btnHelp_click"); }
void QVObjectCommandsTarget::btnSettings_click() { forward("btnSettings_click"); }
void QVObjectCommandsTarget::btnPrevPage_click() { forward("btnPrevPage_click"); }
void QVObjectCommandsTarget::btnNextPage_click() { forward("btnNextPage_click"); }
void QVObjectCommandsTarget::btnZoomExtents_click() { forward("btnZoomExtents_click"); }
void QVObjectCommandsTarget::btnExport_click() { forward("btnExport_click"); }
