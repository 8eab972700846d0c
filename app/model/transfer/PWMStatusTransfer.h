#pragma once

#include "app/model/transfer/ClassTransfer.h"

namespace qvx_drive {

// Transfer class 37: the value and the second reading of the PWM input,
// stored into the sensor of the device that serves the PWM input source in
// device lists 0 and 1. Nothing is ever written.
class PWMStatusTransfer : public ClassTransfer {
public:
    PWMStatusTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    int GetDependencies(const int** classes) override;
    bool WriteToDrive(bool perParameter, bool verified) override;
    bool ReadIntoModel(int selectEdited) override;
    bool ReadFromDrive(bool verified) override;
    void RevertEdits() override;
    double GetValue(int code, double displayFactor) override;
    double GetScale(int code) override;
    const FixedPointFormat* GetFormat(int code) override;
    double GetScaleDivisor(int code) override;

private:
    static bool IsPwmCode(int code);
};

}  // namespace qvx_drive
