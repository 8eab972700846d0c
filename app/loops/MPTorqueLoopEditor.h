#pragma once

#include "app/loops/CurrentLoopEditor.h"
#include "app/loops/MotorPoleLoopEditor.h"

class MPTorqueLoopEditor : public MotorPoleLoopEditor {
public:
    MPTorqueLoopEditor(kv_drive::COMDriveAdapter* adapter, qvx_drive::TransferManager* manager);
};
