/*
 * Steps a periodic waveform and derives two readings from it. Update moves both the phase counter
 * and the accumulated value; Output depends on the phase alone, while Angle reads the accumulated
 * value, except for a square wave, where it returns Output.
 */
#include "tools/drivesim/WaveformGenerator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace drivesim {

void WaveformGenerator::Apply(const Settings& settings)
{
    // The phase is folded into the new period, 70 becoming 20 for a period of 50, while value_ is
    // kept so that the angle does not jump back.
    settings_ = settings;
    if (settings_.periodCount != 0)
        phase_ %= settings_.periodCount;
    else
        phase_ = 0;
}

double WaveformGenerator::Update()
{
    const std::uint32_t period = settings_.periodCount == 0 ? 1 : settings_.periodCount;
    const bool falling = phase_ < settings_.dutyCycleCompareCount;
    const double step = falling ? -settings_.upperHalfSlope : settings_.lowerHalfSlope;
    if (std::isfinite(step)) {
        value_ += step;
        // Subtracting the floor wraps both ways: -0.15 becomes 0.85 and 1.25 becomes 0.25.
        value_ -= std::floor(value_);
    }
    phase_ = (phase_ + 1) % period;
    return Angle();
}

double WaveformGenerator::Output() const
{
    const Settings& s = settings_;
    const bool first = phase_ < s.dutyCycleCompareCount;
    double w = 0.0;
    switch (s.signalType) {
    case kSquare:
        w = first ? 0.0 : 1.0;
        break;
    case kTriangle:
    case kSine: {
        // The share of the half passed, at its slope.
        const double slope = first ? s.upperHalfSlope : s.lowerHalfSlope;
        const double updates = first ? phase_ : phase_ - s.dutyCycleCompareCount;
        // A sine slope of 0.001 passes 0.032 of the half per update.
        const double perUpdate = s.signalType == kSine ? slope * kSineStepsPerSlope / kSineStepsPerHalf : slope;
        const double p = std::isfinite(perUpdate) ? std::clamp(updates * perUpdate, 0.0, 1.0) : 0.0;
        if (s.signalType == kTriangle)
            w = first ? 1.0 - p : p;
        else
            w = (1.0 + (first ? 1.0 : -1.0) * std::cos(std::numbers::pi * p)) / 2.0;
        break;
    }
    default:
        return s.offset;
    }
    return s.offset + s.amplitude * (w - 0.5);
}

double WaveformGenerator::Angle() const
{
    if (settings_.signalType == kSquare)
        return Output();
    return settings_.offset + settings_.amplitude * (value_ - 0.5);
}

}  // namespace drivesim
