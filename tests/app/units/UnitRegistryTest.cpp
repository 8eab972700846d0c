/*
 * Checks the registry that maps ids to units, names and dimensions, and that holds a preferred
 * unit per dimension. Apart from the last test, which exercises the shared instance, the tests use
 * local registries and cannot disturb each other. A unit has to be registered in a dimension
 * before it can become the preferred one there. Unknown ids are answered with -1, null or empty
 * results.
 */
#include "app/units/UnitRegistry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const Unit kInch(kBaseLength, 17, 0.0254);
const Unit kFoot(kBaseLength, 18, 0.3048);
const Unit kMinute(kBaseTime, 19, 60);

// The vector starts with a 99 so that a call that appends, or leaves its output alone, shows up in
// the comparison.
std::vector<int> UnitsOf(const UnitRegistry& registry, int dimensionId)
{
    std::vector<int> ids{99};
    registry.GetDimensionUnits(dimensionId, ids);
    return ids;
}

TEST(UnitRegistry, AddUnitRegistersOnceAndThenOnlyRenames)
{
    UnitRegistry r;
    r.AddDimension(2, "Length");
    r.AddUnit(17, kInch, "in", 2);
    // Unit and dimension are ignored along with the rest of the call: id 17 stays an inch in
    // dimension 2, and dimension 3 is not created as a side effect.
    r.AddUnit(17, kFoot, "inch", 3);  // id exists: only the name changes

    EXPECT_EQ(r.GetUnitName(17), "inch");
    ASSERT_NE(r.GetUnit(17), nullptr);
    EXPECT_TRUE(r.GetUnit(17)->Equals(kInch));
    EXPECT_EQ(r.GetUnitDimension(17), 2);
    EXPECT_EQ(UnitsOf(r, 2), std::vector<int>{17});
    EXPECT_EQ(r.FindDimension(3), nullptr);

    // A unit into a dimension that does not exist creates it without a name.
    r.AddUnit(19, kMinute, "min", 3);
    ASSERT_NE(r.FindDimension(3), nullptr);
    EXPECT_EQ(r.FindDimension(3)->name, "");
    r.AddDimension(3, "Time");
    EXPECT_EQ(r.FindDimension(3)->name, "Time");
    EXPECT_EQ(r.FindDimension(3)->unitIds, std::vector<int>{19});

    // False covers three situations: the unit belongs to another dimension, the dimension does not
    // exist, or the unit was never registered.
    EXPECT_TRUE(r.DimensionHasUnit(3, 19));
    EXPECT_FALSE(r.DimensionHasUnit(2, 19));
    EXPECT_FALSE(r.DimensionHasUnit(4, 19));
    EXPECT_FALSE(r.DimensionHasUnit(3, 18));
}

TEST(UnitRegistry, UnknownIdsGiveEmptyAnswers)
{
    UnitRegistry r;
    // A registered unit may have an empty name, so an empty answer from GetUnitName does not prove
    // that the id is unknown; GetUnit returning null does.
    r.AddUnit(17, kInch, "", 2);
    EXPECT_EQ(r.GetUnitName(42), "");
    EXPECT_EQ(r.GetUnitName(17), "");
    EXPECT_EQ(r.GetUnit(42), nullptr);
    EXPECT_EQ(r.GetUnitDimension(42), -1);
    EXPECT_TRUE(UnitsOf(r, 5).empty());  // out is emptied
    EXPECT_EQ(r.GetQuantityUnitId(2), -1);
    EXPECT_EQ(r.GetQuantityUnitId(-1), -1);
    EXPECT_EQ(r.GetQuantityUnit(2), nullptr);
    // A failed search overwrites the id with -1, so a caller cannot go on with the old 7.
    int id = 7;
    EXPECT_FALSE(r.FindUnitId(kFoot, id));
    EXPECT_EQ(id, -1);
}

