#pragma once

// The catalogue of dimensions and units the program knows, with their ids,
// names (the symbols shown to the user, single-byte Windows-1252 texts) and
// factors; filling the registry with it; choices and name lookups.

#include "app/units/Unit.h"

#include <string_view>
#include <vector>

// Dimension ids of the registry.
enum UnitDimensionId : int {
    kDimensionAngle = 1,
    kDimensionLength = 2,
    kDimensionTime = 3,
    kDimensionCurrent = 4,
    kDimensionMass = 5,
    kDimensionTemperature = 6,
    kDimensionRatio = 7,
    kDimensionCount = 8,
    kDimensionRate = 9,
    kDimensionCountAcceleration = 10,
    kDimensionAngularVelocity = 11,
    kDimensionAngularAcceleration = 12,
    kDimensionTorque = 14,
    kDimensionVelocity = 15,
    kDimensionAcceleration = 16,
    kDimensionForce = 18,
    kDimensionElectricalPotential = 19,
    kDimensionResistance = 20,
};

// The named units. Those built from one entry and a factor hold their value
// from static initialisation on; the base units and the derived units are
// empty (no terms, factor 0) until DefineUnits has run.
namespace qvx_units {

// Base units (ids 1, 2, 4, 5, 6, 9).
extern const Unit& Radian;
extern const Unit& Metre;
extern const Unit& Second;
extern const Unit& Ampere;
extern const Unit& Kilogram;
extern const Unit& Celsius;

// One entry with a factor.
extern const Unit Yard;  // id 3, not registered
extern const Unit Slug;
extern const Unit Kelvin;
extern const Unit Fahrenheit;
extern const Unit Ratio;
extern const Unit Count;
extern const Unit Revolution;
extern const Unit Millimetre;
extern const Unit Centimetre;
extern const Unit Mil;
extern const Unit Inch;
extern const Unit Foot;
extern const Unit Minute;
extern const Unit OunceMass;
extern const Unit Millisecond;

// Derived units.
extern const Unit& Newton;
extern const Unit& PoundForce;
extern const Unit& OunceForce;
extern const Unit& NewtonMetre;
extern const Unit& PoundFoot;
extern const Unit& PoundInch;
extern const Unit& OunceInch;
extern const Unit& Volt;
extern const Unit& Ohm;
extern const Unit& CountPerSecond;
extern const Unit& CountPerSecondSquared;
extern const Unit& RadianPerSecond;
extern const Unit& RevolutionPerSecond;
extern const Unit& RevolutionPerMinute;
extern const Unit& RadianPerSecondSquared;
extern const Unit& RevolutionPerSecondSquared;
extern const Unit& RevolutionPerMinutePerSecond;
extern const Unit& MillimetrePerSecond;
extern const Unit& CentimetrePerSecond;
extern const Unit& MetrePerSecond;
extern const Unit& MilPerSecond;
extern const Unit& InchPerSecond;
extern const Unit& FootPerSecond;
extern const Unit& MillimetrePerSecondSquared;
extern const Unit& CentimetrePerSecondSquared;
extern const Unit& MetrePerSecondSquared;
extern const Unit& MilPerSecondSquared;
extern const Unit& InchPerSecondSquared;
extern const Unit& FootPerSecondSquared;

}  // namespace qvx_units

// Fills UnitRegistry::Instance with the catalogue unless it was filled since
// the last ReleaseUnitRegistry; never empties it first.
void DefineUnits();
// Destroys the registry and allows the next DefineUnits to fill a new one.
void ReleaseUnitRegistry();
// Appends the registered units of the dimension in registration order; does
// nothing before DefineUnits.
void GetUnitChoices(int dimensionId, std::vector<const Unit*>& out);

// A unit name as the drive gives it (lower-cased by the caller).
struct UnitNameEntry {
    const char* name;
    int unitId;
};

// The unit id of a name within one dimension's name table, -1 when the
// dimension has no table or the name is not in it. Blanks at both ends are
// ignored (C-locale white space); matching is exact and case-sensitive.
int LookupUnitId(std::string_view name, int dimensionId);
// The id of the first entry whose name equals `name`, -1 when none does.
int FindUnitNameInTable(std::string_view name, const UnitNameEntry* table, int count);
