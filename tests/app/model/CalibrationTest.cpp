/*
 * Checks how calibrations convert values in both directions, copy and compare themselves, hold
 * their units and derive a base gain. The three makers return the base type, so that tables of
 * cases can run gearing, linear and dead band calibrations through the same steps. Tests that need
 * units use a fixture that fills the unit registry before the test and releases it afterwards; its
 * unit pointers are good only in between.
 */
#include "app/model/Gearing.h"
#include "app/model/LinearCalibration.h"
#include "app/model/LinearDeadbandCalibration.h"

#include "app/units/UnitDefinitions.h"
#include "app/units/UnitRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace qvx_drive;

namespace {

// Both ids must be among those DefineUnits registers; the fixture's SetUp stops the test if a
// lookup gives null.
constexpr int kCountId = 12;
constexpr int kRevolutionId = 13;

// Forward is value * input / output: with 4 and 2, 10 becomes 10 * 4 / 2 = 20, and the inverse
// takes 20 back to 10.
std::unique_ptr<Calibration> MakeGearing(double input, double output)
{
    auto gearing = std::make_unique<Gearing>();
    gearing->SetInputCounts(input);
    gearing->SetOutputCounts(output);
    return gearing;
}

// The offset is added before the gain applies: with gain 2 and offset 1, 3 becomes 2 * (3 + 1) =
// 8. The inverse is 8 / 2 - 1 = 3.
std::unique_ptr<Calibration> MakeLinear(double gain, double offset)
{
    auto linear = std::make_unique<LinearCalibration>();
    linear->SetGain(gain);
    linear->SetOffset(offset);
    return linear;
}

// The band is taken off the magnitude before gain and offset: with gain 2, offset 1 and band 0.5,
// 1.5 becomes 2 * (1.5 - 0.5 + 1) = 4. The inverse gives 4 / 2 - 1 = 1 and puts the band back,
// 1.5.
std::unique_ptr<Calibration> MakeDeadband(double gain, double offset, double deadband)
{
    auto calibration = std::make_unique<LinearDeadbandCalibration>();
    calibration->SetGain(gain);
    calibration->SetOffset(offset);
    calibration->SetDeadband(deadband);
    return calibration;
}

struct ApplyCase {
    const char* name;
    // A factory rather than an object, so each row converts with a freshly made calibration.
    std::function<std::unique_ptr<Calibration>()> make;
    int direction;
    double value;
    double expected;
};

TEST(Calibration, ApplyInBothDirections)
{
    const auto deadband = [] { return MakeDeadband(2, 0, 0.5); };
    // The edge belongs to the band, so 0.5 and -0.5 both give 0. That makes the inverse of 0
    // ambiguous, and the rule is that it gives 0. Where a conversion would divide by zero (gain 0
    // inverse, output counts 0 forward, input counts 0 inverse) the result is 0, not infinity or
    // NaN.
    const ApplyCase cases[] = {
        {"dead band: at the band", deadband, kCalibrationForward, 0.5, 0},
        {"dead band: inside the band", deadband, kCalibrationForward, 0.2, 0},
        {"dead band: at minus the band", deadband, kCalibrationForward, -0.5, 0},
        {"dead band: above", deadband, kCalibrationForward, 1.5, 2},
        {"dead band: below", deadband, kCalibrationForward, -1.5, -2},
        {"dead band: inverse above", deadband, kCalibrationInverse, 2, 1.5},
        {"dead band: inverse below", deadband, kCalibrationInverse, -2, -1.5},
        {"dead band: inverse of 0", deadband, kCalibrationInverse, 0, 0},
        {"dead band with offset", [] { return MakeDeadband(2, 1, 0.5); }, kCalibrationForward, 1.5, 4},
        {"dead band with offset: inverse", [] { return MakeDeadband(2, 1, 0.5); }, kCalibrationInverse, 4, 1.5},
        {"dead band: gain 0 inverse", [] { return MakeDeadband(0, 1, 0.5); }, kCalibrationInverse, 4, 0},
        {"gearing forward", [] { return MakeGearing(4, 2); }, kCalibrationForward, 10, 20},
        {"gearing inverse", [] { return MakeGearing(4, 2); }, kCalibrationInverse, 20, 10},
        {"gearing: output counts 0 forward", [] { return MakeGearing(4, 0); }, kCalibrationForward, 10, 0},
        {"gearing: output counts 0 inverse", [] { return MakeGearing(4, 0); }, kCalibrationInverse, 10, 0},
        {"gearing: input counts 0 inverse", [] { return MakeGearing(0, 2); }, kCalibrationInverse, 10, 0},
        {"gearing: input counts 0 forward", [] { return MakeGearing(0, 2); }, kCalibrationForward, 10, 0},
        {"linear forward", [] { return MakeLinear(2, 1); }, kCalibrationForward, 3, 8},
        {"linear inverse", [] { return MakeLinear(2, 1); }, kCalibrationInverse, 8, 3},
        {"linear: gain 0 inverse", [] { return MakeLinear(0, 1); }, kCalibrationInverse, 8, 0},
        {"linear: gain 0 forward", [] { return MakeLinear(0, 1); }, kCalibrationForward, 8, 0},
    };
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.make()->Apply(c.value, c.direction), c.expected);
    }
}

