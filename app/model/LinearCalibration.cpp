/*
 * Converts values with an offset and a gain, in both directions, and gives the gain in base units.
 * The offset is added before the gain multiplies, so the inverse divides first and subtracts last.
 * Derived kinds reuse the comparison and copy here and pass their own kind to the protected
 * constructor.
 */
#include "app/model/LinearCalibration.h"

#include "app/units/Quantity.h"

#include <cmath>

namespace qvx_drive {

LinearCalibration::LinearCalibration() : LinearCalibration(kCalibrationLinear) {}

// Offset 0 and gain 1 leave a value unchanged until they are set.
LinearCalibration::LinearCalibration(int32_t kind) : Calibration(kind), m_offset(0.0), m_gain(1.0) {}

bool LinearCalibration::Equals(const Calibration& other) const
{
    if (!Calibration::Equals(other))
        return false;
    const auto& linear = static_cast<const LinearCalibration&>(other);
    return m_offset == linear.m_offset && m_gain == linear.m_gain;
}

void LinearCalibration::CopyFrom(const Calibration& other)
{
    // The kinds must match before the cast below.
    if (other.GetKind() != GetKind() || this == &other)
        return;
    Calibration::CopyFrom(other);
    const auto& linear = static_cast<const LinearCalibration&>(other);
    m_offset = linear.m_offset;
    m_gain = linear.m_gain;
}

// With offset 3 and gain 2, forward turns 5 into 2 x (5 + 3) = 16, and the inverse gives 16 / 2 -
// 3 = 5. Any direction other than forward is taken as the inverse.
double LinearCalibration::Apply(double value, int direction) const
{
    if (direction == kCalibrationForward)
        return m_gain * (value + m_offset);
    if (m_gain == 0)
        return 0;
    return value / m_gain - m_offset;
}

double LinearCalibration::GetBaseGain() const
{
    const Unit* input = GetUnit(0);
    const Unit* output = GetUnit(1);
    if (!input || !output || input->GetFactor() == 0)
        return 0;
    Unit gainUnit;
    output->Divide(gainUnit, *input);
    const double base = Quantity(m_gain, gainUnit).GetBaseValue();
    return std::isfinite(base) ? base : 0.0;
}

}  // namespace qvx_drive
