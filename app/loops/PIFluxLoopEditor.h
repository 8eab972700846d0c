#pragma once

#include "app/loops/PICurrentLoopEditor.h"

// The flux loop: an induction motor's rotor resistance and magnetising
// inductance. Another motor model has neither: both are not a number, so a
// calculation is refused without a write.
class PIFluxLoopEditor : public PICurrentLoopEditor {
public:
    PIFluxLoopEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager);
    double GetLoopResistance() override;
    double GetLoopInductance() override;
};
