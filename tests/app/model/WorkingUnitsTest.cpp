/*
 * Checks the conversions between base values and the values shown to a user. WorkingUnitSettings
 * holds a temperature unit, a torque unit and an optional UnitConversionTable. The table handles
 * position (index 0) and velocity (index 1) in stages: a base value becomes a display value
 * through a scale or a calibration, and then a user value if user scaling is in force. Each test
 * builds its own settings and tables, but the current units come from the shared UnitRegistry,
 * which the fixture fills first.
 */
#include "app/model/LinearCalibration.h"
#include "app/model/UnitConversionTable.h"
#include "app/model/WorkingUnitSettings.h"
#include "app/units/Quantity.h"
#include "app/units/UnitDefinitions.h"
#include "app/units/UnitRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace qvx_drive;

namespace {

class WorkingUnits : public ::testing::Test {
protected:
    void SetUp() override { DefineUnits(); }

    static const Unit* Registered(int unitId) { return UnitRegistry::Instance().GetUnit(unitId); }
    static const Unit* Current(int quantity) { return UnitRegistry::Instance().GetQuantityUnit(quantity); }
    // Counts for position (q = 0), counts per second for velocity.
    static const Unit* Count(int q) { return Registered(q == 0 ? 12 : 22); }
    // Compares units by value. A null on either side is unequal, so two missing units do not pass
    // as the same one.
    static bool Same(const Unit* a, const Unit* b) { return a != nullptr && b != nullptr && a->Equals(*b); }
    static bool Contains(const std::vector<const Unit*>& list, const Unit* unit)
    {
        for (const Unit* u : list)
            if (Same(u, unit))
                return true;
        return false;
    }
};

}  // namespace

TEST_F(WorkingUnits, TemperatureUnits)
{
    struct Case {
        int unitId;
        double shown;
    };
    const Case cases[] = {{10, 212.0}, {8, 373.15}, {9, 100.0}};
    for (const Case& c : cases) {
        WorkingUnitSettings settings;
        EXPECT_EQ(settings.SetTemperatureUnit(Registered(c.unitId)), kDimensionTemperature);
        EXPECT_EQ(settings.GetTemperatureUnit(), Registered(c.unitId));
        EXPECT_NEAR(settings.ToTemperatureUnit(100), c.shown, 1e-9) << c.unitId;
        EXPECT_NEAR(settings.FromTemperatureUnit(c.shown), 100, 1e-9) << c.unitId;
    }
    WorkingUnitSettings settings;
    EXPECT_EQ(settings.GetTemperatureUnit(), Registered(9));
    settings.SetTemperatureUnit(Registered(10));
    // The setter returns the quantity of the unit it was given. A torque unit is reported as
    // kDimensionTorque and not stored, so the earlier temperature unit stays.
    EXPECT_EQ(settings.SetTemperatureUnit(Registered(29)), kDimensionTorque);
    EXPECT_EQ(settings.GetTemperatureUnit(), Registered(10));
}

TEST_F(WorkingUnits, TorqueUnits)
{
    WorkingUnitSettings settings;
    // With no torque unit set, values pass through unchanged, hence the exact comparison.
    EXPECT_EQ(settings.ToTorqueUnit(2.5), 2.5);
    EXPECT_EQ(settings.FromTorqueUnit(2.5), 2.5);
    settings.SetTorqueUnit(Registered(31));  // lb-in; the current torque unit is N-m
    // 1 N-m is about 8.85 lb-in and 1 lb-in about 0.113 N-m; the two factors are reciprocals.
    EXPECT_NEAR(settings.ToTorqueUnit(1.0), 8.850746, 1e-5);
    EXPECT_NEAR(settings.FromTorqueUnit(1.0), 0.1129848, 1e-6);
    settings.SetTorqueUnit(Registered(29));
    EXPECT_NEAR(settings.ToTorqueUnit(3.0), 3.0, 1e-12);
}

// Kind 0 starts with angle units, kinds 1 and 7 with length units. The first unit of a pair is
// preset, while the second stays null until SetUnit or SetCalibration provides it.
TEST_F(WorkingUnits, TableStartUnitsByKind)
{
    struct Case {
        int32_t kind;
        int position;
        int velocity;
    };
    const Case cases[] = {{0, kDimensionAngle, kDimensionAngularVelocity},
                          {1, kDimensionLength, kDimensionVelocity},
                          {7, kDimensionLength, kDimensionVelocity}};
    for (const Case& c : cases) {
        UnitConversionTable table(c.kind);
        EXPECT_TRUE(Same(table.GetUnit(0, 0), Current(c.position))) << c.kind;
        EXPECT_TRUE(Same(table.GetUnit(0, 1), Current(c.velocity))) << c.kind;
        EXPECT_EQ(table.GetUnit(1, 0), nullptr);
        EXPECT_EQ(table.GetUnit(1, 1), nullptr);
        // The result is not a plain yes or no: a table without a calibration gives 2.
        EXPECT_EQ(table.IsLinearCalibration(0), 2);
    }
}

