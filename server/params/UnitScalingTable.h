#pragma once

#include <array>
#include <cstdint>

// The unit entries that convert between a member's unit and the drive's:
// packing computes raw = member x A x B / scale, unpacking the reverse, where
// A is the first cell of an entry's first pair and B the first cell of its
// second pair. The cells belong to the owner of the table (the parameter
// store); the entries only point at them, so a copy of the table reads the
// owner's current cells. A default table converts nothing (A = B = 1).
class UnitScalingTable {
public:
    static constexpr uint32_t kUnitCount = 20;

    // (first cell, second cell); a null cell reads as 1.0 (first) or 0.0
    // (second), the identity pair.
    using CellPair = std::array<const double*, 2>;
    struct UnitEntry {
        std::array<CellPair, 3> pairs{};
    };

    // Unit classes 20 and above use entry 1.
    static constexpr uint32_t EntryIndex(uint32_t unitClass) { return unitClass < kUnitCount ? unitClass : 1; }

    const UnitEntry& Unit(uint32_t unitClass) const { return units_[EntryIndex(unitClass)]; }
    void SetUnit(uint32_t unitClass, const UnitEntry& entry);

    double FactorA(uint32_t unitClass) const { return First(Unit(unitClass).pairs[0]); }
    double FactorB(uint32_t unitClass) const { return First(Unit(unitClass).pairs[1]); }

private:
    static double First(const CellPair& pair) { return pair[0] != nullptr ? *pair[0] : 1.0; }

    std::array<UnitEntry, kUnitCount> units_{};
};
