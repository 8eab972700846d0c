#pragma once

// The worker of one auto-commutation run: it sets up the drive's waveform
// generator and oscilloscope, turns the rotor to its start angle, sweeps
// the motor forward and back while it reads the trace, puts the drive back
// and analyses the trace into the results record.
//
// The stop of a run is a token: a flag and a lock under which the worker
// tests the flag together with every write that can move the motor, so that
// once the flag is set no such write follows. The worker never shows a
// window itself: the at-rest prompt and the error message go through the
// context, which shows them on the user-interface thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "app/connection/AutoCommDriveCalls.h"
#include "app/model/commander/AutoCommStopToken.h"
#include "app/model/commander/IDriveClock.h"
#include "app/motor/AutoCommutationData.h"
#include "interfaces/IPellix.h"

namespace qvx_motor {

// The stop token, the rotation step and the ramp of the holding current are
// shared with the encoder wiring check, below both: the drive commanders'
// and the connection's.
using kv_drive::RotateCommutationAngle;
using kv_drive::RotationStep;
using kv_drive::SetRotationStep;
using qvx_drive::AutoCommStopToken;
namespace drive_calls = kv_drive::drive_calls;

inline constexpr double kAutoCommFinished = 200.0;
inline constexpr double kAutoCommStopped = 222.0;
inline constexpr const char* kAutoCommErrorText = "Error has occurred during AutoComm.";

struct AutoCommWorkerContext {
    IPellix* pellix = nullptr;
    qvx_drive::IDriveClock* clock = nullptr;  // the real clock when null
    AutoCommStopToken* stop = nullptr;
    // Shows the at-rest prompt on the user-interface thread and waits for
    // its answer; a stop ends the wait (the prompt is then closed by the run).
    std::function<void()> askAtRest;
    // Shows a message on the user-interface thread.
    std::function<void(const std::string&)> showError;
    std::function<void(double)> progress;
    // Marks the open project as modified.
    std::function<void()> markModified;
    // Where the debug logs go (the user's state folder when empty), and
    // whether the hidden engineering mode is on.
    std::filesystem::path logFolder;
    bool engineeringMode = false;
    // One thirty-sixth of the rotor's target current command.
    double rotationStep = RotationStep();
};

// Marks the project modified, ramps the current command to its target and
// lets the rotor settle 500 ms. Answers false as soon as the run is stopped.
bool AlignRotor(const AutoCommWorkerContext& context);

// Puts the drive back: the current command to 0, written verified and
// waited for (at most a second), then the generator idle. Each write is
// attempted on its own; failures are not reported.
void PutDriveBack(IPellix* pellix) noexcept;

// Puts the drive back after a cancelled or lost run: the current command as
// above, then the generator idle (type 4) with its amplitude, duty, period,
// offset and both slopes 0, so that nothing of the run's ramp stays.
void AbortDriveBack(IPellix* pellix) noexcept;

// One run on the calling thread. Answers the final progress value: 200
// with the record filled, 222 when the run was stopped or failed (the
// record untouched). Nothing escapes: a failure is shown, stops the run and
// puts the drive back.
double RunAutoCommutationWorker(const AutoCommWorkerContext& context, AutoCommutationData& record);

}  // namespace qvx_motor
