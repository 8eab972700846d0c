#pragma once

#include "app/model/transfer/ClassTransfer.h"

namespace qvx_drive {

class JoggingSettings;

// Transfer class 23: two or four jog speeds, the jog acceleration and
// deceleration; the jerk only through its value and range.
class JoggingTransfer : public ClassTransfer {
public:
    JoggingTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    int GetDependencies(const int** classes) override;
    bool WriteToDrive(bool perParameter, bool verified) override;
    bool ReadIntoModel(int selectEdited) override;
    bool ReadFromDrive(bool verified) override;
    void RevertEdits() override;
    // A speed's maximum is at most the motor's over-speed limit.
    void GetRange(int code, double* resolution, double* minimum, double* maximum) override;
    double GetValue(int code, double displayFactor) override;
    double GetScale(int code) override;
    const FixedPointFormat* GetFormat(int code) override;

private:
    JoggingSettings* m_drive;
    JoggingSettings* m_edited;
};

}  // namespace qvx_drive
