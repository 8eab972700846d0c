#pragma once

#include "app/model/transfer/ClassTransfer.h"

namespace qvx_drive {

class MotionEngineStartupSettings;

// Transfer class 25: what the motion engine does after power-up. Always
// written as a whole block.
class MotionEngineStartupTransfer : public ClassTransfer {
public:
    MotionEngineStartupTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    bool WriteToDrive(bool perParameter, bool verified) override;
    bool ReadIntoModel(int selectEdited) override;
    bool ReadFromDrive(bool verified) override;
    void RevertEdits() override;

private:
    MotionEngineStartupSettings* m_drive;
    MotionEngineStartupSettings* m_edited;
};

}  // namespace qvx_drive
