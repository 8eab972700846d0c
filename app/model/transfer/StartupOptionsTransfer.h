#pragma once

#include "app/model/transfer/ClassTransfer.h"

namespace qvx_drive {

class StartupOptionsSettings;

// Transfer class 39: the start-up options, always written as the whole
// parameter class.
class StartupOptionsTransfer : public ClassTransfer {
public:
    StartupOptionsTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    bool WriteToDrive(bool perParameter, bool verified) override;
    bool ReadIntoModel(int selectEdited) override;
    bool ReadFromDrive(bool verified) override;
    void RevertEdits() override;

private:
    StartupOptionsSettings* m_drive;
    StartupOptionsSettings* m_edited;
};

}  // namespace qvx_drive
