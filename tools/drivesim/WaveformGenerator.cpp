#include "tools/drivesim/WaveformGenerator.h"

#include <cmath>

namespace drivesim {

void WaveformGenerator::Apply(const Settings& settings)
{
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
        value_ -= std::floor(value_);
    }
    phase_ = (phase_ + 1) % period;
    return Output();
}

double WaveformGenerator::Output() const
{
    if (settings_.signalType == kSquare)
        return settings_.offset + settings_.amplitude * (phase_ < settings_.dutyCycleCompareCount ? -0.5 : 0.5);
    return settings_.offset + settings_.amplitude * (value_ - 0.5);
}

}  // namespace drivesim
