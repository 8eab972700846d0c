#pragma once

#include "app/model/transfer/ClassTransfer.h"

namespace qvx_drive {

class EventActionEntry;
class EventActionSettings;

// Transfer class 16: the drive's reaction to each of the events 0 to 79
// (action, programmable-status bits, response time, time-out window,
// recovery time, maximum recoveries), the actions it offers per event, and
// whether the motor's external brake is in use.
class EventActionsTransfer : public ClassTransfer {
public:
    EventActionsTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    // Sends the changed parameters of the columns the drive has, then
    // copies the edited record over the drive values (no read-back).
    bool WriteToDrive(bool perParameter, bool verified) override;
    bool ReadIntoModel(int selectEdited) override;
    bool ReadFromDrive(bool verified) override;
    void RevertEdits() override;

private:
    void ReadEntry(EventActionEntry& entry);
    // Sets the column's parameter to the edited value; false when the value
    // could not be composed (nothing is set then).
    bool SetColumn(int column, int code, const EventActionEntry& edited);

    EventActionSettings* m_drive;
    EventActionSettings* m_edited;
};

}  // namespace qvx_drive
