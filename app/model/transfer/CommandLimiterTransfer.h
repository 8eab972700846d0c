#pragma once

#include "app/model/transfer/ClassTransfer.h"

namespace qvx_drive {

class CommandLimiter;

// Transfer class 7: the command limiter of each of the two command
// configurations. Which fields move, and how they scale, follows the kind of
// limiter the configuration holds; the S-curve accelerations scale with the
// limiter's own maximum velocity.
class CommandLimiterTransfer : public ClassTransfer {
public:
    CommandLimiterTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    int GetDependencies(const int** classes) override;
    bool WriteToDrive(bool perParameter, bool verified) override;
    bool ReadIntoModel(int selectEdited) override;
    bool ReadFromDrive(bool verified) override;
    void RevertEdits() override;
    void GetRange(int code, double* resolution, double* minimum, double* maximum) override;
    double GetValue(int code, double displayFactor) override;
    double GetScale(int code) override;
    const FixedPointFormat* GetFormat(int code) override;

    // Reads the limiter of configuration 0 or 1 of the selected model from
    // the server; false when the configuration has none.
    bool ReadLimiter(int configuration);
    // Refreshes the drive-values limiter, then writes the edited values that
    // differ. True for a configuration without a drive-values limiter, and
    // for one whose edited limiter is missing or of another kind (skipped).
    bool WriteLimiter(int configuration, bool perParameter, bool verified);

private:
    // The limiter of the configuration in the model; null when there is none.
    static CommandLimiter* LimiterOf(DriveModel& model, int configuration);
    // Sets the second code to the server's value of the first when they
    // differ, and writes it in per-parameter mode.
    void Mirror(int from, int to, bool perParameter, bool verified);
};

}  // namespace qvx_drive
