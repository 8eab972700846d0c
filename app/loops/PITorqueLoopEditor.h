#pragma once

#include "app/loops/PICurrentLoopEditor.h"

// The torque loop: the motor's resistance and inductance.
class PITorqueLoopEditor : public PICurrentLoopEditor {
public:
    PITorqueLoopEditor(kv_drive::COMDriveAdapter* adapter, qvx_drive::TransferManager* manager);
    double GetLoopResistance() override;
    double GetLoopInductance() override;
};
