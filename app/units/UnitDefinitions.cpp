/*
 * Builds the catalogue of units and looks up unit names. DefineUnits runs FillRegistry once; it
 * computes derived units from units filled earlier, keeps each result in a file-level variable and
 * registers it under a numeric id. Callers read those variables through the const references in
 * qvx_units, which refer to empty units until the fill. ReleaseUnitRegistry drops the registry and
 * resets the flag that DefineUnits and GetUnitChoices test. Name lookup stands apart: it scans
 * constant tables and needs no registry.
 */
#include "app/units/UnitDefinitions.h"

#include "app/units/NumberText.h"
#include "app/units/UnitRegistry.h"

#include <span>

namespace {

constexpr double kInchFactor = 0.0254;
// Kilograms per slug. The pound-force gets its size from this value: 14.593902937 x 0.3048 is
// about 4.44822 newtons, so a change here also moves lb, oz and the torques built on them.
constexpr double kSlugFactor = 14.593902937;
constexpr double kTwoPi = 6.283185307179586;

// Filled by DefineUnits; exposed read-only through qvx_units.
Unit g_radian, g_metre, g_second, g_ampere, g_kilogram, g_celsius;
Unit g_newton, g_poundForce, g_ounceForce;
Unit g_newtonMetre, g_poundFoot, g_poundInch, g_ounceInch;
Unit g_volt, g_ohm;
Unit g_countPerSecond, g_countPerSecondSquared;
Unit g_radianPerSecond, g_revolutionPerSecond, g_revolutionPerMinute;
Unit g_radianPerSecondSquared, g_revolutionPerSecondSquared, g_revolutionPerMinutePerSecond;
Unit g_mmPerSecond, g_cmPerSecond, g_metrePerSecond, g_milPerSecond, g_inchPerSecond, g_footPerSecond;
Unit g_mmPerSecondSquared, g_cmPerSecondSquared, g_metrePerSecondSquared, g_milPerSecondSquared, g_inchPerSecondSquared,
    g_footPerSecondSquared;

// True while the registry holds the catalogue. Destroying the registry directly through
// UnitRegistry would leave this set, and DefineUnits would then skip the refill;
// ReleaseUnitRegistry keeps the two in step.
bool g_unitsDefined = false;

}  // namespace

