#pragma once

#include "app/model/transfer/ClassTransfer.h"

namespace qvx_drive {

class PositionIndicationSettings;

// Transfer class 30: the position limits, windows, home and preset positions
// and the position loop's integrator decay window, which the drive holds as
// feedback counts. Limits that bound each other are written in the order
// that keeps the drive's pair consistent.
class PositionIndicationTransfer : public ClassTransfer {
public:
    PositionIndicationTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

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
    PositionIndicationSettings* m_drive;
    PositionIndicationSettings* m_edited;
};

}  // namespace qvx_drive
