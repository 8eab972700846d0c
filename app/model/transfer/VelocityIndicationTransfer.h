#pragma once

#include "app/model/transfer/ClassTransfer.h"

namespace qvx_drive {

class VelocityIndicationSettings;

// Transfer class 46: the over-speed, velocity limits and windows and the
// velocity loop's integrator decay window, which the drive holds in feedback
// counts per loop sample.
class VelocityIndicationTransfer : public ClassTransfer {
public:
    VelocityIndicationTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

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

    // The largest velocity, in feedback counts a second, that the limits
    // hold at `loopRate` samples a second (their field's largest count a
    // sample times the rate); 0 for a rate that is not a positive number.
    static double LargestCountRate(double loopRate);

private:
    VelocityIndicationSettings* m_drive;
    VelocityIndicationSettings* m_edited;
};

}  // namespace qvx_drive