namespace qvx_units {

// These are references, not copies, so what FillRegistry writes later shows through them. A copy
// taken here would stay empty.
const Unit& Radian = g_radian;
const Unit& Metre = g_metre;
const Unit& Second = g_second;
const Unit& Ampere = g_ampere;
const Unit& Kilogram = g_kilogram;
const Unit& Celsius = g_celsius;

// The second argument is the entry id. Apart from Yard, each unit in this group is registered
// under that same number, so an entry inside a derived unit can be traced back to its registry
// record.
const Unit Yard(kBaseLength, 3, kInchFactor * 12 * 3);
const Unit Slug(kBaseMass, 7, kSlugFactor);
const Unit Kelvin(kBaseTemperature, 8, 1.0);
// A Unit has a factor but no offset, so temperatures convert as differences: 9 degrees Fahrenheit
// of change become 5 degrees Celsius, and the 32 degree shift is not applied.
const Unit Fahrenheit(kBaseTemperature, 10, 0.5555555555555556);
// Ratio and Count share dimension and factor; only their entry ids, 11 and 12, tell them apart.
const Unit Ratio(kBaseDimensionless, 11, 1.0);
const Unit Count(kBaseDimensionless, 12, 1.0);
const Unit Revolution(kBaseAngle, 13, kTwoPi);
const Unit Millimetre(kBaseLength, 14, 0.001);
const Unit Centimetre(kBaseLength, 15, 0.01);
const Unit Mil(kBaseLength, 16, 0.0000254);
const Unit Inch(kBaseLength, 17, kInchFactor);
const Unit Foot(kBaseLength, 18, kInchFactor * 12);
const Unit Minute(kBaseTime, 19, 60.0);
// One sixteenth of a slug, about 0.91212 kg. Multiplied by Foot in AddForce it gives one sixteenth
// of a pound-force, about 0.27801 N.
const Unit OunceMass(kBaseMass, 20, kSlugFactor * 0.0625);
const Unit Millisecond(kBaseTime, 52, 0.001);

const Unit& Newton = g_newton;
const Unit& PoundForce = g_poundForce;
const Unit& OunceForce = g_ounceForce;
const Unit& NewtonMetre = g_newtonMetre;
const Unit& PoundFoot = g_poundFoot;
const Unit& PoundInch = g_poundInch;
const Unit& OunceInch = g_ounceInch;
const Unit& Volt = g_volt;
const Unit& Ohm = g_ohm;
const Unit& CountPerSecond = g_countPerSecond;
const Unit& CountPerSecondSquared = g_countPerSecondSquared;
const Unit& RadianPerSecond = g_radianPerSecond;
const Unit& RevolutionPerSecond = g_revolutionPerSecond;
const Unit& RevolutionPerMinute = g_revolutionPerMinute;
const Unit& RadianPerSecondSquared = g_radianPerSecondSquared;
const Unit& RevolutionPerSecondSquared = g_revolutionPerSecondSquared;
const Unit& RevolutionPerMinutePerSecond = g_revolutionPerMinutePerSecond;
const Unit& MillimetrePerSecond = g_mmPerSecond;
const Unit& CentimetrePerSecond = g_cmPerSecond;
const Unit& MetrePerSecond = g_metrePerSecond;
const Unit& MilPerSecond = g_milPerSecond;
const Unit& InchPerSecond = g_inchPerSecond;
const Unit& FootPerSecond = g_footPerSecond;
const Unit& MillimetrePerSecondSquared = g_mmPerSecondSquared;
const Unit& CentimetrePerSecondSquared = g_cmPerSecondSquared;
const Unit& MetrePerSecondSquared = g_metrePerSecondSquared;
const Unit& MilPerSecondSquared = g_milPerSecondSquared;
const Unit& InchPerSecondSquared = g_inchPerSecondSquared;
const Unit& FootPerSecondSquared = g_footPerSecondSquared;

}  // namespace qvx_units

