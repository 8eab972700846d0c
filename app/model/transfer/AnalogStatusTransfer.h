#pragma once

#include "app/model/transfer/ClassTransfer.h"

namespace qvx_drive {

class Sensor;

// Transfer class 2: the values of analog inputs 0 to 3, stored into sensor 0
// of the devices that serve the analog input sources in device lists 0, 1
// and 2. Nothing is ever written.
class AnalogStatusTransfer : public ClassTransfer {
public:
    AnalogStatusTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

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
    static bool IsInputCode(int code);
};

}  // namespace qvx_drive
