/*
 * Adds only a constructor; the field handling comes from the motor-pole editor.
 */
#pragma once

#include "app/loops/CurrentLoopEditor.h"
#include "app/loops/MotorPoleLoopEditor.h"

class MPTorqueLoopEditor : public MotorPoleLoopEditor {
public:
    MPTorqueLoopEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager);
};
