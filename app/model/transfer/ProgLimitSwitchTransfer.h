#pragma once

#include "app/model/transfer/ClassTransfer.h"

namespace qvx_drive {

class ProgLimitSwitchSettings;

// Transfer class 35: the programmable limit switch, its signal, rollover and
// two pulse patterns. Every value travels as an integer: positions in
// feedback counts, the pulse width in units of two switching periods.
class ProgLimitSwitchTransfer : public ClassTransfer {
public:
    ProgLimitSwitchTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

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
    ProgLimitSwitchSettings* m_drive;
    ProgLimitSwitchSettings* m_edited;
};

}  // namespace qvx_drive
