#pragma once

#include "app/model/transfer/ClassTransfer.h"

namespace qvx_drive {

class TemperatureIndicationSettings;

// Transfer class 41: the external analog temperature enable and disable
// levels and the thermistor resistances. The record holds the levels in
// degrees Celsius, as the drive does; only GetValue shows them in the
// working temperature unit.
class TemperatureIndicationTransfer : public ClassTransfer {
public:
    TemperatureIndicationTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    int GetDependencies(const int** classes) override;
    bool WriteToDrive(bool perParameter, bool verified) override;
    bool ReadIntoModel(int selectEdited) override;
    bool ReadFromDrive(bool verified) override;
    void RevertEdits() override;
    void GetRange(int code, double* resolution, double* minimum, double* maximum) override;
    double GetValue(int code, double displayFactor) override;
    const FixedPointFormat* GetFormat(int code) override;

private:
    TemperatureIndicationSettings* m_drive;
    TemperatureIndicationSettings* m_edited;
};

}  // namespace qvx_drive
