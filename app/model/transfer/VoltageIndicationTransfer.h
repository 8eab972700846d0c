#pragma once

#include "app/model/transfer/ClassTransfer.h"

namespace qvx_drive {

class ShuntRecord;
class VoltageIndicationSettings;

// Transfer class 49: the bus voltage limits, the nominal bus voltage (a
// float in the drive), the shunt regulator configuration and threshold, and
// the external shunt record of the power board when the board has one.
class VoltageIndicationTransfer : public ClassTransfer {
public:
    VoltageIndicationTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    int GetDependencies(const int** classes) override;
    bool WriteToDrive(bool perParameter, bool verified) override;
    bool ReadIntoModel(int selectEdited) override;
    bool ReadFromDrive(bool verified) override;
    void RevertEdits() override;
    void GetRange(int code, double* resolution, double* minimum, double* maximum) override;
    double GetValue(int code, double displayFactor) override;
    double GetScale(int code) override;
    const FixedPointFormat* GetFormat(int code) override;
    double GetScaleDivisor(int code) override;

    // Where the external shunt's values sit in the board's shunt record 2.
    static constexpr int kShuntPower = 0;
    static constexpr int kShuntResistance = 1;
    static constexpr int kShuntInductance = 2;

private:
    // The external shunt record of the model's power board; null when the
    // board has none.
    static ShuntRecord* ExternalShunt(DriveModel& model);

    VoltageIndicationSettings* m_drive;
    VoltageIndicationSettings* m_edited;
};

}  // namespace qvx_drive
