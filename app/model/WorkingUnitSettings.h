#pragma once

#include "app/model/UnitConversionTable.h"
#include "app/units/Unit.h"

#include <cstdint>
#include <memory>

namespace qvx_drive {

// The units the program shows drive values in: the torque unit (none to
// start with), the temperature unit (degrees Celsius) and an optional table
// converting positions and velocities. Both units are registry units held
// by reference, never owned; the table is owned.
class WorkingUnitSettings {
public:
    WorkingUnitSettings();
    WorkingUnitSettings(const WorkingUnitSettings&) = delete;
    WorkingUnitSettings& operator=(const WorkingUnitSettings&) = delete;

    const Unit* GetTorqueUnit() const { return m_torqueUnit; }
    void SetTorqueUnit(const Unit* unit) { m_torqueUnit = unit; }
    const Unit* GetTemperatureUnit() const { return m_temperatureUnit; }
    // Takes the unit only when it is a registered temperature unit; returns
    // the unit's quantity (-1 for a unit the registry does not know).
    int SetTemperatureUnit(const Unit* unit);

    UnitConversionTable* GetConversionTable() { return m_table.get(); }
    const UnitConversionTable* GetConversionTable() const { return m_table.get(); }
    // Replaces the table by a new one of the kind.
    void ResetConversionTable(int32_t kind);
    void ReleaseConversionTable();

    // Degrees Celsius to the temperature unit and back.
    double ToTemperatureUnit(double celsius) const;
    double FromTemperatureUnit(double value) const;
    // A torque in the registry's current torque unit to the torque unit, and
    // a value in the torque unit to base units; unchanged without a unit.
    double ToTorqueUnit(double value) const;
    double FromTorqueUnit(double value) const;

    // The same unit objects, and tables both absent or equal.
    bool Equals(const WorkingUnitSettings& other) const;
    void CopyFrom(const WorkingUnitSettings& other);

private:
    const Unit* m_torqueUnit = nullptr;
    const Unit* m_temperatureUnit = nullptr;
    std::unique_ptr<UnitConversionTable> m_table;
};

}  // namespace qvx_drive
