#pragma once

#include "app/model/transfer/ClassTransfer.h"

namespace qvx_drive {

class EventSettings;

// Transfer class 15: which events are present and which have latched since
// the last reset, and the reset of latched events.
class EventsTransfer : public ClassTransfer {
public:
    EventsTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    // Resets the events latched in the drive values and cleared in the
    // edited values, then copies the edited record over the drive values.
    bool WriteToDrive(bool perParameter, bool verified) override;
    // Always into the drive values; true when they now differ from the
    // edited values.
    bool ReadIntoModel(int selectEdited) override;
    bool ReadFromDrive(bool verified) override;
    void RevertEdits() override;

private:
    EventSettings* m_drive;
    EventSettings* m_edited;
};

}  // namespace qvx_drive
