#pragma once

#include "app/model/transfer/ClassTransfer.h"

namespace qvx_drive {

class UserParameterSettings;

// Transfer class 44: the drive's name and its firmware's name, kept in the
// drive's stored user parameters.
class UserParametersTransfer : public ClassTransfer {
public:
    UserParametersTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    bool WriteToDrive(bool perParameter, bool verified) override;
    bool ReadIntoModel(int selectEdited) override;
    bool ReadFromDrive(bool verified) override;
    void RevertEdits() override;

private:
    UserParameterSettings* m_drive;
    UserParameterSettings* m_edited;
};

}  // namespace qvx_drive
