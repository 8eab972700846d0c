#pragma once

#include "app/loops/PICurrentLoopEditor.h"

// The torque loop: the motor's resistance and inductance.
class PITorqueLoopEditor : public PICurrentLoopEditor {
public:
    PITorqueLoopEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager);
    double GetLoopResistance() override;
    double GetLoopInductance() override;
};
