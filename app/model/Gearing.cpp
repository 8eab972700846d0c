/*
 * Converts values by the ratio of two counts, in either direction. Both counts start at 1, so a
 * new gearing leaves values unchanged.
 */
#include "app/model/Gearing.h"

namespace qvx_drive {

Gearing::Gearing() : Calibration(kCalibrationGearing), m_inputCounts(1.0), m_outputCounts(1.0) {}

bool Gearing::Equals(const Calibration& other) const
{
    if (!Calibration::Equals(other))
        return false;
    const auto& gearing = static_cast<const Gearing&>(other);
    return m_inputCounts == gearing.m_inputCounts && m_outputCounts == gearing.m_outputCounts;
}

void Gearing::CopyFrom(const Calibration& other)
{
    // Matching kinds are what make the static_cast below valid; with another kind both counts stay
    // as they were.
    if (other.GetKind() != GetKind() || this == &other)
        return;
    Calibration::CopyFrom(other);
    const auto& gearing = static_cast<const Gearing&>(other);
    m_inputCounts = gearing.m_inputCounts;
    m_outputCounts = gearing.m_outputCounts;
}

double Gearing::Apply(double value, int direction) const
{
    if (direction == kCalibrationForward) {
        if (m_outputCounts == 0)
            return 0;
        // With 4 input and 2 output counts, 10 becomes 4 * (10 / 2) = 20, and the reverse path
        // turns 20 back into 10.
        return m_inputCounts * (value / m_outputCounts);
    }
    if (m_inputCounts == 0)
        return 0;
    return value / m_inputCounts * m_outputCounts;
}

}  // namespace qvx_drive
