#pragma once

#include "app/units/Unit.h"

#include <array>
#include <list>
#include <map>
#include <string>
#include <vector>

// A quantity kind ("Velocity", "Torque") and its units in registration order.
struct DimensionRecord {
    int dimensionId;
    std::string name;
    std::vector<int> unitIds;
};

// A named unit. Names are single-byte Windows-1252 texts ("\xB0" "C").
struct UnitRecord {
    int unitId;
    std::string name;
    Unit unit;
};

// The process-wide catalogue of named units grouped into dimensions, each
// dimension with one preferred unit. Filled once on the user-interface thread
// and only read afterwards; it has no lock. Pointers it hands out stay valid
// until it is cleared or destroyed.
class UnitRegistry {
public:
    UnitRegistry();
    UnitRegistry(const UnitRegistry&) = delete;
    UnitRegistry& operator=(const UnitRegistry&) = delete;

    // Created empty on first call; not safe against two threads creating it.
    static UnitRegistry& Instance();
    // Clears and deletes the registry; a later Instance creates a new one.
    static void DestroyInstance();

    // Deletes all dimension and unit records; the base-unit slots stay.
    void Clear();

    // Finds or appends the dimension, then sets its name.
    void AddDimension(int dimensionId, const std::string& name);
    // Registers a copy of the unit in the dimension (created with an empty
    // name when missing). An id that exists only has its name replaced.
    void AddUnit(int unitId, const Unit& unit, const std::string& name, int dimensionId);
    // Ids 0 to 10 are reserved for base units: 0, 1 angle; 2, 3 length;
    // 4 time; 5 current; 6, 7 mass; 8, 9, 10 temperature. Registers
    // Unit(baseDimension, unitId) in the registry dimension of the same number
    // when the base dimension has no base unit yet; renames when the id is its
    // base unit already; refuses (false) any other id.
    bool AddBaseUnit(int unitId, const std::string& name);

    // Makes a unit of the dimension its preferred unit; false when the unit is
    // not registered in that dimension.
    bool SetQuantityUnit(int dimensionId, int unitId);
    int GetQuantityUnitId(int dimensionId) const;
    const Unit* GetQuantityUnit(int dimensionId) const;

    const DimensionRecord* FindDimension(int dimensionId) const;
    // The first registered unit, in ascending id, that Equals the unit.
    bool FindUnitId(const Unit& unit, int& unitId) const;
    int GetUnitDimension(int unitId) const;
    bool DimensionHasUnit(int dimensionId, int unitId) const;
    const Unit* GetUnit(int unitId) const;
    // Empty for an id that is not registered.
    const std::string& GetUnitName(int unitId) const;
    void GetDimensionUnits(int dimensionId, std::vector<int>& out) const;

private:
    DimensionRecord* FindDimensionRecord(int dimensionId);

    std::array<int, 6> m_baseUnits;  // base dimensions 1 to 6
    std::list<DimensionRecord> m_dimensions;
    std::map<int, UnitRecord> m_units;
    std::map<int, int> m_unitDimensions;
    std::vector<int> m_preferredUnits;
};