// The kind number selects the class: 0 gearing, 1 linear, 2 linear with dead band. Other numbers
// give null, which callers have to check for.
TEST(Calibration, CreateCalibrationGivesDefaultsOfTheKind)
{
    for (int32_t kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        std::unique_ptr<Calibration> calibration = CreateCalibration(kind);
        // A fatal check, because the lines below dereference the pointer.
        ASSERT_NE(calibration, nullptr);
        EXPECT_EQ(calibration->GetKind(), kind);
        EXPECT_FALSE(calibration->HasUnit(0));
        EXPECT_FALSE(calibration->HasUnit(1));
        // Every default calibration passes a value through unchanged.
        EXPECT_DOUBLE_EQ(calibration->Apply(7.5, kCalibrationForward), 7.5);
        EXPECT_DOUBLE_EQ(calibration->Apply(7.5, kCalibrationInverse), 7.5);
    }
    // The temporary unique_ptr lives until the end of the full expression, so the raw pointer is
    // still valid while it is tested.
    EXPECT_NE(dynamic_cast<Gearing*>(CreateCalibration(0).get()), nullptr);
    // Compares the exact type, since the dead band class derives from LinearCalibration and a
    // dynamic_cast would accept it for kind 1 as well.
    EXPECT_EQ(typeid(*CreateCalibration(1)), typeid(LinearCalibration));
    EXPECT_NE(dynamic_cast<LinearDeadbandCalibration*>(CreateCalibration(2).get()), nullptr);
    EXPECT_EQ(CreateCalibration(3), nullptr);
    EXPECT_EQ(CreateCalibration(-1), nullptr);
}

class CalibrationUnits : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the lookups, which read the registry it fills.
        DefineUnits();
        count = UnitRegistry::Instance().GetUnit(kCountId);
        revolution = UnitRegistry::Instance().GetUnit(kRevolutionId);
        ASSERT_NE(count, nullptr);
        ASSERT_NE(revolution, nullptr);
    }
    // Leaves `count` and `revolution` dangling, which does no harm because each test runs on a new
    // fixture object and looks them up again.
    void TearDown() override { ReleaseUnitRegistry(); }

    const Unit* count = nullptr;
    const Unit* revolution = nullptr;
};

