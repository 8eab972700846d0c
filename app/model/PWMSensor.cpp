/*
 * Extends the simple device's comparison and copy with two flags; a device that is no PWM sensor
 * compares unequal and is ignored as a source.
 */
#include "app/model/PWMSensor.h"

namespace qvx_drive {

bool PWMSensor::Equals(const Device& other) const
{
    const auto* pwm = dynamic_cast<const PWMSensor*>(&other);
    return pwm && SimpleDevice::Equals(other) && m_flagA == pwm->m_flagA && m_flagB == pwm->m_flagB;
}

void PWMSensor::AssignFrom(const Device& other)
{
    const auto* pwm = dynamic_cast<const PWMSensor*>(&other);
    if (!pwm || pwm == this)
        return;
    SimpleDevice::AssignFrom(other);
    m_flagA = pwm->m_flagA;
    m_flagB = pwm->m_flagB;
}

}  // namespace qvx_drive
