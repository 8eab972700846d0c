/*
 * Estimates an induction motor's rotor resistance and magnetising inductance from its rated power,
 * currents, frequency and speed. Both estimates rest on LoadCurrentSquared, the part of the line
 * current left after the magnetising current is removed. Power factor and efficiency are compared
 * and copied but do not enter these calculations.
 */
#include "app/model/MotorIndPowerDynamics.h"

#include <cmath>

namespace qvx_drive::Motor {

namespace {

constexpr double kThreePi = 9.42477796076938;

}  // namespace

bool MotorIndPowerDynamics::Equals(const Dynamics& other) const
{
    if (other.GetKind() != kDynamicsInductionPower)
        return false;
    const auto& power = static_cast<const MotorIndPowerDynamics&>(other);
    return SharedValuesEqual(power) && m_resistance == power.m_resistance && m_inductance == power.m_inductance &&
           m_powerFactor == power.m_powerFactor && m_efficiency == power.m_efficiency;
}

void MotorIndPowerDynamics::CopyFrom(const Dynamics& other)
{
    CopySharedValues(other);
    if (other.GetKind() != kDynamicsInductionPower || this == &other)
        return;
    const auto& power = static_cast<const MotorIndPowerDynamics&>(other);
    m_resistance = power.m_resistance;
    m_inductance = power.m_inductance;
    m_powerFactor = power.m_powerFactor;
    m_efficiency = power.m_efficiency;
}

double MotorIndPowerDynamics::LoadCurrentSquared() const
{
    const double line = GetRatedLineCurrent();
    const double magnetizing = GetMagnetizingCurrent();
    // Written as a negated comparison so that a NaN current also gives 0.
    if (!(line > magnetizing))
        return 0;
    const double squared = line * line - magnetizing * magnetizing;
    // A negative magnetising current can pass the test above and still have the larger square, so
    // the difference is held at 0 for the later square root.
    return squared > 0 ? squared : 0.0;
}

double MotorIndPowerDynamics::GetRotorResistance() const
{
    const double speed = GetRatedBaseSpeed();
    // Speed must be in the same unit as the line frequency, as their difference is the slip. Power
    // 2304, frequency 50, speed 48 and a squared load current of 64 give 2304 x 2 / (1.5 x 64 x
    // 48) = 1.
    return Divide(GetRatedPower() * (GetRatedLineFrequency() - speed), 1.5 * LoadCurrentSquared() * speed);
}

// With the same figures, 4 poles and magnetising current 6, this is 2304 / (8 x 3 pi x 4 x 48 x
// 6), about 0.0265.
double MotorIndPowerDynamics::GetMagnetizingInductance() const
{
    const double load = LoadCurrentSquared();
    if (load == 0)
        return 0;
    return Divide(GetRatedPower(),
                  std::sqrt(load) * kThreePi * GetPoles() * GetRatedBaseSpeed() * GetMagnetizingCurrent());
}

}  // namespace qvx_drive::Motor
