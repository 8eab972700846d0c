#pragma once

// What the auto-commutation worker and the encoder wiring check share when
// they turn the motor through the waveform generator: the parameter codes,
// the server calls that raise _com_error on a failed HRESULT (IPellix's
// interface id), the pause in drive time that a stop ends at once, the
// put-back of the holding current and the generator, and the ramp of the
// holding current to the program's rotation step.

#include "app/model/ParameterCodes.h"
#include "app/model/commander/AutoCommStopToken.h"
#include "app/model/commander/IDriveClock.h"
#include "interfaces/IPellix.h"

namespace kv_drive {

// The program's rotation step: one thirty-sixth of the rotor's target
// current command, set by the auto-commutation start and taken by the
// encoder wiring check as well.
double RotationStep();
void SetRotationStep(double target);

// Ramps Commanded_Input_Four in 36 steps of `rotationStep`, 55 ms apart.
// Answers false, with no further write, as soon as the run is stopped.
bool RotateCommutationAngle(IPellix* pellix, qvx_drive::IDriveClock& clock, qvx_drive::AutoCommStopToken& stop,
                            double rotationStep);

}  // namespace kv_drive

namespace kv_drive::drive_calls {

// The current command that holds the rotor at the forced angle
// (Commanded_Input_Four) and its block.
using qvx_drive::codes::kCommandedInputBlock;
using qvx_drive::codes::kCommandedInputFour;
// The waveform generator's fields and block.
inline constexpr LONG kSignalType = qvx_drive::codes::kGeneratorSignalType;
inline constexpr LONG kPeriodCount = qvx_drive::codes::kGeneratorPeriodCount;
inline constexpr LONG kDutyCycleCompareCount = qvx_drive::codes::kGeneratorDutyCycleCompareCount;
inline constexpr LONG kAmplitude = qvx_drive::codes::kGeneratorAmplitude;
inline constexpr LONG kOffset = qvx_drive::codes::kGeneratorOffset;
inline constexpr LONG kLowerHalfSlope = qvx_drive::codes::kGeneratorLowerHalfSlope;
inline constexpr LONG kUpperHalfSlope = qvx_drive::codes::kGeneratorUpperHalfSlope;
using qvx_drive::codes::kGeneratorBlock;

void Check(HRESULT hr);
void SetInt(IPellix* p, LONG code, LONG value);
void SetDouble(IPellix* p, LONG code, double value);
// Queues a write of the parameter (or, with bit 30, of its block).
void Write(IPellix* p, LONG code);
// Queues a verified write of the parameter or block: the handle its answer
// is waited for by, 0 when nothing was queued.
ULONG WriteVerified(IPellix* p, LONG code);

// Waits `milliseconds` of the clock's time, ending at once when the run is
// stopped (the stop wakes the clock). Answers whether the run goes on.
bool Pause(qvx_drive::IDriveClock& clock, qvx_drive::AutoCommStopToken& stop, int milliseconds);

// How the generator is left once the holding current is 0.
struct GeneratorPutBack {
    LONG signalType = 0;
    // The duty, period and both slopes to 0 as well (otherwise only the
    // type, amplitude and offset change).
    bool clearRamp = false;
    // The current's block written verified and waited for (at most a
    // second) before the generator changes, rather than only queued.
    bool waitForCurrent = false;
};

// The current command to 0 and its block written, then the generator's
// values and its block: each call attempted on its own, failures not
// reported. A generator write still waiting in the server's queue goes out
// with the values the server holds when it is sent, so the current goes
// first.
void PutCurrentAndGeneratorBack(IPellix* pellix, const GeneratorPutBack& how) noexcept;

}  // namespace kv_drive::drive_calls