TEST_F(CalibrationUnits, SetUnitKeepsAnOwnCopy)
{
    LinearCalibration calibration;
    Unit unit = *count;
    calibration.SetUnit(0, &unit);
    // Overwrites the caller's unit after it was handed over. The calibration must still report
    // `count`, which it can only do from a copy.
    unit = *revolution;
    ASSERT_TRUE(calibration.HasUnit(0));
    EXPECT_NE(calibration.GetUnit(0), &unit);
    EXPECT_TRUE(calibration.GetUnit(0)->Equals(*count));
    calibration.SetUnit(0, nullptr);
    EXPECT_FALSE(calibration.HasUnit(0));
    // Only slots 0 and 1 exist. Other indexes are ignored when setting and give null when reading;
    // the last check shows that 2 was not clamped onto slot 1.
    calibration.SetUnit(2, count);
    calibration.SetUnit(-1, count);
    EXPECT_EQ(calibration.GetUnit(2), nullptr);
    EXPECT_EQ(calibration.GetUnit(-1), nullptr);
    EXPECT_FALSE(calibration.HasUnit(1));
}

// The rows pair a present or absent unit on each side, since the copy has to take a different path
// for each: make a unit, assign to the one there, delete it, or do nothing.
TEST_F(CalibrationUnits, CopyFromCreatesAssignsOrDeletesEachUnit)
{
    struct Case {
        const char* name;
        const Unit* target;  // unit 0 of the target before the copy
        const Unit* source;  // unit 0 of the source
    };
    const Case cases[] = {
        {"created", nullptr, count},
        {"assigned", revolution, count},
        {"deleted", count, nullptr},
        {"both absent", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gearing target;
        target.SetUnit(0, c.target);
        // The source has no unit 1, so in each row the copy must also remove this one.
        target.SetUnit(1, revolution);
        Gearing source;
        source.SetUnit(0, c.source);
        // Different from each other, so input and output counts copied the wrong way round would
        // show.
        source.SetInputCounts(3);
        source.SetOutputCounts(5);
        // Remembered to tell assignment from replacement: where both sides have a unit, the target
        // keeps its Unit object and pointers from GetUnit stay valid across the copy.
        const Unit* before = target.GetUnit(0);

        target.CopyFrom(source);

        EXPECT_EQ(target.GetInputCounts(), 3);
        EXPECT_EQ(target.GetOutputCounts(), 5);
        EXPECT_FALSE(target.HasUnit(1));
        EXPECT_TRUE(target.Equals(source));
        if (c.source) {
            ASSERT_TRUE(target.HasUnit(0));
            EXPECT_NE(target.GetUnit(0), source.GetUnit(0));  // its own copy
            EXPECT_TRUE(target.GetUnit(0)->Equals(*c.source));
            if (before) {
                EXPECT_EQ(target.GetUnit(0), before);  // assigned in place
            }
        } else {
            EXPECT_FALSE(target.HasUnit(0));
        }
        // The copy outlives the source's unit.
        source.SetUnit(0, revolution);
        if (c.source) {
            EXPECT_TRUE(target.GetUnit(0)->Equals(*c.source));
        }
    }
}

TEST_F(CalibrationUnits, CopyFromAnotherKindChangesNothing)
{
    // Factories, because the loop needs several equal objects of a kind. Three makers give nine
    // pairs; the three of equal kind are skipped and six are checked.
    const std::function<std::unique_ptr<Calibration>()> makers[] = {
        [] { return MakeGearing(4, 2); },
        [] { return MakeLinear(2, 1); },
        [] { return MakeDeadband(3, 1, 0.5); },
    };
    for (const auto& makeTarget : makers) {
        for (const auto& makeSource : makers) {
            std::unique_ptr<Calibration> target = makeTarget();
            std::unique_ptr<Calibration> source = makeSource();
            if (target->GetKind() == source->GetKind())
                continue;
            SCOPED_TRACE(std::to_string(source->GetKind()) + " into " + std::to_string(target->GetKind()));
            target->SetUnit(0, count);
            source->SetUnit(1, revolution);
            // A twin of the target from the same maker with the same unit, so that one Equals call
            // shows values and units both unchanged.
            std::unique_ptr<Calibration> before = makeTarget();
            before->SetUnit(0, count);

            target->CopyFrom(*source);

            EXPECT_TRUE(target->Equals(*before));
            EXPECT_FALSE(target->Equals(*source));
            // The source had a unit in slot 1, so this would catch a copy that moves the units
            // before it finds the kinds differ.
            EXPECT_FALSE(target->HasUnit(1));
        }
    }
}

// Each row changes one of two equal calibrations and checks the verdict from both sides, as Equals
// has to be symmetric.
TEST_F(CalibrationUnits, EqualsComparesKindUnitsAndValues)
{
    struct Case {
        const char* name;
        std::function<void(Calibration&)> change;
        bool equal;
    };
    // The casts are valid because the loop hands each change a dead band calibration, which is a
    // LinearCalibration too. Setting an equal unit again leaves them equal, so units compare by
    // content and not by address.
    const Case cases[] = {
        {"unchanged", [](Calibration&) {}, true},
        {"gain", [](Calibration& c) { static_cast<LinearCalibration&>(c).SetGain(2.5); }, false},
        {"offset", [](Calibration& c) { static_cast<LinearCalibration&>(c).SetOffset(-1); }, false},
        {"dead band", [](Calibration& c) { static_cast<LinearDeadbandCalibration&>(c).SetDeadband(0.25); }, false},
        {"input unit removed", [](Calibration& c) { c.SetUnit(0, nullptr); }, false},
        {"output unit added", [this](Calibration& c) { c.SetUnit(1, count); }, false},
        {"input unit replaced", [this](Calibration& c) { c.SetUnit(0, revolution); }, false},
        {"input unit set again", [this](Calibration& c) { c.SetUnit(0, count); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Calibration> a = MakeDeadband(2, 1, 0.5);
        std::unique_ptr<Calibration> b = MakeDeadband(2, 1, 0.5);
        a->SetUnit(0, count);
        b->SetUnit(0, count);
        c.change(*b);
        EXPECT_EQ(a->Equals(*b), c.equal);
        EXPECT_EQ(b->Equals(*a), c.equal);
        // CopyFrom must undo every kind of difference in the table, the added and the removed unit
        // included.
        b->CopyFrom(*a);
        EXPECT_TRUE(b->Equals(*a));
    }
    // Same values, different kinds.
    EXPECT_FALSE(MakeLinear(1, 0)->Equals(*MakeDeadband(1, 0, 0)));
    // Both convert alike, with gain 1, offset 0 and no band, yet differ in kind. Comparing only
    // the linear part they have in common would call them equal.
    EXPECT_FALSE(MakeDeadband(1, 0, 0)->Equals(*MakeLinear(1, 0)));
    EXPECT_FALSE(MakeGearing(0, 1)->Equals(*MakeLinear(1, 0)));
}

// The base gain is the gain times the factor of unit 1 over the factor of unit 0. If that ratio
// were 4, a gain of 2.5 would give 10, and 0.625 with the units swapped.
TEST_F(CalibrationUnits, BaseGainIsTheGainTimesTheUnitFactorRatio)
{
    const double ratio = revolution->GetFactor() / count->GetFactor();
    ASSERT_NE(ratio, 1.0);  // the check below must see the units
    struct Case {
        const char* name;
        std::unique_ptr<Calibration> calibration;
        double gain;
    };
    Case cases[] = {
        {"linear", MakeLinear(2.5, 1), 2.5},
        {"with dead band", MakeDeadband(-4, 0, 0.5), -4},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& linear = static_cast<LinearCalibration&>(*c.calibration);
        linear.SetUnit(0, count);
        linear.SetUnit(1, revolution);
        EXPECT_DOUBLE_EQ(linear.GetBaseGain(), c.gain * ratio);
        linear.SetUnit(0, revolution);
        linear.SetUnit(1, count);
        EXPECT_DOUBLE_EQ(linear.GetBaseGain(), c.gain / ratio);
        // Without an input unit there is no ratio to form, and the result is exactly 0 rather than
        // the bare gain.
        linear.SetUnit(0, nullptr);
        EXPECT_EQ(linear.GetBaseGain(), 0.0);
    }
}

}  // namespace
