/*
 * Stores units by id and groups the ids into dimensions, with an optional preferred unit for each
 * dimension. AddUnit is where unit records are made; AddBaseUnit checks its id and then goes
 * through it. A dimension's id list, the unit map and the unit-to-dimension map change together
 * there, so they agree. Lookups report an unknown id as null, -1, false or an empty result.
 */
#include "app/units/UnitRegistry.h"

#include <algorithm>
#include <cstddef>

namespace {

UnitRegistry* g_instance = nullptr;

// Base dimension of each id reserved for base units (0 to 10).
constexpr std::array<int, 11> kBaseDimensionOfId = {kBaseAngle,       kBaseAngle,       kBaseLength,     kBaseLength,
                                                    kBaseTime,        kBaseCurrent,     kBaseMass,       kBaseMass,
                                                    kBaseTemperature, kBaseTemperature, kBaseTemperature};

// GetUnitName returns a reference, so the empty name needs an object that outlives the call.
const std::string kNoName;

}  // namespace

UnitRegistry::UnitRegistry()
{
    // -1 marks a free slot; 0 cannot, because it is a valid base unit id.
    m_baseUnits.fill(-1);
}

UnitRegistry& UnitRegistry::Instance()
{
    if (!g_instance)
        g_instance = new UnitRegistry;
    return *g_instance;
}

void UnitRegistry::DestroyInstance()
{
    if (g_instance) {
        g_instance->Clear();
        delete g_instance;
        g_instance = nullptr;
    }
}

void UnitRegistry::Clear()
{
    // m_baseUnits is left alone, so after a Clear each base dimension still accepts only the id it
    // had before.
    m_dimensions.clear();
    m_units.clear();
    m_unitDimensions.clear();
    m_preferredUnits.clear();
}

DimensionRecord* UnitRegistry::FindDimensionRecord(int dimensionId)
{
    for (DimensionRecord& dimension : m_dimensions) {
        if (dimension.dimensionId == dimensionId)
            return &dimension;
    }
    return nullptr;
}

const DimensionRecord* UnitRegistry::FindDimension(int dimensionId) const
{
    // The cast only shares the search with the non-const version; nothing is modified.
    return const_cast<UnitRegistry*>(this)->FindDimensionRecord(dimensionId);
}

void UnitRegistry::AddDimension(int dimensionId, const std::string& name)
{
    DimensionRecord* dimension = FindDimensionRecord(dimensionId);
    if (!dimension)
        dimension = &m_dimensions.emplace_back(DimensionRecord{dimensionId, {}, {}});
    dimension->name = name;
}

void UnitRegistry::AddUnit(int unitId, const Unit& unit, const std::string& name, int dimensionId)
{
    const auto existing = m_units.find(unitId);
    if (existing != m_units.end()) {
        // The unit and dimension passed in are ignored for a known id. This also keeps an id from
        // being listed twice in a dimension.
        existing->second.name = name;
        return;
    }
    m_units.emplace(unitId, UnitRecord{unitId, name, unit});
    DimensionRecord* dimension = FindDimensionRecord(dimensionId);
    if (!dimension)
        dimension = &m_dimensions.emplace_back(DimensionRecord{dimensionId, {}, {}});
    dimension->unitIds.push_back(unitId);
    m_unitDimensions[unitId] = dimensionId;
}

bool UnitRegistry::AddBaseUnit(int unitId, const std::string& name)
{
    if (unitId < 0 || unitId >= static_cast<int>(kBaseDimensionOfId.size()))
        return false;
    const int baseDimension = kBaseDimensionOfId[static_cast<std::size_t>(unitId)];
    int& baseUnit = m_baseUnits[static_cast<std::size_t>(baseDimension - 1)];
    // With id 1 as the angle base unit, id 0 is refused, while id 1 passes and is only renamed.
    if (baseUnit != -1 && baseUnit != unitId)
        return false;
    baseUnit = unitId;
    // Registers it, or only renames it when it is registered already.
    AddUnit(unitId, Unit(baseDimension, unitId), name, baseDimension);
    return true;
}

bool UnitRegistry::SetQuantityUnit(int dimensionId, int unitId)
{
    if (dimensionId < 0 || !DimensionHasUnit(dimensionId, unitId))
        return false;
    // The vector is indexed by dimension id and gaps hold -1. Setting dimension 7 first gives 8
    // slots, with 0 to 6 unset; setting dimension 1 afterwards needs no resize.
    const std::size_t needed = std::max<std::size_t>(static_cast<std::size_t>(dimensionId) + 1, 6);
    if (m_preferredUnits.size() < needed)
        m_preferredUnits.resize(needed, -1);
    m_preferredUnits[static_cast<std::size_t>(dimensionId)] = unitId;
    return true;
}

int UnitRegistry::GetQuantityUnitId(int dimensionId) const
{
    // A dimension beyond the vector has never had a preferred unit, so it gives -1 just like an
    // unset slot.
    if (dimensionId < 0 || static_cast<std::size_t>(dimensionId) >= m_preferredUnits.size())
        return -1;
    return m_preferredUnits[static_cast<std::size_t>(dimensionId)];
}

const Unit* UnitRegistry::GetQuantityUnit(int dimensionId) const
{
    const int unitId = GetQuantityUnitId(dimensionId);
    return unitId == -1 ? nullptr : GetUnit(unitId);
}

bool UnitRegistry::FindUnitId(const Unit& unit, int& unitId) const
{
    for (const auto& [id, record] : m_units) {
        // Equals compares entries as well as factors, so a unit of the same size built from other
        // named units does not match.
        if (record.unit.Equals(unit)) {
            unitId = id;
            return true;
        }
    }
    unitId = -1;
    return false;
}

int UnitRegistry::GetUnitDimension(int unitId) const
{
    const auto it = m_unitDimensions.find(unitId);
    return it == m_unitDimensions.end() ? -1 : it->second;
}

bool UnitRegistry::DimensionHasUnit(int dimensionId, int unitId) const
{
    const DimensionRecord* dimension = FindDimension(dimensionId);
    if (!dimension || !m_units.contains(unitId))
        return false;
    return std::find(dimension->unitIds.begin(), dimension->unitIds.end(), unitId) != dimension->unitIds.end();
}

const Unit* UnitRegistry::GetUnit(int unitId) const
{
    const auto it = m_units.find(unitId);
    // Points into a map node, so registering more units does not move it.
    return it == m_units.end() ? nullptr : &it->second.unit;
}

const std::string& UnitRegistry::GetUnitName(int unitId) const
{
    const auto it = m_units.find(unitId);
    return it == m_units.end() ? kNoName : it->second.name;
}

void UnitRegistry::GetDimensionUnits(int dimensionId, std::vector<int>& out) const
{
    // Cleared first so that an unknown dimension yields an empty list and not the caller's old
    // contents.
    out.clear();
    if (const DimensionRecord* dimension = FindDimension(dimensionId))
        out = dimension->unitIds;
}
