#pragma once

#include "app/model/transfer/ClassTransfer.h"

#include <cstdint>

namespace qvx_drive {

class SignalsTransfer;
class TraceSettings;
class TransferManager;
struct SignalEntry;

// Transfer class 43: sends a trace (sample rate, duration, trigger and at
// most eight channels) to the server's scope view codes and the drive's
// scope data block. Nothing is read back.
class TraceTransfer : public ClassTransfer {
public:
    static constexpr int kMaxChannels = 8;

    // Both records start with 800 sample words.
    TraceTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    int GetDependencies(const int** classes) override;
    // Sends what differs, unverified, whatever the arguments; then the drive
    // record takes the edited one. A trace of more than eight channels is
    // refused: false, nothing sent.
    bool WriteToDrive(bool perParameter, bool verified) override;
    bool ReadIntoModel(int selectEdited) override;
    bool ReadFromDrive(bool verified) override;
    void RevertEdits() override;

    // The signals transfer, whose copy of the signal table names the
    // signals to the scope.
    void Attach(TransferManager& manager);

private:
    // Word 1 of the entry's signal; that of row 0 for no entry.
    int32_t SignalWord(const SignalEntry* entry) const;
    // The trigger level in drive units; false when the signal's feedback
    // scale cannot carry it.
    bool LevelInDriveUnits(const SignalEntry* signal, double level, double* value);

    TraceSettings* m_drive;
    TraceSettings* m_edited;
    SignalsTransfer* m_signals = nullptr;
};

}  // namespace qvx_drive
