#pragma once
// The drive's waveform generator: a phase counter over `periodCount`
// updates whose first `dutyCycleCompareCount` updates form the first half of
// a period and the others the second half. It gives two things:
//
// - The loop command (Output), for the loop the active mode hands to the
//   generator: offset + amplitude * (w - 0.5), w within [0, 1] a shape of
//   the phase. The square wave (signal type 1) holds w = 0 in the first half
//   and w = 1 in the second, so that the symmetry is the share of the period
//   at the high level. The triangle (2) falls from 1 to 0 through the first
//   half at `upperHalfSlope` an update and rises back through the second at
//   `lowerHalfSlope`: the integral of the square. The sine (3) takes the
//   slopes as steps through a table of 1024 samples of a cycle, a unit of
//   slope being 16384 steps (512 steps, half a cycle, to a half): through the
//   first half w = (1 + cos(pi p)) / 2, through the second (1 - cos(pi p)) / 2,
//   p the share of the half passed. A half whose slope does not close it
//   holds at its end. Any other type (0 DC, 4 idle) gives the offset.
// - The forced angle (Angle) of the auto-commutation ramp, a fraction of an
//   electrical cycle: the waveform value w' falls by `upperHalfSlope` an
//   update through the first half and rises by `lowerHalfSlope` through the
//   second, wrapping within [0, 1); the angle is offset + amplitude *
//   (w' - 0.5) (the square's levels for a square). A ramp with duty 0 rises
//   through the cycle and starts again; with a duty above the period it
//   falls. A changed setting continues from the present value; with
//   amplitude 0 the angle is the offset alone.
//
// The generator updates 500 times a second per kHz of the drive's switching
// frequency.

#include <cstdint>

namespace drivesim {

class WaveformGenerator {
public:
    struct Settings {
        std::int32_t signalType = 0;
        std::uint32_t periodCount = 0;
        std::uint32_t dutyCycleCompareCount = 0;
        double amplitude = 0.0;
        double offset = 0.0;
        double lowerHalfSlope = 0.0;
        double upperHalfSlope = 0.0;
    };

    static constexpr std::int32_t kSquare = 1;
    static constexpr std::int32_t kTriangle = 2;
    static constexpr std::int32_t kSine = 3;
    // Sine table steps a unit of slope, and steps a half cycle.
    static constexpr double kSineStepsPerSlope = 16384.0;
    static constexpr double kSineStepsPerHalf = 512.0;

    static double UpdatesPerSecond(double switchingFrequencyKilohertz) { return 500.0 * switchingFrequencyKilohertz; }

    void Apply(const Settings& settings);
    const Settings& Current() const { return settings_; }
    // One update of the phase counter and the waveform; answers the angle.
    double Update();
    // The loop command, in units of the generator's offset.
    double Output() const;
    // The forced angle, a fraction of an electrical cycle.
    double Angle() const;

private:
    Settings settings_;
    std::uint32_t phase_ = 0;
    double value_ = 0.0;  // w', within [0, 1)
};

}  // namespace drivesim
