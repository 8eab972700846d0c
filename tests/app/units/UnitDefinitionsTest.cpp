/*
 * Checks the catalogue that DefineUnits puts into the shared UnitRegistry: names, dimensions,
 * factors, unit choices and preferred units, and the conversions built on them. Registry entries
 * are reached by numeric id, and a unit computed at run time is traced back to its id by comparing
 * its terms and factor. DefineUnits does nothing while the units are already defined, so
 * ReleaseUnitRegistry has to come before a fresh definition. The name lookup at the end runs
 * without the fixture and does not define the units first.
 */
#include "app/units/UnitDefinitions.h"
#include "UnitText.h"
#include "app/units/Quantity.h"
#include "app/units/UnitRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Gives each TEST_F a freshly defined catalogue. The registry is shared by the process, so a
// rename made in one test would otherwise reach the next.
class UnitDefinitions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without the release, DefineUnits would find its flag set and keep whatever an earlier
        // test left behind.
        ReleaseUnitRegistry();
        DefineUnits();
    }
    void TearDown() override { ReleaseUnitRegistry(); }

    static UnitRegistry& Registry() { return UnitRegistry::Instance(); }

    // An unknown id is recorded as a failure, and an empty unit stands in so that callers never
    // dereference null. That unit is static because a reference to it leaves the function.
    // ASSERT_NE cannot be used here, as it needs a function returning void.
    static const Unit& Registered(int id)
    {
        const Unit* unit = Registry().GetUnit(id);
        EXPECT_NE(unit, nullptr) << id;
        static const Unit none;
        return unit ? *unit : none;
    }

    // The target starts with the destination unit and no value; ConvertFrom fills in the value and
    // keeps the unit. Incompatible units give 0, so a 0 here does not by itself mean that the
    // input was 0.
    static double Convert(double value, int fromId, int toId)
    {
        Quantity target(Registered(toId));
        target.ConvertFrom(Quantity(value, Registered(fromId)));
        return target.value;
    }

    // Choices come as unit pointers without names, so each is matched back to its id by content
    // and then named. The order of the choices is kept, as the tests compare it.
    static std::vector<std::string> ChoiceNames(int dimensionId)
    {
        std::vector<const Unit*> choices;
        GetUnitChoices(dimensionId, choices);
        std::vector<std::string> names;
        for (const Unit* unit : choices) {
            int id = -1;
            EXPECT_TRUE(Registry().FindUnitId(*unit, id));
            names.push_back(Registry().GetUnitName(id));
        }
        return names;
    }
};

// The literal is split because a hex escape takes every hex digit that follows: "\xB0C" would be
// read as one escape. F is a hex digit too.
const std::string kDegC = "\xB0"
                          "C";
const std::string kDegF = "\xB0"
                          "F";

