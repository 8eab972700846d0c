#pragma once

#include "app/model/UnitDefinition.h"
#include "app/units/Unit.h"

#include <array>
#include <cstdint>
#include <memory>

namespace qvx_drive {

// The user's own units as the drive stores them: the temperature unit (a
// registry unit, never owned; degrees Celsius to start with) and two unit
// sets, 0 the user units and 1 the load units, which the first read creates.
class UserUnitSettings {
public:
    static constexpr int kSetCount = 2;

    UserUnitSettings();
    UserUnitSettings(const UserUnitSettings&) = delete;
    UserUnitSettings& operator=(const UserUnitSettings&) = delete;

    const Unit* GetTemperatureUnit() const { return m_temperatureUnit; }
    void SetTemperatureUnit(const Unit* unit) { m_temperatureUnit = unit; }

    // Null before the first read and outside 0 and 1.
    UnitDefinition* GetDefinition(int set);
    const UnitDefinition* GetDefinition(int set) const;
    // Replaces the set's definition by a new one of the kind.
    void ResetDefinition(int set, int32_t kind);

    // The same temperature unit object and, per set, both definitions absent
    // or both present and equal.
    bool Equals(const UserUnitSettings& other) const;
    // The temperature unit; per set a definition of the other's kind holding
    // a copy of the other's, or none when the other has none.
    void CopyFrom(const UserUnitSettings& other);

private:
    static bool IsSet(int set) { return set == 0 || set == 1; }

    const Unit* m_temperatureUnit;
    std::array<std::unique_ptr<UnitDefinition>, kSetCount> m_definitions;
};

}  // namespace qvx_drive
