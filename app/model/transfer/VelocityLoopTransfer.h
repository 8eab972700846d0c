#pragma once

#include "app/model/transfer/ClassTransfer.h"

namespace qvx_drive {

class VelocityLoopSettings;

// Transfer class 47: the velocity loop of both gain sets, the torque constant
// over inertia and the quick-stop deceleration of velocity mode. The drive
// holds the feedback filter as a first-order coefficient, the model its
// bandwidth; the gains scale with the power board's peak current and the
// loop rate.
class VelocityLoopTransfer : public ClassTransfer {
public:
    VelocityLoopTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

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

    // Gain set 1 of the selected model takes gain set 0's bandwidth, decay
    // availability, decay rate and quick-stop limit.
    void ShareGainSetFields();

private:
    // Writes the filter coefficient for the edited bandwidth; false when the
    // loop rate or the bandwidth cannot make one (nothing is sent then).
    bool WriteFilter(bool perParameter, bool verified, bool* ok);
    // Position counts per velocity count of the motor feedback when it serves
    // both feedbacks; 1 otherwise.
    double FeedbackRatio();
    // The constant of the torque constant over inertia's scale.
    double InertiaConstant();

    VelocityLoopSettings* m_drive[2];
    VelocityLoopSettings* m_edited[2];
};

}  // namespace qvx_drive
