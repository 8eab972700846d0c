#pragma once

#include "app/model/transfer/ClassTransfer.h"

namespace qvx_drive {

class EventSettings;

// Transfer class 17: how often each event occurred and the drive's total
// run time. Read only.
class EventCountersTransfer : public ClassTransfer {
public:
    EventCountersTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    // Writes nothing; false.
    bool WriteToDrive(bool perParameter, bool verified) override;
    // Into both models; true.
    bool ReadIntoModel(int selectEdited) override;
    bool ReadFromDrive(bool verified) override;
    // Nothing: both models always hold what was read.
    void RevertEdits() override;

private:
    EventSettings* m_drive;
    EventSettings* m_edited;
};

}  // namespace qvx_drive