// The display value is value * denominator / numerator: 4000 at 4000/1 shows 1, and 4000 at 2/4
// shows 8000. The way back multiplies by numerator / denominator, so 1 at 2/4 gives 0.5.
TEST_F(WorkingUnits, ScaledCountsAndZeroScaleNumbers)
{
    struct Case {
        double numerator;
        double denominator;
        double shownOf4000;   // ToDisplayUnits (0, 4000)
        double baseOfShown1;  // FromDisplayUnits (0, 1)
    };
    const double base4000 = Quantity(4000, *Count(0)).GetBaseValue();
    const Case cases[] = {
        {4000, 1, 1, base4000}, {0, 1, 4000, 1},  // a zero scale number leaves values unscaled
        {4000, 0, 4000, 1},     {0, 0, 4000, 1}, {2, 4, 8000, 0.5},
    };
    for (const Case& c : cases) {
        UnitConversionTable table(0);
        table.SetUnit(1, 0, Count(0));
        ASSERT_TRUE(Same(table.GetUnit(1, 0), Count(0)));
        table.SetScale(0, c.numerator, c.denominator);
        EXPECT_DOUBLE_EQ(table.ToDisplayUnits(0, 4000), c.shownOf4000) << c.numerator << "/" << c.denominator;
        EXPECT_DOUBLE_EQ(table.FromDisplayUnits(0, 1), c.baseOfShown1) << c.numerator << "/" << c.denominator;
        // A zero scale number must not end in a division by zero on the path through user units
        // either.
        EXPECT_TRUE(std::isfinite(table.ToUserUnits(0, 4000)));
    }
}

// A user unit is in force only with scaling switched on, a name that is not empty and two nonzero
// numbers. At 2/1 the 8000 counts become 2 display units and then 1 user unit; otherwise user and
// display values agree.
TEST_F(WorkingUnits, UserScalingAndLabel)
{
    struct Case {
        bool scaling;
        const char* name;
        double numerator;
        double denominator;
        bool inForce;
    };
    const Case cases[] = {
        {true, "turns", 2, 1, true},  {false, "turns", 2, 1, false}, {true, "", 2, 1, false},
        {true, "turns", 0, 1, false}, {true, "turns", 2, 0, false},
    };
    std::string currentName =
        UnitRegistry::Instance().GetUnitName(UnitRegistry::Instance().GetQuantityUnitId(kDimensionAngle));
    for (const Case& c : cases) {
        UnitConversionTable table(0);
        table.SetUnit(1, 0, Count(0));
        table.SetScale(0, 4000, 1);
        table.SetUserScaling(c.scaling);
        table.SetUserUnit(0, c.name, c.numerator, c.denominator);
        // Filled beforehand to show that GetUnitLabel replaces the text, also when it falls back
        // to the name of the current angle unit.
        std::string label = "stale";
        table.GetUnitLabel(0, label);
        EXPECT_EQ(label, c.inForce ? std::string(c.name) : currentName) << c.name;
        const double display = table.ToDisplayUnits(0, 8000);
        EXPECT_DOUBLE_EQ(table.ToUserUnits(0, 8000), c.inForce ? display / 2 : display);
        // The round trip has to hold whether or not the user unit is in force.
        EXPECT_DOUBLE_EQ(table.FromUserUnits(0, table.ToUserUnits(0, 8000)), 8000);
    }
}

