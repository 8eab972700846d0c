#pragma once

// The encoder wiring check: with the drive in its auto-commutation
// configuration the worker turns the motor by the waveform generator's
// offset, samples the encoder at four angles (a phase detection before
// each) and derives the wiring polarity, the pole pairs and the electrical
// angle of the encoder's zero.
//
// Commanded_Input_Four is the current that holds the rotor at the forced
// angle: RotateCommutationAngle ramps it to the program's rotation step
// before the offset moves the motor, and it returns to 0 at the end.
//
// The worker never shows a window and lets no failure escape; the run
// (CEncoderWiringCheckSE_SS) shows what the user sees on its own thread
// after the worker ended, and leaves the drive safe on every path: phase
// detection stopped, the current and the generator at 0, the drive's mode
// restored.

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/model/commander/AutoCommStopToken.h"
#include "app/model/commander/IDriveClock.h"
#include "interfaces/IPellix.h"

namespace qvx_drive {
class PhaseDetectCommander;
}  // namespace qvx_drive

namespace qvx_config {

struct EncoderWiringCheckData {
    qvx_drive::PhaseDetectCommander* phaseDetect = nullptr;  // in
    double angle = 0.0;                                      // out: degrees, 0 to 360
    int polarityConfirmed = 0;                               // out
    double countsPerTorqueCycle = 0.0;                       // in (0 or less becomes 1e-14)
    double countsPerRevolution = 0.0;                        // in
    int wiringPolarity = 0;                                  // in and out
};

inline constexpr const char* kWiringCheckErrorText =
    "Error in Phase Detection.  Could not complete the wiring configuration check.";
inline constexpr const char* kWiringCheckDumpName = "WiringCheckData.txt";

// --- The arithmetic -----------------------------------------------------------

// The factor that takes the drive's reading to encoder counts: 64 / 2^n for
// the interpolation exponent n; 0 when the counts per cycle are exactly 0.
double WiringCheckShift(std::int32_t interpolation, double countsPerTorqueCycle);
// A reading times the shift, cut toward zero, its low 32 bits.
std::uint32_t ScaleWiringSample(std::uint32_t reading, double shift);
// Whether three readings at 0, 85 and 175 degrees rise, with at most one wrap
// of the 32-bit counter.
bool WiringSamplesRise(std::uint32_t e0, std::uint32_t e1, std::uint32_t e2);
// Sets polarityConfirmed and wiringPolarity from the readings' direction.
void ApplyWiringPolarity(bool rising, EncoderWiringCheckData& data);

struct WiringPolePairs {
    std::uint32_t pairs = 1;
    double countsPerCycle = 0.0;  // R / P when within 1 % of C, else C
};
// C of 0 or less is taken as 1e-14. The search ends at 65535 pole pairs.
WiringPolePairs FindWiringPolePairs(double countsPerRevolution, double countsPerTorqueCycle);
// The mean of the two zero-angle readings: across a counter wrap (further
// apart than 128 revolutions) the wrapped mean.
double WiringZeroMean(std::uint32_t e0, std::uint32_t e3, double countsPerRevolution);
// The electrical angle of the encoder's zero, in degrees.
double WiringZeroAngle(std::uint32_t e0, std::uint32_t e3, double countsPerRevolution, double countsPerTorqueCycle,
                       int wiringPolarity);

// --- The worker ---------------------------------------------------------------

struct WiringCheckContext {
    IPellix* pellix = nullptr;
    qvx_drive::IDriveClock* clock = nullptr;  // the steady clock when null
    // The run flag: set by the worker when it finished and by Run on a
    // cancel; every wait and ramp of the worker ends on it.
    qvx_drive::AutoCommStopToken* stop = nullptr;
    bool engineeringMode = false;
    // Where the dump goes (the user's state folder when empty).
    std::filesystem::path dumpFolder;
};

enum class WiringCheckEnd {
    Finished,
    Cancelled,
    PhaseDetectError,  // also a lost connection or a failed sample read
    Failed,            // a failed server call
};

struct WiringCheckOutcome {
    WiringCheckEnd end = WiringCheckEnd::Cancelled;
    std::uint32_t samples[4] = {0, 0, 0, 0};
    std::uint32_t polePairs = 0;
    bool phaseDetectStarted = false;
    // The dump could not be written (the check's result stands).
    std::string dumpError;
};

// One check on the calling thread. Sets the run flag when it ends.
WiringCheckOutcome RunWiringCheckWorker(const WiringCheckContext& context, EncoderWiringCheckData& data) noexcept;

}  // namespace qvx_config
