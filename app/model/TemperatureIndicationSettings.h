/*
 * Holds two temperature levels and two resistances, compared and copied through one list of
 * members. Nothing is converted between the levels and the resistances, and no setter checks a
 * value against its counterpart, so a disable level below the enable level is stored as given. A
 * caller that needs them in a certain order has to see to it before setting them.
 */
#pragma once

#include "app/model/RecordFields.h"

#include <cstdint>
#include <tuple>

namespace qvx_drive {

// The external analog temperature levels, held in degrees Celsius as the
// drive holds them, and the thermistor resistances in ohms.
class TemperatureIndicationSettings {
public:
    TemperatureIndicationSettings() = default;
    TemperatureIndicationSettings(const TemperatureIndicationSettings&) = delete;
    TemperatureIndicationSettings& operator=(const TemperatureIndicationSettings&) = delete;

    bool Equals(const TemperatureIndicationSettings& other) const;
    void CopyFrom(const TemperatureIndicationSettings& other);

    // Degrees Celsius.
    double GetExternalDisableLevel() const { return m_externalDisableLevel; }
    void SetExternalDisableLevel(double value) { m_externalDisableLevel = value; }
    // Degrees Celsius.
    double GetExternalEnableLevel() const { return m_externalEnableLevel; }
    void SetExternalEnableLevel(double value) { m_externalEnableLevel = value; }
    // Ohms.
    int32_t GetThermistorDisableResistance() const { return m_thermistorDisableResistance; }
    void SetThermistorDisableResistance(int32_t value) { m_thermistorDisableResistance = value; }
    // Ohms.
    int32_t GetThermistorEnableResistance() const { return m_thermistorEnableResistance; }
    void SetThermistorEnableResistance(int32_t value) { m_thermistorEnableResistance = value; }

private:
    // The list mixes double and int32_t members, which a tuple can hold and an array cannot. A new
    // member has to be added here to take part in Equals and CopyFrom.
    static constexpr auto Fields()
    {
        return std::tuple{&TemperatureIndicationSettings::m_externalDisableLevel,
                          &TemperatureIndicationSettings::m_externalEnableLevel,
                          &TemperatureIndicationSettings::m_thermistorDisableResistance,
                          &TemperatureIndicationSettings::m_thermistorEnableResistance};
    }

    // A new record starts with 100 degrees and 5000 ohms on the disable side and 0 for both enable
    // values.
    double m_externalDisableLevel = 100.0;
    double m_externalEnableLevel = 0.0;
    int32_t m_thermistorDisableResistance = 5000;
    int32_t m_thermistorEnableResistance = 0;
};

inline bool TemperatureIndicationSettings::Equals(const TemperatureIndicationSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void TemperatureIndicationSettings::CopyFrom(const TemperatureIndicationSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
