#pragma once

#include "app/model/transfer/ClassTransfer.h"

#include <memory>

namespace qvx_drive {

class ControlBoardSettings;
class ControlSignal;
class DigitalSignal;
struct PinAssignment;

// Transfer class 8: the control board's serial number, I/O counts, storage
// sizes and signal list, and the current-sensor device. Read only: a write
// answers false and sends nothing.
class ControlBoardTransfer : public ClassTransfer {
public:
    ControlBoardTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    int GetDependencies(const int** classes) override;
    bool WriteToDrive(bool perParameter, bool verified) override;
    bool ReadIntoModel(int selectEdited) override;
    bool ReadFromDrive(bool verified) override;
    void RevertEdits() override;

private:
    // Reads the functionality entry at the code in the board's layout; false
    // when the entry is not offered.
    bool ReadEntry(int code, PinAssignment& assignment);
    // Fills the signal's slot from the entry at the code when it is offered.
    void FillSlot(DigitalSignal& signal, int slot, int code);
    // Reads the code; true when the get succeeds with a value other than 0.
    bool IsOffered(int code);
    // Puts a signal that passed its test into the record: the object already
    // listed under its kind and index takes its defined pin assignments,
    // otherwise the signal is appended. Answers the listed object.
    ControlSignal* Keep(ControlBoardSettings& record, std::unique_ptr<ControlSignal> signal);
    void AddCurrentSensor(DriveModel& model);

    ControlBoardSettings* m_drive;
    ControlBoardSettings* m_edited;
    bool m_newerLayout = false;
};

}  // namespace qvx_drive
