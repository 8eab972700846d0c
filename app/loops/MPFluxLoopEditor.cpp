/*
 * Fixes the motor-pole editor to the flux loop, the one whose field 2 is the field-weakening
 * speed.
 */
#include "app/loops/MPFluxLoopEditor.h"

#include <cmath>

#include "app/loops/MotorPoleLoopEditorSupport.h"
#include "app/model/CurrentLoopSettings.h"
#include "app/model/transfer/TransferManager.h"

using namespace motor_pole_loop_editor;

MPFluxLoopEditor::MPFluxLoopEditor(IDriveAdapter* adapter_, qvx_drive::TransferManager* manager)
    : MotorPoleLoopEditor(adapter_, manager, kFluxLoop)
{
}
