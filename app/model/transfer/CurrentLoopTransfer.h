#pragma once

#include "app/model/transfer/ClassTransfer.h"

namespace qvx_drive {

class CurrentLoopSettings;

// Transfer class 11: the current loop's motor type, torque and flux gains and
// the field-weakening speed, which the drive holds as an integer, 60 times
// the model's value.
class CurrentLoopTransfer : public ClassTransfer {
public:
    CurrentLoopTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    int GetDependencies(const int** classes) override;
    bool WriteToDrive(bool perParameter, bool verified) override;
    bool ReadIntoModel(int selectEdited) override;
    bool ReadFromDrive(bool verified) override;
    void RevertEdits() override;
    void GetRange(int code, double* resolution, double* minimum, double* maximum) override;
    double GetValue(int code, double displayFactor) override;
    double GetScale(int code) override;
    const FixedPointFormat* GetFormat(int code) override;

private:
    CurrentLoopSettings* m_drive;
    CurrentLoopSettings* m_edited;
};

}  // namespace qvx_drive
