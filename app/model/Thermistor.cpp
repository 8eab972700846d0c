/*
 * Compares and copies mode and option when the other device is a Thermistor too; for another type
 * Equals gives false and AssignFrom changes nothing.
 */
#include "app/model/Thermistor.h"

namespace qvx_drive {

bool Thermistor::Equals(const Device& other) const
{
    const auto* thermistor = dynamic_cast<const Thermistor*>(&other);
    return thermistor && m_mode == thermistor->m_mode && m_option == thermistor->m_option;
}

void Thermistor::AssignFrom(const Device& other)
{
    if (const auto* thermistor = dynamic_cast<const Thermistor*>(&other))
        CopyFrom(*thermistor);
}

void Thermistor::CopyFrom(const Thermistor& other)
{
    m_mode = other.m_mode;
    m_option = other.m_option;
}

}  // namespace qvx_drive