TEST_F(UnitDefinitions, CatalogueOfNamesDimensionsAndFactors)
{
    struct Row {
        int id;
        const char* name;
        int dimension;
        double factor;
    };
    // Factors convert to the base unit of the dimension. Derived ones are products of their parts:
    // rpm is 6.283185307179586 / 60 = 0.10471975511965977, and lb is slug times ft, 14.593902937 *
    // 0.3048, or about 4.4482216.
    const Row rows[] = {
        {1, "rad", 1, 1},
        {2, "m", 2, 1},
        {4, "s", 3, 1},
        {5, "A", 4, 1},
        {6, "kg", 5, 1},
        {7, "slug", 5, 14.593902937},
        {8, "K", 6, 1},
        {9,
         "\xB0"
         "C",
         6, 1},
        {10,
         "\xB0"
         "F",
         6, 0.5555555555555556},
        {11, "ratio", 7, 1},
        {12, "ct", 8, 1},
        {13, "rev", 1, 6.283185307179586},
        {14, "mm", 2, 0.001},
        {15, "cm", 2, 0.01},
        {16, "mil", 2, 0.0000254},
        {17, "in", 2, 0.0254},
        {18, "ft", 2, 0.3048},
        {19, "min", 3, 60},
        {20, "oz mass", 5, 0.9121189335625},
        {21, "V", 19, 1},
        {22, "ct/s", 9, 1},
        {23, "rad/s", 11, 1},
        {24, "rps", 11, 6.283185307179586},
        {25, "rpm", 11, 0.10471975511965977},
        {26, "rad/s/s", 12, 1},
        {27, "rps/s", 12, 6.283185307179586},
        {28, "rpm/s", 12, 0.10471975511965977},
        {29, "N-m", 14, 1},
        {30, "lb-ft", 14, 1.355817948312228},
        {31, "lb-in", 14, 0.112984829026019},
        {32, "oz-in", 14, 0.007061551814126188},
        {33, "ct/s/s", 10, 1},
        {34, "m/s", 15, 1},
        {35, "cm/s", 15, 0.01},
        {36, "mm/s", 15, 0.001},
        {37, "mil/s", 15, 0.0000254},
        {38, "in/s", 15, 0.0254},
        {39, "ft/s", 15, 0.3048},
        {41, "m/s/s", 16, 1},
        {42, "cm/s/s", 16, 0.01},
        {43, "mm/s/s", 16, 0.001},
        {44, "mil/s/s", 16, 0.0000254},
        {45, "in/s/s", 16, 0.0254},
        {46, "ft/s/s", 16, 0.3048},
        {48, "Newton", 18, 1},
        {49, "lb", 18, 4.448221615197599},
        {50, "oz", 18, 0.2780138509498499},
        {51, "Ohm", 20, 1},
        {52, "ms", 3, 0.001},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Registry().GetUnitName(row.id), row.name) << row.id;
        EXPECT_EQ(Registry().GetUnitDimension(row.id), row.dimension) << row.id;
        EXPECT_NEAR(Registered(row.id).GetFactor(), row.factor, row.factor * 1e-9) << row.id;
    }
    // Gaps in the numbering must stay empty. Ids 3 and 40 are still returned by LookupUnitId for
    // "yd" and "yd/s", so an id from a name lookup need not have a registered unit.
    for (int id : {0, 3, 40, 47, 53}) {
        EXPECT_EQ(Registry().GetUnit(id), nullptr) << id;
        EXPECT_EQ(Registry().GetUnitName(id), "") << id;
    }
    // The unregistered yard is still a named unit.
    EXPECT_NEAR(qvx_units::Yard.GetFactor(), 0.9144, 1e-12);

    const std::pair<int, const char*> dimensions[] = {{1, "Angle"},
                                                      {2, "Length"},
                                                      {3, "Time"},
                                                      {4, "Current"},
                                                      {5, "Mass"},
                                                      {6, "Temperature"},
                                                      {7, "Ratio"},
                                                      {8, "Count"},
                                                      {9, "Rate"},
                                                      {10, "d2Ct/dT2"},
                                                      {11, "Angular Velocity"},
                                                      {12, "Angular Acceleration"},
                                                      {14, "Torque"},
                                                      {15, "Velocity"},
                                                      {16, "Acceleration"},
                                                      {18, "Force"},
                                                      {19, "Electrical Potential"},
                                                      {20, "Resistance"}};
    for (const auto& [id, name] : dimensions) {
        // ASSERT, because the next line dereferences the result.
        ASSERT_NE(Registry().FindDimension(id), nullptr) << id;
        EXPECT_EQ(Registry().FindDimension(id)->name, name);
    }
    EXPECT_EQ(Registry().FindDimension(13), nullptr);
    EXPECT_EQ(Registry().FindDimension(17), nullptr);
}

// In UTF-8 the degree sign takes two bytes, which would make the names three bytes long. The size
// is asserted first so that both indexes are valid.
TEST_F(UnitDefinitions, DegreeNamesAreSingleByteText)
{
    for (int id : {9, 10}) {
        const std::string& name = Registry().GetUnitName(id);
        ASSERT_EQ(name.size(), 2u) << id;
        // Where plain char is signed, 0xB0 reads as -80 and would not equal 176 without the cast.
        EXPECT_EQ(static_cast<unsigned char>(name[0]), 0xB0) << id;
    }
    EXPECT_EQ(Registry().GetUnitName(9)[1], 'C');
    EXPECT_EQ(Registry().GetUnitName(10)[1], 'F');
}

