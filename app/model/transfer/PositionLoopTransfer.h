#pragma once

#include "app/model/transfer/ClassTransfer.h"

namespace qvx_drive {

class PositionLoopSettings;

// Transfer class 31: the position loop gains of both gain sets, the
// integrator decay (only on drives that have it) and the stop deceleration of
// position mode, which live once in the drive and are copied to gain set 1.
class PositionLoopTransfer : public ClassTransfer {
public:
    PositionLoopTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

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

    // Gain set 1 of the selected model takes gain set 0's decay availability,
    // decay rate and stop deceleration.
    void CopySharedToSet1();

private:
    PositionLoopSettings* m_drive[2];
    PositionLoopSettings* m_edited[2];
};

}  // namespace qvx_drive
