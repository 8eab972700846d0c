/*
 * Extends the linear conversion with a dead band that is taken off the raw value going forward and
 * put back by the inverse. Offset and gain stay in the base class, whose Equals and CopyFrom run
 * first here.
 */
#include "app/model/LinearDeadbandCalibration.h"

namespace qvx_drive {

LinearDeadbandCalibration::LinearDeadbandCalibration() : LinearCalibration(kCalibrationLinearDeadband), m_deadband(0.0)
{
}

bool LinearDeadbandCalibration::Equals(const Calibration& other) const
{
    // The cast is reached only when the base comparison has succeeded.
    return LinearCalibration::Equals(other) &&
           m_deadband == static_cast<const LinearDeadbandCalibration&>(other).m_deadband;
}

void LinearDeadbandCalibration::CopyFrom(const Calibration& other)
{
    if (other.GetKind() != GetKind() || this == &other)
        return;
    LinearCalibration::CopyFrom(other);
    m_deadband = static_cast<const LinearDeadbandCalibration&>(other).m_deadband;
}

// With dead band 1, offset 0.5 and gain 2, forward turns 3 into 2 x (0.5 + 2) = 5, and the inverse
// gets 5 / 2 - 0.5 = 2, then adds 1 to return 3. A value inside the band gives gain x offset, here
// 1, which the inverse turns into 0 whatever the value was.
double LinearDeadbandCalibration::Apply(double value, int direction) const
{
    if (direction == kCalibrationForward) {
        double outside = 0;
        if (value > m_deadband)
            outside = value - m_deadband;
        else if (value < -m_deadband)
            outside = value + m_deadband;
        return GetGain() * (GetOffset() + outside);
    }
    if (GetGain() == 0)
        return 0;
    const double raw = value / GetGain() - GetOffset();
    if (raw < 0)
        return raw - m_deadband;
    if (raw > 0)
        return raw + m_deadband;
    return 0;
}

}  // namespace qvx_drive
