#pragma once

#include "app/model/transfer/ClassTransfer.h"

#include <array>
#include <cstdint>

namespace qvx_drive {

class SignalSettings;
class TransferManager;

// One scope signal as the program knows it: the two selector words that name
// it to the drive's scope (word 2 is 79 or 87 for a single-word signal), the
// transfer class and parameter code that carry its scaling (class 51: none),
// a type the oscilloscope carries, and the unit registry's dimension and
// display unit (-1 none; dimensions 8 and 9 stand for those of the position
// and velocity feedback until a read resolves them).
struct ScopeSignalRow {
    int32_t word1;
    int32_t word2;
    int32_t transferClass;
    int32_t code;
    int32_t type;
    int32_t dimension;
    int32_t unit;
};

// Transfer class 38: the program's table of scope signals. A read completes
// the transfer's own copy of the table for the connected drive and marks in
// the model which signals the drive offers; nothing is ever written.
class SignalsTransfer : public ClassTransfer {
public:
    static constexpr int kSignalCount = 99;

    SignalsTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    int GetDependencies(const int** classes) override;
    bool WriteToDrive(bool perParameter, bool verified) override;
    // Works on the model the selector names; the argument is not used.
    bool ReadIntoModel(int selectEdited) override;
    bool ReadFromDrive(bool verified) override;
    // An edited record without signals shares the drive record's.
    void RevertEdits() override;

    // The manager, through which the signal scaling reaches other transfers.
    void Attach(TransferManager& manager) { m_manager = &manager; }

    // The transfer's copy of a signal's row; row 0 for a number outside 0 to 98.
    const ScopeSignalRow& GetRow(int signal) const;
    // The program's table as it stands before any read.
    static const ScopeSignalRow& GetTableRow(int signal);
    // The row that signals 1 and 2 follow after the last read: 5 with the
    // position loop, 15 with the velocity loop alone, 24 otherwise.
    int GetLoopRow() const { return m_loopRow; }

    // The engineering value of a raw drive value of the signal: the scale of
    // the parameter that carries its scaling times the resolution of that
    // parameter's format (the scale alone without a format). The raw value
    // when the signal has no scaling parameter or its transfer cannot be made.
    double ScaleSignal(int signal, double raw);

private:
    void ResolveFeedbackDimensions(DriveModel& model);
    void PlaceFilters(DriveModel& model, SignalSettings& signals, int configuration);
    void DisableMissingSignals(DriveModel& model, SignalSettings& signals);

    std::array<ScopeSignalRow, kSignalCount> m_rows;
    int m_loopRow = 24;
    TransferManager* m_manager = nullptr;
    SignalSettings* m_drive;
    SignalSettings* m_edited;
};

}  // namespace qvx_drive