// The first id accepted for a base dimension claims it. After 8, the other temperature ids 9 and
// 10 are refused, while 8 itself may come again with a new name. Ids outside 0 to 10 are refused
// outright.
TEST(UnitRegistry, BaseUnitsOnePerBaseDimension)
{
    UnitRegistry r;
    EXPECT_TRUE(r.AddBaseUnit(8, "K"));
    EXPECT_FALSE(r.AddBaseUnit(9, "C"));  // temperature has base unit 8
    EXPECT_FALSE(r.AddBaseUnit(10, "F"));
    EXPECT_FALSE(r.AddBaseUnit(11, "x"));
    EXPECT_FALSE(r.AddBaseUnit(-1, "x"));
    EXPECT_TRUE(r.AddBaseUnit(8, "Kelvin"));  // the same id renames
    EXPECT_EQ(r.GetUnitName(8), "Kelvin");
    EXPECT_EQ(r.GetUnitName(9), "");

    // Registered as Unit(base dimension, id) in the dimension of that number.
    ASSERT_NE(r.GetUnit(8), nullptr);
    EXPECT_TRUE(r.GetUnit(8)->Equals(Unit(kBaseTemperature, 8, 1.0)));
    EXPECT_EQ(r.GetUnitDimension(8), 6);

    // Indexed by unit id; ids 8, 9 and 10 share dimension 6. A fresh registry per round is needed
    // because id 0 would otherwise block id 1, both being angles.
    const int expectedDimension[] = {1, 1, 2, 2, 3, 4, 5, 5, 6, 6, 6};
    for (int id = 0; id <= 10; ++id) {
        UnitRegistry fresh;
        ASSERT_TRUE(fresh.AddBaseUnit(id, "u")) << id;
        EXPECT_EQ(fresh.GetUnitDimension(id), expectedDimension[id]) << id;
        EXPECT_EQ(fresh.GetUnit(id)->GetTerms()[0].baseDimension, expectedDimension[id]) << id;
    }

    // Clearing keeps the base-unit slots; defining the same base unit again
    // registers it again.
    r.Clear();
    EXPECT_EQ(r.GetUnit(8), nullptr);
    EXPECT_FALSE(r.AddBaseUnit(9, "C"));
    EXPECT_TRUE(r.AddBaseUnit(8, "K"));
    ASSERT_NE(r.GetUnit(8), nullptr);
    EXPECT_TRUE(r.DimensionHasUnit(6, 8));
}

TEST(UnitRegistry, PreferredUnits)
{
    UnitRegistry r;
    r.AddUnit(17, kInch, "in", 2);
    r.AddUnit(19, kMinute, "min", 3);

    EXPECT_FALSE(r.SetQuantityUnit(2, 19));  // registered in another dimension
    EXPECT_FALSE(r.SetQuantityUnit(2, 18));  // not registered
    // The two refused calls must not have stored anything.
    for (int d = 0; d < 8; ++d)
        EXPECT_EQ(r.GetQuantityUnitId(d), -1) << d;

    EXPECT_TRUE(r.SetQuantityUnit(2, 17));
    for (int d = 0; d < 6; ++d)
        EXPECT_EQ(r.GetQuantityUnitId(d), d == 2 ? 17 : -1) << d;
    ASSERT_NE(r.GetQuantityUnit(2), nullptr);
    EXPECT_TRUE(r.GetQuantityUnit(2)->Equals(kInch));

    // Dimension 12 lies well past the one set before; its neighbours 11 and 13 must still answer
    // -1, and the choice for 2 must survive.
    r.AddUnit(50, kFoot, "ft", 12);
    EXPECT_TRUE(r.SetQuantityUnit(12, 50));
    EXPECT_EQ(r.GetQuantityUnitId(12), 50);
    EXPECT_EQ(r.GetQuantityUnitId(11), -1);
    EXPECT_EQ(r.GetQuantityUnitId(13), -1);
    EXPECT_EQ(r.GetQuantityUnitId(2), 17);
}

// Ids 40 and 30 hold equal units. 40 was registered first, yet 30 is returned, so the answer does
// not depend on registration order.
TEST(UnitRegistry, FindUnitIdTakesTheLowestEqualId)
{
    UnitRegistry r;
    r.AddUnit(40, kFoot, "ft2", 2);
    r.AddUnit(30, kFoot, "ft1", 2);
    r.AddUnit(17, kInch, "in", 2);
    int id = -5;
    EXPECT_TRUE(r.FindUnitId(Unit(kBaseLength, 18, 0.3048), id));
    EXPECT_EQ(id, 30);
    EXPECT_FALSE(r.FindUnitId(Unit(kBaseLength, 18, 0.3047), id));
    EXPECT_EQ(id, -1);
    // Registration order, not id order, within a dimension.
    EXPECT_EQ(UnitsOf(r, 2), (std::vector<int>{40, 30, 17}));
}

TEST(UnitRegistry, InstanceLivesUntilDestroyed)
{
    // Starts from no instance, as an earlier test in the same process may have left one.
    UnitRegistry::DestroyInstance();
    UnitRegistry& first = UnitRegistry::Instance();
    EXPECT_EQ(&UnitRegistry::Instance(), &first);
    first.AddUnit(17, kInch, "in", 2);
    UnitRegistry::DestroyInstance();
    // Instance creates a new, empty registry here. The reference named first is dead from the
    // destroy call on and must not be used.
    EXPECT_EQ(UnitRegistry::Instance().GetUnit(17), nullptr);
    UnitRegistry::DestroyInstance();
}

}  // namespace