namespace {

using namespace qvx_units;

// Registers a base unit and copies the registered unit into its named value.
void AddBase(UnitRegistry& registry, int unitId, const char* name, Unit& named)
{
    // The id must be one that AddBaseUnit accepts. A refused id that is not registered either
    // makes GetUnit return null, which the next line dereferences.
    registry.AddBaseUnit(unitId, name);
    named = *registry.GetUnit(unitId);
}

// named = a / b, registered under the id and name in the dimension.
void AddQuotient(UnitRegistry& registry, int unitId, const char* name, int dimensionId, Unit& named, const Unit& a,
                 const Unit& b)
{
    a.Divide(named, b);
    registry.AddUnit(unitId, named, name, dimensionId);
}

// Like AddQuotient, but named = a x b. The result goes into the named variable first, because
// later definitions use that variable as an operand.
void AddProduct(UnitRegistry& registry, int unitId, const char* name, int dimensionId, Unit& named, const Unit& a,
                const Unit& b)
{
    a.Multiply(named, b);
    registry.AddUnit(unitId, named, name, dimensionId);
}

// (a x b) / c / c: a force from a mass and a length.
void AddForce(UnitRegistry& registry, int unitId, const char* name, Unit& named, const Unit& mass, const Unit& length)
{
    mass.Multiply(named, length);
    // Two divisions leave the second with exponent -2, as mass times acceleration requires.
    // g_second must already be filled, so Time comes before Force in FillRegistry.
    named.DivideBy(g_second);
    named.DivideBy(g_second);
    registry.AddUnit(unitId, named, name, kDimensionForce);
}

// The order of the blocks matters: an operand that is not filled yet is an empty unit with factor
// 0. Force needs mass, length and time; torque needs force; voltage needs torque and current;
// resistance needs voltage. Within a dimension, the order of registration is the order in which
// GetUnitChoices lists the units.
void FillRegistry(UnitRegistry& r)
{
    r.AddDimension(kDimensionRatio, "Ratio");
    r.AddUnit(11, Ratio, "ratio", kDimensionRatio);
    // Has to follow the registration of the unit, since SetQuantityUnit refuses a unit the
    // dimension does not hold yet. The result is not checked here.
    r.SetQuantityUnit(kDimensionRatio, 11);

    r.AddDimension(kDimensionCount, "Count");
    r.AddUnit(12, Count, "ct", kDimensionCount);
    r.SetQuantityUnit(kDimensionCount, 12);

    r.AddDimension(kDimensionAngle, "Angle");
    // AddBaseUnit takes no dimension id; it uses the base dimension's own number. kDimensionAngle
    // to kDimensionTemperature must therefore keep the same values, 1 to 6, as kBaseAngle to
    // kBaseTemperature.
    AddBase(r, 1, "rad", g_radian);
    r.AddUnit(13, Revolution, "rev", kDimensionAngle);
    r.SetQuantityUnit(kDimensionAngle, 1);

    r.AddDimension(kDimensionLength, "Length");
    AddBase(r, 2, "m", g_metre);
    r.AddUnit(15, Centimetre, "cm", kDimensionLength);
    r.AddUnit(14, Millimetre, "mm", kDimensionLength);
    r.AddUnit(16, Mil, "mil", kDimensionLength);
    r.AddUnit(17, Inch, "in", kDimensionLength);
    r.AddUnit(18, Foot, "ft", kDimensionLength);
    r.SetQuantityUnit(kDimensionLength, 2);

    r.AddDimension(kDimensionTime, "Time");
    AddBase(r, 4, "s", g_second);
    r.AddUnit(19, Minute, "min", kDimensionTime);
    r.AddUnit(52, Millisecond, "ms", kDimensionTime);
    r.SetQuantityUnit(kDimensionTime, 4);

    r.AddDimension(kDimensionMass, "Mass");
    AddBase(r, 6, "kg", g_kilogram);
    r.AddUnit(7, Slug, "slug", kDimensionMass);
    r.AddUnit(20, OunceMass, "oz mass", kDimensionMass);
    r.SetQuantityUnit(kDimensionMass, 6);

    r.AddDimension(kDimensionForce, "Force");
    AddForce(r, 48, "Newton", g_newton, g_kilogram, g_metre);
    AddForce(r, 49, "lb", g_poundForce, Slug, Foot);
    AddForce(r, 50, "oz", g_ounceForce, OunceMass, Foot);
    r.SetQuantityUnit(kDimensionForce, 48);

    r.AddDimension(kDimensionTorque, "Torque");
    AddProduct(r, 29, "N-m", kDimensionTorque, g_newtonMetre, g_newton, g_metre);
    AddProduct(r, 30, "lb-ft", kDimensionTorque, g_poundFoot, g_poundForce, Foot);
    AddProduct(r, 31, "lb-in", kDimensionTorque, g_poundInch, g_poundForce, Inch);
    // Factor: 0.27801 N x 0.0254 m is about 0.0070616 newton metres.
    AddProduct(r, 32, "oz-in", kDimensionTorque, g_ounceInch, g_ounceForce, Inch);
    r.SetQuantityUnit(kDimensionTorque, 29);

    r.AddDimension(kDimensionCurrent, "Current");
    AddBase(r, 5, "A", g_ampere);
    r.SetQuantityUnit(kDimensionCurrent, 5);

    r.AddDimension(kDimensionElectricalPotential, "Electrical Potential");
    // Volt is newton metre per ampere second. The divisor is only an intermediate value, so it
    // gets no id and no registry entry.
    Unit ampereSecond;
    g_ampere.Multiply(ampereSecond, g_second);
    AddQuotient(r, 21, "V", kDimensionElectricalPotential, g_volt, g_newtonMetre, ampereSecond);
    r.SetQuantityUnit(kDimensionElectricalPotential, 21);

    r.AddDimension(kDimensionResistance, "Resistance");
    AddQuotient(r, 51, "Ohm", kDimensionResistance, g_ohm, g_volt, g_ampere);
    r.SetQuantityUnit(kDimensionResistance, 51);

    r.AddDimension(kDimensionTemperature, "Temperature");
    // The degree sign is the single byte B0. The literal is split because a hex escape takes in
    // all hex digits that follow, and C or F would become part of it.
    AddBase(r, 9,
            "\xB0"
            "C",
            g_celsius);
    r.AddUnit(10, Fahrenheit,
              "\xB0"
              "F",
              kDimensionTemperature);
    r.AddUnit(8, Kelvin, "K", kDimensionTemperature);
    r.SetQuantityUnit(kDimensionTemperature, 9);

    r.AddDimension(kDimensionRate, "Rate");
    AddQuotient(r, 22, "ct/s", kDimensionRate, g_countPerSecond, Count, g_second);
    r.SetQuantityUnit(kDimensionRate, 22);

    r.AddDimension(kDimensionCountAcceleration, "d2Ct/dT2");
    AddQuotient(r, 33, "ct/s/s", kDimensionCountAcceleration, g_countPerSecondSquared, g_countPerSecond, g_second);
    r.SetQuantityUnit(kDimensionCountAcceleration, 33);

    r.AddDimension(kDimensionAngularVelocity, "Angular Velocity");
    AddQuotient(r, 23, "rad/s", kDimensionAngularVelocity, g_radianPerSecond, g_radian, g_second);
    AddQuotient(r, 24, "rps", kDimensionAngularVelocity, g_revolutionPerSecond, Revolution, g_second);
    // Dividing by Minute instead of g_second gives 2 pi / 60, about 0.10472 rad/s, and keeps the
    // minute as an entry of the unit.
    AddQuotient(r, 25, "rpm", kDimensionAngularVelocity, g_revolutionPerMinute, Revolution, Minute);
    r.SetQuantityUnit(kDimensionAngularVelocity, 23);

    r.AddDimension(kDimensionAngularAcceleration, "Angular Acceleration");
    AddQuotient(r, 26, "rad/s/s", kDimensionAngularAcceleration, g_radianPerSecondSquared, g_radianPerSecond, g_second);
    AddQuotient(r, 27, "rps/s", kDimensionAngularAcceleration, g_revolutionPerSecondSquared, g_revolutionPerSecond,
                g_second);
    // Here the time dimension holds two entries, minute and second, each with exponent -1. They
    // stay separate because the ids differ.
    AddQuotient(r, 28, "rpm/s", kDimensionAngularAcceleration, g_revolutionPerMinutePerSecond, g_revolutionPerMinute,
                g_second);
    r.SetQuantityUnit(kDimensionAngularAcceleration, 26);

    // One row per length unit, giving its velocity and its acceleration. The Unit& members let the
    // loops below write to the file-level variables although the table itself is const.
    struct LinearUnit {
        int velocityId;
        const char* velocityName;
        Unit& velocity;
        int accelerationId;
        const char* accelerationName;
        Unit& acceleration;
        const Unit& length;
    };
    const LinearUnit linear[] = {
        {36, "mm/s", g_mmPerSecond, 43, "mm/s/s", g_mmPerSecondSquared, Millimetre},
        {35, "cm/s", g_cmPerSecond, 42, "cm/s/s", g_cmPerSecondSquared, Centimetre},
        {34, "m/s", g_metrePerSecond, 41, "m/s/s", g_metrePerSecondSquared, g_metre},
        {37, "mil/s", g_milPerSecond, 44, "mil/s/s", g_milPerSecondSquared, Mil},
        {38, "in/s", g_inchPerSecond, 45, "in/s/s", g_inchPerSecondSquared, Inch},
        {39, "ft/s", g_footPerSecond, 46, "ft/s/s", g_footPerSecondSquared, Foot},
    };
    r.AddDimension(kDimensionVelocity, "Velocity");
    for (const LinearUnit& u : linear)
        AddQuotient(r, u.velocityId, u.velocityName, kDimensionVelocity, u.velocity, u.length, g_second);
    r.SetQuantityUnit(kDimensionVelocity, 34);

    r.AddDimension(kDimensionAcceleration, "Acceleration");
    // Runs after the velocity loop because each acceleration divides the velocity which that loop
    // stored. For Inch the steps are in, in/s (id 38), in/s/s (id 45).
    for (const LinearUnit& u : linear)
        AddQuotient(r, u.accelerationId, u.accelerationName, kDimensionAcceleration, u.acceleration, u.velocity,
                    g_second);
    r.SetQuantityUnit(kDimensionAcceleration, 41);
}

// Unit names as the drive gives them, per dimension; the first match wins.
constexpr UnitNameEntry kAngleNames[] = {{"rad", 1}, {"rev", 13}};
// Several spellings may share an id, as in, inch and inches do. The id for yd, 3, has no registry
// record, and neither has 40 for yd/s, so GetUnit returns null for both.
constexpr UnitNameEntry kLengthNames[] = {{"mm", 14},   {"cm", 15},     {"m", 2},   {"mil", 16}, {"in", 17},
                                          {"inch", 17}, {"inches", 17}, {"ft", 18}, {"yd", 3}};
constexpr UnitNameEntry kTimeNames[] = {{"s", 4}, {"sec", 4}, {"min", 19}, {"ms", 52}, {"msec", 52}};
constexpr UnitNameEntry kCountNames[] = {{"ct", 12}};
constexpr UnitNameEntry kRateNames[] = {{"ct/s", 22}};
constexpr UnitNameEntry kAngularVelocityNames[] = {{"rad/s", 23}, {"rev/s", 24}, {"rps", 24}, {"rpm", 25}};
constexpr UnitNameEntry kVelocityNames[] = {{"mm/s", 36},   {"cm/s", 35}, {"m/s", 34}, {"in/s", 38},
                                            {"inch/s", 38}, {"ft/s", 39}, {"yd/s", 40}};

// The span takes its length from the array, so a name added to a table above needs no count
// changed here.
struct NameTable {
    int dimensionId;
    std::span<const UnitNameEntry> names;
};
constexpr NameTable kNameTables[] = {
    {kDimensionAngle, kAngleNames},       {kDimensionLength, kLengthNames},
    {kDimensionTime, kTimeNames},         {kDimensionCount, kCountNames},
    {kDimensionRate, kRateNames},         {kDimensionAngularVelocity, kAngularVelocityNames},
    {kDimensionVelocity, kVelocityNames},
};

}  // namespace

