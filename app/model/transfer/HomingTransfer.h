/*
 * Declares the transfer that reads, writes, reverts and scales the homing settings, holding direct
 * pointers to the homing records of both models.
 */
#pragma once

#include "app/model/transfer/ClassTransfer.h"

namespace qvx_drive {

class HomingSettings;

// Transfer class 21: the homing method, the two search speeds, the homing
// acceleration and the home position.
class HomingTransfer : public ClassTransfer {
public:
    HomingTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    int GetDependencies(const int** classes) override;
    bool WriteToDrive(bool perParameter, bool verified) override;
    bool ReadIntoModel(int selectEdited) override;
    bool ReadFromDrive(bool verified) override;
    void RevertEdits() override;
    void GetRange(int code, double* resolution, double* minimum, double* maximum) override;
    double GetValue(int code, double displayFactor) override;
    double GetScale(int code) override;
    double GetScaleDivisor(int code) override;
    const FixedPointFormat* GetFormat(int code) override;

private:
    // Both point into the models given to the constructor and are not owned, so those models must
    // outlive this object.
    HomingSettings* m_drive;
    HomingSettings* m_edited;
};

}  // namespace qvx_drive
