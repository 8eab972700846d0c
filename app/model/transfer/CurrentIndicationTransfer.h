#pragma once

#include "app/model/transfer/ClassTransfer.h"

namespace qvx_drive {

class CurrentIndicationSettings;

// Transfer class 10: the peak and continuous current limits, the limiting
// control word and the peak hold and transition times (milliseconds in the
// drive). The limits are quantised in steps of the power board's peak
// current.
class CurrentIndicationTransfer : public ClassTransfer {
public:
    CurrentIndicationTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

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

private:
    CurrentIndicationSettings* m_drive;
    CurrentIndicationSettings* m_edited;
};

}  // namespace qvx_drive