void DefineUnits()
{
    if (g_unitsDefined)
        return;
    FillRegistry(UnitRegistry::Instance());
    // Set only after the fill has finished. If the fill throws, the next call runs it again, and
    // ids already registered are then only renamed.
    g_unitsDefined = true;
}

void ReleaseUnitRegistry()
{
    // Pointers handed out by GetUnitChoices end here. The named units in qvx_units keep their
    // values, as they are separate copies.
    UnitRegistry::DestroyInstance();
    g_unitsDefined = false;
}

void GetUnitChoices(int dimensionId, std::vector<const Unit*>& out)
{
    // Returning early also avoids creating an empty registry through Instance.
    if (!g_unitsDefined)
        return;
    const UnitRegistry& registry = UnitRegistry::Instance();
    std::vector<int> ids;
    // This call replaces the contents of ids, whereas out is only appended to; a caller that
    // reuses out must clear it first.
    registry.GetDimensionUnits(dimensionId, ids);
    for (int id : ids)
        out.push_back(registry.GetUnit(id));
}

int LookupUnitId(std::string_view name, int dimensionId)
{
    for (const NameTable& table : kNameTables) {
        // Only the table of the requested dimension is searched. " rpm " in
        // kDimensionAngularVelocity is trimmed and gives 25; the same text in kDimensionVelocity
        // gives -1, as does any name in kDimensionTorque, which has no table.
        if (table.dimensionId == dimensionId)
            return FindUnitNameInTable(TrimBlanks(name), table.names.data(), static_cast<int>(table.names.size()));
    }
    return -1;
}

int FindUnitNameInTable(std::string_view name, const UnitNameEntry* table, int count)
{
    // A count of zero or less skips the loop and gives -1. Entry names must be non-null,
    // zero-terminated strings.
    for (int i = 0; i < count; ++i) {
        if (name == table[i].name)
            return table[i].unitId;
    }
    return -1;
}
