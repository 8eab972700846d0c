/*
 * Motor-pole form of the current-loop editor, bound to the flux loop.
 */
#pragma once

#include "app/loops/CurrentLoopEditor.h"
#include "app/loops/MotorPoleLoopEditor.h"

class MPFluxLoopEditor : public MotorPoleLoopEditor {
public:
    MPFluxLoopEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager);
};
