/*
 * Holds a set of bus voltage and shunt values that can be compared and copied as one record.
 * Equals and CopyFrom both pass the member list from Fields to the record helpers, so one list
 * decides what takes part in either. The two shunt flags can also be read and set together as one
 * integer.
 */
#pragma once

#include "app/model/RecordFields.h"

#include <cstdint>
#include <tuple>

namespace qvx_drive {

// The bus voltage indications and the shunt regulator configuration.
class VoltageIndicationSettings {
public:
    VoltageIndicationSettings() = default;
    // Copying by constructor or assignment is disabled; values move between two existing objects
    // only through CopyFrom, which keeps the target object in place.
    VoltageIndicationSettings(const VoltageIndicationSettings&) = delete;
    VoltageIndicationSettings& operator=(const VoltageIndicationSettings&) = delete;

    bool Equals(const VoltageIndicationSettings& other) const;
    void CopyFrom(const VoltageIndicationSettings& other);

    double GetNominalBusVoltage() const { return m_nominalBusVoltage; }
    void SetNominalBusVoltage(double value) { m_nominalBusVoltage = value; }
    double GetOverVoltageLimit() const { return m_overVoltageLimit; }
    void SetOverVoltageLimit(double value) { m_overVoltageLimit = value; }
    double GetUnderVoltageLimit() const { return m_underVoltageLimit; }
    void SetUnderVoltageLimit(double value) { m_underVoltageLimit = value; }
    bool GetUseInternalShunt() const { return m_useInternalShunt; }
    void SetUseInternalShunt(bool value) { m_useInternalShunt = value; }
    bool GetUseExternalShunt() const { return m_useExternalShunt; }
    void SetUseExternalShunt(bool value) { m_useExternalShunt = value; }
    double GetShuntEnableThreshold() const { return m_shuntEnableThreshold; }
    void SetShuntEnableThreshold(double value) { m_shuntEnableThreshold = value; }

    // The two shunt flags as one integer: bit 0 internal, bit 1 external.
    void SetShuntBits(int32_t bits)
    {
        // Bits above the lowest two are ignored: 2 sets external only, and 7 sets both flags and
        // reads back as 3.
        m_useInternalShunt = (bits & 1) != 0;
        m_useExternalShunt = (bits & 2) != 0;
    }
    int32_t GetShuntBits() const { return (m_useExternalShunt ? 2 : 0) + (m_useInternalShunt ? 1 : 0); }

private:
    // A new member must be added to this list, or Equals and CopyFrom will not see it.
    static constexpr auto Fields()
    {
        return std::tuple{
            &VoltageIndicationSettings::m_nominalBusVoltage, &VoltageIndicationSettings::m_overVoltageLimit,
            &VoltageIndicationSettings::m_underVoltageLimit, &VoltageIndicationSettings::m_useInternalShunt,
            &VoltageIndicationSettings::m_useExternalShunt,  &VoltageIndicationSettings::m_shuntEnableThreshold};
    }

    double m_nominalBusVoltage = 0.0;
    double m_overVoltageLimit = 0.0;
    double m_underVoltageLimit = 0.0;
    bool m_useInternalShunt = false;
    bool m_useExternalShunt = false;
    double m_shuntEnableThreshold = 0.0;
};

// Defined after the class because the deduced return type of Fields must be known before it is
// used.
inline bool VoltageIndicationSettings::Equals(const VoltageIndicationSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void VoltageIndicationSettings::CopyFrom(const VoltageIndicationSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