// Each group is a base dimension with its unit ids and exponents. lb-in reads 2{17:1 18:1} because
// the pound already carries a foot (18) and the inch (17) is added beside it, not merged into it.
// Likewise rpm/s keeps minute (19) and second (4) apart under time.
TEST_F(UnitDefinitions, DerivedUnitsKeepTheirHistory)
{
    struct Row {
        int id;
        const char* terms;
    };
    const Row rows[] = {
        {48, "2{2:1} 3{4:-2} 5{6:1}"},          // Newton
        {31, "2{17:1 18:1} 3{4:-2} 5{7:1}"},    // lb-in
        {32, "2{17:1 18:1} 3{4:-2} 5{20:1}"},   // oz-in
        {21, "2{2:2} 3{4:-3} 4{5:-1} 5{6:1}"},  // V
        {51, "2{2:2} 3{4:-3} 4{5:-2} 5{6:1}"},  // Ohm
        {33, "0{12:1} 3{4:-2}"},                // ct/s/s
        {28, "1{13:1} 3{4:-1 19:-1}"},          // rpm/s
        {46, "2{18:1} 3{4:-2}"},                // ft/s/s
        {10, "6{10:1}"},                        // degF
    };
    for (const Row& row : rows)
        EXPECT_EQ(Describe(Registered(row.id)), row.terms) << row.id;
    // Compatibility looks at exponent sums per base dimension, not at unit ids: inch and foot add
    // up to length 2, the same as metre squared in N-m.
    EXPECT_TRUE(Registered(31).IsCompatible(Registered(29)));

    // The named values hold what the registry holds.
    EXPECT_TRUE(qvx_units::PoundInch.Equals(Registered(31)));
    EXPECT_TRUE(qvx_units::Celsius.Equals(Registered(9)));
    EXPECT_TRUE(qvx_units::MetrePerSecondSquared.Equals(Registered(41)));
}

// Lookup compares ids, exponents and factor, so a product is found when it is built from the same
// parts as the registered unit. Foot times pound force yields foot squared and matches lb-ft, id
// 30.
TEST_F(UnitDefinitions, ProductsBuiltAtRunTimeAreFound)
{
    struct Case {
        // References suffice, as the table names namespace-level units that outlive it.
        const Unit& a;
        const Unit& b;
        bool divide;
        int id;
    };
    const Case cases[] = {
        {qvx_units::Newton, qvx_units::Metre, false, 29},
        {qvx_units::PoundForce, qvx_units::Foot, false, 30},
        {qvx_units::Revolution, qvx_units::Minute, true, 25},
        {qvx_units::Count, qvx_units::Second, true, 22},
        {qvx_units::MillimetrePerSecond, qvx_units::Second, true, 43},
    };
    for (const Case& c : cases) {
        Unit u;
        if (c.divide)
            c.a.Divide(u, c.b);
        else
            c.a.Multiply(u, c.b);
        int id = -1;
        EXPECT_TRUE(Registry().FindUnitId(u, id)) << c.id;
        EXPECT_EQ(id, c.id);
    }
}

TEST_F(UnitDefinitions, ConversionsByFactor)
{
    EXPECT_DOUBLE_EQ(Convert(1, 13, 1), 6.283185307179586);  // rev -> rad
    EXPECT_DOUBLE_EQ(Convert(60, 25, 24), 1);                // rpm -> rps
    // A count is dimensionless and a radian is an angle, so neither direction converts and the
    // result is exactly 0.
    EXPECT_EQ(Convert(5, 12, 1), 0);                         // ct -> rad
    EXPECT_EQ(Convert(5, 1, 12), 0);
    EXPECT_DOUBLE_EQ(Convert(1, 31, 29), 0.112984829026019);  // lb-in -> N-m
    EXPECT_DOUBLE_EQ(Convert(1, 17, 14), 25.4);               // in -> mm
    // Temperatures by factor only: no offsets here.
    EXPECT_DOUBLE_EQ(Convert(20, 9, 8), 20);   // degC -> K
    // 20 / 0.5556 = 36 is right for a temperature difference; a reading of 20 degrees Celsius
    // would be 68 Fahrenheit.
    EXPECT_DOUBLE_EQ(Convert(20, 9, 10), 36);  // degC -> degF
    EXPECT_DOUBLE_EQ(Convert(36, 10, 9), 20);
}

