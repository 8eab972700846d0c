#pragma once

#include "app/model/commander/DriveCommander.h"

namespace qvx_drive {

// Runs the drive's phase detection: starts it, watches it end and stops it.
class PhaseDetectCommander : public DriveCommander {
public:
    // Keeps the serial encoder type (0x420006) as the drive has it now.
    explicit PhaseDetectCommander(IDataRequester* adapter, IDriveClock* clock = nullptr);

    // The drive reports a run (read from the drive).
    bool IsRunning();
    bool CanStart();
    // Not connected, or event 15 or 53 latched after a fresh read; false
    // when the read fails.
    bool HasFinished();
    // Not connected, or event 54 or 53 latched as last read.
    bool HasError();
    // Switches a serial encoder's bridge off, resets events 54, 15 and 53
    // and starts the run; true.
    bool Start();
    // Ends the run and switches the bridge back on when Start switched it
    // off; true.
    bool Stop();

private:
    int m_serialEncoderType = 0;
    EventStatusEntry* m_bridgeActive;
    EventStatusEntry* m_feedbackError;
    EventStatusEntry* m_phaseDetectError;
    EventStatusEntry* m_phaseDetectDone;
    bool m_bridgeWasOn = false;
};

}  // namespace qvx_drive