TEST_F(WorkingUnits, UnitChoicesAndSetUnit)
{
    std::vector<const Unit*> angle;
    GetUnitChoices(kDimensionAngle, angle);
    UnitConversionTable table(0);
    std::vector<const Unit*> choices;
    // Without a calibration the second unit offers counts alone, while the first offers the angle
    // units and counts.
    table.CollectUnitChoices(1, 0, choices);
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_TRUE(Same(choices[0], Count(0)));
    // The vector is reused, so the call has to replace its contents: leftover counts would break
    // the cases below that expect none.
    table.CollectUnitChoices(0, 0, choices);
    EXPECT_EQ(choices.size(), angle.size() + 1);
    EXPECT_TRUE(Contains(choices, Count(0)));

    // A unit outside the choices gives the quantity's current unit.
    table.SetUnit(0, 0, Current(kDimensionLength));
    EXPECT_TRUE(Same(table.GetUnit(0, 0), Current(kDimensionAngle)));
    // For the second unit the fallback is the current length unit, even in this table of kind 0.
    table.SetUnit(1, 0, Current(kDimensionAngle));
    EXPECT_TRUE(Same(table.GetUnit(1, 0), Current(kDimensionLength)));

    struct Case {
        int32_t kind;
        int outputQuantity;
        bool countOffered;
    };
    // Counts are offered when the calibration's output quantity matches the table's kind: angle
    // for 0, length for 1.
    const Case cases[] = {{0, kDimensionAngle, true},
                          {0, kDimensionLength, false},
                          {1, kDimensionLength, true},
                          {1, kDimensionAngle, false}};
    for (const Case& c : cases) {
        UnitConversionTable calibrated(c.kind);
        LinearCalibration calibration;
        calibration.SetUnit(0, Count(0));
        calibration.SetUnit(1, Current(c.outputQuantity));
        calibrated.SetCalibration(0, &calibration);
        EXPECT_TRUE(Same(calibrated.GetUnit(1, 0), Current(c.outputQuantity)));
        calibrated.CollectUnitChoices(1, 0, choices);
        EXPECT_EQ(Contains(choices, Count(0)), c.countOffered) << c.kind << " " << c.outputQuantity;
        EXPECT_TRUE(Contains(choices, Current(c.outputQuantity)));
    }
}

TEST_F(WorkingUnits, DisplayThroughCalibration)
{
    UnitConversionTable table(0);
    LinearCalibration calibration;
    calibration.SetGain(2);
    calibration.SetUnit(0, Count(0));
    calibration.SetUnit(1, Current(kDimensionAngle));
    table.SetCalibration(0, &calibration);
    table.SetUnit(1, 0, Count(0));
    ASSERT_TRUE(Same(table.GetUnit(1, 0), Count(0)));
    // Gain 2 leads from counts to angle units, so an angle of 10 shows as 10 / 2 = 5 counts, and 5
    // counts lead back to 10.
    EXPECT_DOUBLE_EQ(table.ToDisplayUnits(0, 10), 5);
    EXPECT_DOUBLE_EQ(table.FromDisplayUnits(0, 5), Quantity(10, *Current(kDimensionAngle)).GetBaseValue());
    // With the calibration's output unit as second unit the value is converted only.
    table.SetUnit(1, 0, Current(kDimensionAngle));
    EXPECT_DOUBLE_EQ(table.ToDisplayUnits(0, 10), 10);
}

TEST_F(WorkingUnits, SettingsCopyAndEquality)
{
    WorkingUnitSettings edited;
    WorkingUnitSettings drive;
    EXPECT_TRUE(edited.Equals(drive));

    drive.ResetConversionTable(1);
    for (int q = 0; q < 2; ++q)
        drive.GetConversionTable()->SetUnit(1, q, Count(q));
    drive.GetConversionTable()->SetScale(0, 4000, 3);
    EXPECT_FALSE(edited.Equals(drive));
    // The copy gets a table of its own, with the same kind and contents, and not a pointer to the
    // one in drive.
    edited.CopyFrom(drive);
    ASSERT_NE(edited.GetConversionTable(), nullptr);
    EXPECT_NE(edited.GetConversionTable(), drive.GetConversionTable());
    EXPECT_EQ(edited.GetConversionTable()->GetKind(), 1);
    EXPECT_TRUE(edited.Equals(drive));

    drive.ResetConversionTable(0);
    for (int q = 0; q < 2; ++q)
        drive.GetConversionTable()->SetUnit(1, q, Count(q));
    // Remembered to show that a second copy keeps the table object and changes its kind from 1 to
    // 0 in place, so pointers to it stay usable.
    const UnitConversionTable* kept = edited.GetConversionTable();
    edited.CopyFrom(drive);
    EXPECT_EQ(edited.GetConversionTable(), kept);
    EXPECT_EQ(edited.GetConversionTable()->GetKind(), 0);
    EXPECT_TRUE(edited.Equals(drive));

    // A missing table is copied too: edited gives up its own.
    drive.ReleaseConversionTable();
    edited.CopyFrom(drive);
    EXPECT_EQ(edited.GetConversionTable(), nullptr);
    EXPECT_TRUE(edited.Equals(drive));

    // Units compare by identity: an equal copy is another unit.
    const Unit copy(*Registered(29));
    drive.SetTorqueUnit(Registered(29));
    edited.SetTorqueUnit(&copy);
    EXPECT_FALSE(edited.Equals(drive));
    // CopyFrom takes over the unit pointer itself, which makes the two settings equal again.
    edited.CopyFrom(drive);
    EXPECT_EQ(edited.GetTorqueUnit(), Registered(29));
    EXPECT_TRUE(edited.Equals(drive));
}