TEST_F(UnitDefinitions, ChoicesAndPreferredUnits)
{
    // The order is part of the result and does not follow the ids: temperature lists 9, 10, 8 and
    // length puts cm (15) before mm (14).
    EXPECT_EQ(ChoiceNames(14), (std::vector<std::string>{"N-m", "lb-ft", "lb-in", "oz-in"}));
    EXPECT_EQ(ChoiceNames(6), (std::vector<std::string>{kDegC, kDegF, "K"}));
    EXPECT_EQ(ChoiceNames(2), (std::vector<std::string>{"m", "cm", "mm", "mil", "in", "ft"}));
    EXPECT_TRUE(ChoiceNames(13).empty());

    // The null entry is there to be counted: one existing element plus the single choice for ratio
    // makes 2.
    std::vector<const Unit*> appended{nullptr};
    GetUnitChoices(7, appended);
    EXPECT_EQ(appended.size(), 2u);  // appends, does not empty

    // Pairs of dimension and preferred unit id, with -1 for dimensions that have none. The
    // preferred unit need not be the base unit: temperature prefers 9, not kelvin.
    const std::pair<int, int> preferred[] = {
        {7, 11}, {8, 12}, {1, 1},   {2, 2},   {3, 4},   {5, 6},   {18, 48}, {14, 29}, {4, 5},   {19, 21}, {20, 51},
        {6, 9},  {9, 22}, {10, 33}, {11, 23}, {12, 26}, {15, 34}, {16, 41}, {13, -1}, {17, -1}, {0, -1},  {21, -1}};
    for (const auto& [dimension, unit] : preferred)
        EXPECT_EQ(Registry().GetQuantityUnitId(dimension), unit) << dimension;
}

TEST_F(UnitDefinitions, DefinedOnceUntilReleased)
{
    // For an id already registered AddUnit changes just the name, so the empty unit passed here is
    // ignored. The odd name serves as a marker: it survives a DefineUnits that does nothing and
    // disappears after a release.
    Registry().AddUnit(25, Unit(), "revs per minute", 11);
    DefineUnits();  // flag set: nothing changes
    EXPECT_EQ(Registry().GetUnitName(25), "revs per minute");

    ReleaseUnitRegistry();
    std::vector<const Unit*> none;
    GetUnitChoices(14, none);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(Registry().GetUnit(25), nullptr);

    // The release also cleared the flag, so this call fills the catalogue again, preferred units
    // included.
    DefineUnits();
    EXPECT_EQ(Registry().GetUnitName(25), "rpm");
    EXPECT_EQ(ChoiceNames(14).size(), 4u);
    EXPECT_EQ(Registry().GetQuantityUnitId(15), 34);
}

// A name counts only within its dimension: "rpm" is found under 11 but not under 15. Outer white
// space is ignored, inner white space and letter case are not, and several spellings may share an
// id, as "inch" and "inches" do. A miss gives -1.
TEST(LookupUnitId, NamesPerDimension)
{
    struct Case {
        const char* name;
        int dimension;
        int id;
    };
    const Case cases[] = {
        {" rpm ", 11, 25},
        {"RPM", 11, -1},
        {"rpm", 15, -1},
        {"yd", 2, 3},
        {"yd/s", 15, 40},
        {"inches", 2, 17},
        {"inch", 2, 17},
        {"\trev\r\n", 1, 13},
        {"msec", 3, 52},
        {"sec", 3, 4},
        {"ct", 8, 12},
        {"ct/s", 9, 22},
        {"rps", 11, 24},
        {"rev/s", 11, 24},
        {"inch/s", 15, 38},
        {"m", 2, 2},
        {"rad", 4, -1},
        {"x", 99, -1},
        {"", 2, -1},
        {"r pm", 11, -1},
        // 0xA0 (no-break space in Windows-1252) is not C-locale white space.
        {"\xA0rpm", 11, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LookupUnitId(c.name, c.dimension), c.id) << '"' << c.name << "\" " << c.dimension;

    const UnitNameEntry table[] = {{"a", 1}, {"b", 2}, {"a", 3}};
    EXPECT_EQ(FindUnitNameInTable("a", table, 3), 1);  // first match wins
    // The last argument limits the search: with a count of 1 the entry for "b" is never reached.
    EXPECT_EQ(FindUnitNameInTable("b", table, 1), -1);
    EXPECT_EQ(FindUnitNameInTable("c", table, 3), -1);
}

}  // namespace
