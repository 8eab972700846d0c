#pragma once
// The drive's waveform generator as it forces the electrical angle: a phase
// counter over `periodCount` updates; the first `dutyCycleCompareCount`
// updates of a period form the falling half (the waveform value falls by
// `upperHalfSlope` an update), the others the rising half (it rises by
// `lowerHalfSlope`). The waveform value w wraps within [0, 1); the output is
// offset + amplitude * (w - 0.5), a fraction of an electrical cycle. A ramp
// with duty 0 rises through the cycle and starts again; with a duty above
// the period it falls. A changed setting continues from the present value;
// with amplitude 0 the output is the offset alone.
//
// A square wave (signal type 1) holds offset - amplitude / 2 for the first
// `dutyCycleCompareCount` updates of a period and offset + amplitude / 2
// for the others.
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

    static double UpdatesPerSecond(double switchingFrequencyKilohertz) { return 500.0 * switchingFrequencyKilohertz; }

    void Apply(const Settings& settings);
    const Settings& Current() const { return settings_; }
    // One update of the phase counter and the waveform; answers the output.
    double Update();
    double Output() const;

private:
    Settings settings_;
    std::uint32_t phase_ = 0;
    double value_ = 0.0;  // w, within [0, 1)
};

}  // namespace drivesim
