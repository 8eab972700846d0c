/*
 * Keeps the chosen torque and temperature units and an optional conversion table, and converts
 * values to and from those units. Units are looked up in the shared UnitRegistry, and the
 * temperature unit is always one of the registry's own objects or null. Equals relies on this by
 * comparing unit pointers, while tables are compared by content.
 */
#include "app/model/WorkingUnitSettings.h"

#include "app/units/Quantity.h"
#include "app/units/UnitDefinitions.h"
#include "app/units/UnitRegistry.h"

namespace qvx_drive {

namespace {

constexpr int kCelsiusUnitId = 9;

// Compares by value, not by address, and a missing unit matches nothing.
bool IsUnit(const Unit* unit, const Unit& named)
{
    return unit != nullptr && unit->Equals(named);
}

}  // namespace

WorkingUnitSettings::WorkingUnitSettings() : m_temperatureUnit(UnitRegistry::Instance().GetUnit(kCelsiusUnitId)) {}

int WorkingUnitSettings::SetTemperatureUnit(const Unit* unit)
{
    if (unit == nullptr)
        return -1;
    const UnitRegistry& registry = UnitRegistry::Instance();
    int unitId = -1;
    if (!registry.FindUnitId(*unit, unitId))
        return -1;
    const int quantity = registry.GetUnitDimension(unitId);
    // Stores the registry's object instead of the caller's, so the caller's unit may go away
    // afterwards. A registered unit of another quantity changes nothing, yet its quantity is still
    // returned.
    if (quantity == kDimensionTemperature)
        m_temperatureUnit = registry.GetUnit(unitId);
    return quantity;
}

void WorkingUnitSettings::ResetConversionTable(int32_t kind)
{
    m_table = std::make_unique<UnitConversionTable>(kind);
}

void WorkingUnitSettings::ReleaseConversionTable()
{
    m_table.reset();
}

double WorkingUnitSettings::ToTemperatureUnit(double celsius) const
{
    // 25 degrees Celsius gives 25 * 1.8 + 32 = 77 here and 298.15 in Kelvin; with another unit or
    // none the value stays in Celsius.
    if (IsUnit(m_temperatureUnit, qvx_units::Fahrenheit))
        return celsius * 1.8 + 32;
    if (IsUnit(m_temperatureUnit, qvx_units::Kelvin))
        return celsius + 273.15;
    return celsius;
}

double WorkingUnitSettings::FromTemperatureUnit(double value) const
{
    // Undoes ToTemperatureUnit: (77 - 32) / 1.8 gives 25 again.
    if (IsUnit(m_temperatureUnit, qvx_units::Fahrenheit))
        return (value - 32) / 1.8;
    if (IsUnit(m_temperatureUnit, qvx_units::Kelvin))
        return value - 273.15;
    return value;
}

double WorkingUnitSettings::ToTorqueUnit(double value) const
{
    if (m_torqueUnit == nullptr)
        return value;
    const UnitRegistry& registry = UnitRegistry::Instance();
    int unitId = -1;
    if (!registry.FindUnitId(*m_torqueUnit, unitId))
        return value;
    // The incoming number carries no unit, so it is taken to be in the registry's current unit for
    // the same dimension as the torque unit.
    const Unit* current = registry.GetQuantityUnit(registry.GetUnitDimension(unitId));
    if (current == nullptr)
        return value;
    Quantity target(*m_torqueUnit);
    target.ConvertFrom(Quantity(value, *current));
    return target.value;
}

double WorkingUnitSettings::FromTorqueUnit(double value) const
{
    if (m_torqueUnit == nullptr)
        return value;
    return Quantity(value, *m_torqueUnit).GetBaseValue();
}

bool WorkingUnitSettings::Equals(const WorkingUnitSettings& other) const
{
    if (m_torqueUnit != other.m_torqueUnit || m_temperatureUnit != other.m_temperatureUnit)
        return false;
    if (m_table == nullptr || other.m_table == nullptr)
        return m_table == nullptr && other.m_table == nullptr;
    return m_table->Equals(*other.m_table);
}

void WorkingUnitSettings::CopyFrom(const WorkingUnitSettings& other)
{
    if (&other == this)
        return;
    m_torqueUnit = other.m_torqueUnit;
    m_temperatureUnit = other.m_temperatureUnit;
    if (other.m_table == nullptr) {
        m_table.reset();
        return;
    }
    // An existing table is filled in place, so pointers handed out by GetConversionTable stay
    // valid.
    if (m_table == nullptr)
        m_table = std::make_unique<UnitConversionTable>(other.m_table->GetKind());
    m_table->CopyFrom(*other.m_table);
}

}  // namespace qvx_drive
