/*
 * Checks how drive settings and their two command configurations keep dependent fields consistent:
 * limiter, gearing, source slots, modifier and filter placements. Tests build fresh objects,
 * change them through setters and compare the result with tables of expected values. Loop kind
 * comes first in the flow of data, since changing it clears the command source and the limiter, so
 * a limiter mode or slot 0 source has to be set afterwards. Fill follows that order and supplies
 * populated configurations to the copy and equality tests, which also compare pointers to show
 * that copies own their gearing and limiter.
 */
#include "app/model/CurrentFDLimiter.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/LinearCalibration.h"
#include "app/model/PositionSCLimiter.h"
#include "app/model/VelocityFDLimiter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using namespace qvx_drive;

namespace {

// Both units live at namespace scope and are handed to SetUnit by address, so the pointers stay
// valid for the whole run of a test.
const Unit kCount(kBaseDimensionless, 12, 1.0);
const Unit kMillimetre(kBaseLength, 14, 0.001);

// The slot's tag as {slot, quantity}, or nothing.
std::optional<std::pair<int32_t, int32_t>> Tag(const SourceSlotInfo* info)
{
    // A null info becomes an empty optional, so an untagged slot can be compared directly with a
    // table entry and shows up as a mismatch instead of a null dereference.
    if (!info)
        return std::nullopt;
    return std::make_pair(info->slot, info->quantity);
}

using TagTable = std::optional<std::pair<int32_t, int32_t>>[kSourceSlotCount];

// A default source has kind 12 and index 0, which differs from the ControlSource(0, 0) that the
// slots of new settings hold. Equality needs both kind and index to match.
TEST(ControlSource, DefaultAndEquality)
{
    ControlSource source;
    EXPECT_EQ(source.GetKind(), 12);
    EXPECT_EQ(source.GetIndex(), 0);
    EXPECT_TRUE(ControlSource(1, 2).Equals(ControlSource(1, 2)));
    EXPECT_FALSE(ControlSource(1, 2).Equals(ControlSource(1, 3)));
    EXPECT_FALSE(ControlSource(1, 2).Equals(ControlSource(2, 2)));
    source = ControlSource(6, 1);
    EXPECT_TRUE(source.Equals(ControlSource(6, 1)));
}

TEST(DriveConfigurationSettings, Defaults)
{
    DriveConfigurationSettings settings;
    EXPECT_TRUE(settings.IsSecondConfigurationEnabled());
    EXPECT_TRUE(settings.IsSecondGainSetEnabled());
    EXPECT_TRUE(settings.IsStandAloneMode());
    // Slots 1 to 5 are tagged here and the remaining ones in the configurations' table below. The
    // two tables complement each other, so a slot has a tag in exactly one of the two places.
    const TagTable shared = {std::nullopt,    std::pair{1, 1}, std::pair{2, 3}, std::pair{3, 2}, std::pair{4, 4},
                             std::pair{5, 1}, std::nullopt,    std::nullopt,    std::nullopt,    std::nullopt};
    for (int slot = 0; slot < kSourceSlotCount; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(Tag(settings.GetOption(slot)), shared[slot]);
        // A source exists in all ten slots, tagged or not. Only the tag is missing from a slot
        // that belongs to the other table, so callers can't use a null source to tell the two
        // apart.
        ASSERT_NE(settings.GetSource(slot), nullptr);
        EXPECT_TRUE(settings.GetSource(slot)->Equals(ControlSource(0, 0)));
    }
    for (int function = 0; function < DriveConfigurationSettings::kDeviceFunctions; ++function) {
        EXPECT_FALSE(settings.GetDeviceFlag(function)) << function;
    }
    // Ten is the first index past the slots. Out of range on either side gives null for sources,
    // and the same goes for the option past the end.
    EXPECT_EQ(settings.GetSource(10), nullptr);
    EXPECT_EQ(settings.GetSource(-1), nullptr);
    EXPECT_EQ(settings.GetOption(10), nullptr);

    const TagTable own = {std::pair{0, 1}, std::nullopt,    std::nullopt,    std::nullopt,    std::nullopt,
                          std::nullopt,    std::pair{6, 0}, std::pair{7, 1}, std::pair{8, 4}, std::pair{9, 2}};
    // Both configurations start out identical except for their index, so one table and one set of
    // expectations serves for the two.
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        const CommandConfiguration* configuration = settings.GetConfiguration(index);
        ASSERT_NE(configuration, nullptr);
        EXPECT_EQ(configuration->GetIndex(), index);
        EXPECT_EQ(configuration->GetLoopKind(), 1);
        EXPECT_EQ(configuration->GetGainSet(), 0);
        EXPECT_EQ(configuration->GetLimiterMode(), 1);
        EXPECT_EQ(configuration->GetSourceModifier(), 1);
        EXPECT_EQ(configuration->GetGearing(), nullptr);
        EXPECT_EQ(configuration->GetLimiter(), nullptr);
        for (int slot = 0; slot < kSourceSlotCount; ++slot) {
            SCOPED_TRACE(slot);
            // Slot 0 carries quantity 1 here because the default loop kind is 1. SetLoopKind
            // changes that quantity; for instance, loop kind 2 gives 4.
            EXPECT_EQ(Tag(configuration->GetOption(slot)), own[slot]);
            EXPECT_TRUE(configuration->GetSource(slot)->Equals(ControlSource(0, 0)));
        }
        for (int entry = 0; entry < CommandConfiguration::kFilterPlacements; ++entry) {
            EXPECT_EQ(configuration->GetFilterPoint(entry), 0);
        }
    }
    EXPECT_EQ(settings.GetConfiguration(2), nullptr);
    EXPECT_EQ(settings.GetConfiguration(-1), nullptr);
}

// Valid device functions run from 0 to 16. A write outside that range is dropped, and a read
// outside it gives false.
TEST(DriveConfigurationSettings, DeviceFunctionsOutsideTheTableAreIgnored)
{
    DriveConfigurationSettings settings;
    settings.SetDeviceFlag(16, true);
    settings.SetDeviceFlag(17, true);
    settings.SetDeviceFlag(-1, true);
    EXPECT_TRUE(settings.GetDeviceFlag(16));
    EXPECT_FALSE(settings.GetDeviceFlag(17));
    EXPECT_FALSE(settings.GetDeviceFlag(-1));
    // The neighbour of the last function must stay false, so the write to 17 or 16 didn't land one
    // place too low.
    EXPECT_FALSE(settings.GetDeviceFlag(15));
    settings.SetDeviceFlag(16, false);
    // With 16 cleared again, the settings must equal fresh ones, which shows that the ignored
    // writes left no trace that Equals can see.
    EXPECT_TRUE(settings.Equals(DriveConfigurationSettings()));
}

// A limiter exists only where mode and loop kind fit: mode 2 with loops 1 and 2, mode 4 with loops
// 3 and 4. Asking for the other pairing falls back to mode 1 with no limiter, so loop 1 with mode
// 4 ends at 1. The other modes, such as 3 or 5, are stored as given but also leave no limiter.
TEST(CommandConfiguration, SetLimiterModeBuildsTheLimiterThatFitsTheLoops)
{
    struct Case {
        int32_t loopKind;
        int32_t mode;
        int32_t profiler;  // after the call
        int limiterKind;   // -1: none
    };
    const Case cases[] = {
        {1, 4, 1, -1},
        {2, 4, 1, -1},
        {3, 2, 1, -1},
        {4, 2, 1, -1},
        {1, 2, 2, kLimiterCurrentFD},
        {2, 2, 2, kLimiterVelocityFD},
        {3, 4, 4, kLimiterPositionSC},
        {4, 4, 4, kLimiterPositionSC},
        {1, 3, 3, -1},
        {3, 5, 5, -1},
        {2, 1, 1, -1},
        {1, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("loop " + std::to_string(c.loopKind) + " mode " + std::to_string(c.mode));
        CommandConfiguration configuration(0);
        // The loop kind has to be set before the mode, because it decides which limiter the mode
        // builds and a later change would drop that limiter.
        configuration.SetLoopKind(c.loopKind);
        // Start from a limiter of another kind, so the call must replace it.
        configuration.SetLimiterMode(c.loopKind <= 2 ? 2 : 4);
        // Without this check a row expecting no limiter could pass merely because none was ever
        // built.
        ASSERT_NE(configuration.GetLimiter(), nullptr);

        configuration.SetLimiterMode(c.mode);
        if (c.mode == (c.loopKind <= 2 ? 2 : 4))
            continue;  // the same mode: covered below
        EXPECT_EQ(configuration.GetLimiterMode(), c.profiler);
        if (c.limiterKind < 0) {
            EXPECT_EQ(configuration.GetLimiter(), nullptr);
        } else {
            ASSERT_NE(configuration.GetLimiter(), nullptr);
            EXPECT_EQ(configuration.GetLimiter()->GetKind(), c.limiterKind);
        }
    }
}

// Here the limiter is built from the default state, with none in place before. Mode 2 gives a
// current limiter for loop 1 but a velocity limiter for loop 2, while loops 3 and 4 share the
// position limiter.
TEST(CommandConfiguration, SetLimiterModeFromNoneAndAgain)
{
    struct Case {
        int32_t loopKind;
        int32_t mode;
        int limiterKind;
    };
    const Case cases[] = {
        {1, 2, kLimiterCurrentFD}, {2, 2, kLimiterVelocityFD}, {3, 4, kLimiterPositionSC}, {4, 4, kLimiterPositionSC}};
    for (const Case& c : cases) {
        SCOPED_TRACE("loop " + std::to_string(c.loopKind));
        CommandConfiguration configuration(1);
        configuration.SetLoopKind(c.loopKind);
        configuration.SetLimiterMode(c.mode);
        ASSERT_NE(configuration.GetLimiter(), nullptr);
        EXPECT_EQ(configuration.GetLimiter()->GetKind(), c.limiterKind);
        EXPECT_EQ(configuration.GetLimiterMode(), c.mode);
        // The mode in place keeps the limiter and its values.
        const CommandLimiter* limiter = configuration.GetLimiter();
        configuration.SetLimiterMode(c.mode);
        // The same pointer is expected, not just an equal limiter: repeating the mode must not
        // rebuild it, or pointers held by callers would dangle and edited limits would be lost.
        EXPECT_EQ(configuration.GetLimiter(), limiter);
    }
}

// A new loop kind changes what slot 0 commands, so its quantity is retagged and its source goes
// back to (0, 0). The limiter is dropped and the mode returns to 1, while sources in other slots
// stay.
TEST(CommandConfiguration, SetLoopKindRetagsAndClearsTheCommandInput)
{
    struct Case {
        int32_t loopKind;
        int32_t quantity;
    };
    const Case cases[] = {{2, 4}, {3, 2}, {4, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loopKind);
        CommandConfiguration configuration(0);
        // The limiter is built for loop 1. Mode 2 would also fit loop 2, but with a limiter of
        // another kind, so the limiter must go in that case too.
        configuration.SetLimiterMode(2);
        ASSERT_NE(configuration.GetLimiter(), nullptr);
        configuration.SetSource(0, ControlSource(1, 3));
        configuration.SetSource(8, ControlSource(2, 0));

        configuration.SetLoopKind(c.loopKind);

        EXPECT_EQ(configuration.GetLoopKind(), c.loopKind);
        EXPECT_EQ(Tag(configuration.GetOption(0)), std::make_pair(0, c.quantity));
        EXPECT_TRUE(configuration.GetSource(0)->Equals(ControlSource(0, 0)));
        // Slot 8 is the control: only the command input in slot 0 depends on the loop kind.
        EXPECT_TRUE(configuration.GetSource(8)->Equals(ControlSource(2, 0)));
        EXPECT_EQ(configuration.GetLimiter(), nullptr);
        EXPECT_EQ(configuration.GetLimiterMode(), 1);

        // Back to torque only: the tag follows.
        configuration.SetLoopKind(1);
        EXPECT_EQ(Tag(configuration.GetOption(0)), std::make_pair(0, 1));
    }

    // The loop kind in place changes nothing.
    CommandConfiguration configuration(0);
    // Limiter and slot 0 source are the two things a real change would clear, so their survival
    // shows that setting loop kind 1 again does nothing.
    configuration.SetLimiterMode(2);
    configuration.SetSource(0, ControlSource(1, 3));
    configuration.SetLoopKind(1);
    EXPECT_NE(configuration.GetLimiter(), nullptr);
    EXPECT_TRUE(configuration.GetSource(0)->Equals(ControlSource(1, 3)));
}

// The modifier less one acts as two bits, the lower for the dead band and the upper for gearing: 1
// is neither, 2 dead band, 3 gearing, 4 both. Turning gearing off from 4 takes 3 to 1 in bits,
// which is modifier 2. Switching a bit to the state it already has changes nothing.
TEST(CommandConfiguration, SourceModifierBits)
{
    struct Case {
        const char* name;
        int32_t start;
        std::function<void(CommandConfiguration&)> change;
        int32_t modifier;
        bool deadband;
        bool gearing;
    };
    const Case cases[] = {
        {"dead band on", 1, [](CommandConfiguration& c) { c.SetDeadbandEnabled(true); }, 2, true, false},
        {"gearing on", 1, [](CommandConfiguration& c) { c.SetGearingEnabled(true); }, 3, false, true},
        {"gearing on after dead band", 2, [](CommandConfiguration& c) { c.SetGearingEnabled(true); }, 4, true, true},
        {"gearing off from 4", 4, [](CommandConfiguration& c) { c.SetGearingEnabled(false); }, 2, true, false},
        {"dead band off from 4", 4, [](CommandConfiguration& c) { c.SetDeadbandEnabled(false); }, 3, false, true},
        {"dead band on again", 2, [](CommandConfiguration& c) { c.SetDeadbandEnabled(true); }, 2, true, false},
        {"gearing off when off", 1, [](CommandConfiguration& c) { c.SetGearingEnabled(false); }, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandConfiguration configuration(0);
        configuration.SetSourceModifier(c.start);
        c.change(configuration);
        EXPECT_EQ(configuration.GetSourceModifier(), c.modifier);
        EXPECT_EQ(configuration.IsDeadbandEnabled(), c.deadband);
        EXPECT_EQ(configuration.IsGearingEnabled(), c.gearing);
    }

    // Dead band into gearing: gearing off destroys the gearing, then dead band off.
    CommandConfiguration configuration(0);
    configuration.SetSourceModifier(4);
    Gearing gearing;
    // The gearing object is stored separately from the modifier, so both are set here to see
    // whether they go together.
    configuration.SetGearing(&gearing);
    ASSERT_NE(configuration.GetGearing(), nullptr);
    configuration.SetGearingEnabled(false);
    EXPECT_EQ(configuration.GetSourceModifier(), 2);
    // Switching gearing off removes the object as well as the bit, so a pointer from GetGearing
    // must not be used after SetGearingEnabled(false).
    EXPECT_EQ(configuration.GetGearing(), nullptr);
    configuration.SetDeadbandEnabled(false);
    EXPECT_EQ(configuration.GetSourceModifier(), 1);
}

// SetGearing accepts any of the calibration types used here and always stores a gearing of its
// own. The first two values become input and output counts, so a linear calibration with offset 3
// and gain 5 yields counts 3 and 5.
TEST(CommandConfiguration, SetGearingTakesTheFirstTwoValues)
{
    Gearing gearing;
    gearing.SetInputCounts(4);
    gearing.SetOutputCounts(2);
    gearing.SetUnit(0, &kCount);
    gearing.SetUnit(1, &kMillimetre);
    LinearCalibration linear;
    linear.SetOffset(3);
    linear.SetGain(5);
    // The linear calibration gets a unit on purpose, so that the checks below can show it isn't
    // carried over.
    linear.SetUnit(0, &kCount);

    CommandConfiguration configuration(0);
    configuration.SetGearing(&gearing);
    ASSERT_NE(configuration.GetGearing(), nullptr);
    // A different address means the configuration holds a copy, and the caller keeps ownership of
    // the object it passed.
    EXPECT_NE(configuration.GetGearing(), &gearing);
    EXPECT_TRUE(configuration.GetGearing()->Equals(gearing));

    configuration.SetGearing(&linear);
    const Gearing* fromLinear = configuration.GetGearing();
    ASSERT_NE(fromLinear, nullptr);
    EXPECT_EQ(fromLinear->GetInputCounts(), 3);
    EXPECT_EQ(fromLinear->GetOutputCounts(), 5);
    EXPECT_FALSE(fromLinear->HasUnit(0));  // units come only from a gearing
    EXPECT_FALSE(fromLinear->HasUnit(1));

    // Its own gearing given back stays as it is.
    configuration.SetGearing(&gearing);
    // The argument is the very object the configuration owns. Releasing the old gearing before
    // reading the new one would read freed memory here.
    configuration.SetGearing(configuration.GetGearing());
    ASSERT_NE(configuration.GetGearing(), nullptr);
    EXPECT_TRUE(configuration.GetGearing()->Equals(gearing));

    // Null is a valid argument and removes the gearing.
    configuration.SetGearing(nullptr);
    EXPECT_EQ(configuration.GetGearing(), nullptr);
}

// There are seven placements, 0 to 6. Entries get distinct values from 1 to 7, so a shifted or
// lost entry shows up. Writes at 7 and -1 are dropped and reads there give 0, the same value as a
// cleared entry.
TEST(CommandConfiguration, FilterPoints)
{
    CommandConfiguration configuration(0);
    for (int entry = 0; entry < 7; ++entry)
        configuration.SetFilterPoint(entry, entry + 1);
    configuration.SetFilterPoint(7, 9);
    configuration.SetFilterPoint(-1, 9);
    for (int entry = 0; entry < 7; ++entry) {
        EXPECT_EQ(configuration.GetFilterPoint(entry), entry + 1);
    }
    EXPECT_EQ(configuration.GetFilterPoint(7), 0);
    EXPECT_EQ(configuration.GetFilterPoint(-1), 0);
    configuration.ClearFilterPoints();
    for (int entry = 0; entry < 7; ++entry) {
        EXPECT_EQ(configuration.GetFilterPoint(entry), 0);
    }
}

// Index 0 or 1 searches that configuration's own slots, and the larger indexes tried here search
// the shared ones. A miss gives 10, one past the last slot. Source (6, 0) sits in shared slot 3
// and in slot 7 of configuration 0, so configuration 1 answers 10: there is no fallback to the
// shared table.
TEST(DriveConfigurationSettings, FindSourceSlot)
{
    DriveConfigurationSettings settings;
    settings.SetSource(3, ControlSource(6, 0));
    settings.GetConfiguration(0)->SetSource(0, ControlSource(1, 2));
    settings.GetConfiguration(0)->SetSource(7, ControlSource(6, 0));
    settings.GetConfiguration(1)->SetSource(9, ControlSource(1, 2));
    for (int slot = 0; slot < kSourceSlotCount; ++slot) {
        // Fill the unused slots so that the default source is found nowhere.
        if (settings.SourceEquals(slot, ControlSource(0, 0)))
            settings.SetSource(slot, ControlSource(4, 100 + slot));
        for (int index : {0, 1}) {
            CommandConfiguration& configuration = *settings.GetConfiguration(index);
            // Fillers encode their place: 100 plus the slot for shared sources, 200 plus the slot
            // in the configurations. So (4, 104) is found in shared slot 4 and (4, 203) in slot 3
            // of configuration 1.
            if (configuration.SourceEquals(slot, ControlSource(0, 0)))
                configuration.SetSource(slot, ControlSource(4, 200 + slot));
        }
    }
    struct Case {
        ControlSource source;
        int configuration;
        int slot;
    };
    // Index -1 finds nothing even though (6, 0) is among the shared sources. The empty braces in
    // the last row build the default source (12, 0), not (0, 0).
    const Case cases[] = {
        {{6, 0}, 2, 3},   {{6, 0}, 5, 3},   {{6, 0}, 0, 7},  {{6, 0}, 1, 10}, {{1, 2}, 0, 0},
        {{1, 2}, 1, 9},   {{1, 2}, 2, 10},  {{9, 9}, 0, 10}, {{9, 9}, 2, 10}, {{6, 0}, -1, 10},
        {{4, 203}, 1, 3}, {{4, 104}, 3, 4}, {{}, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("source " + std::to_string(c.source.GetKind()) + "," + std::to_string(c.source.GetIndex()) +
                     " configuration " + std::to_string(c.configuration));
        EXPECT_EQ(settings.FindSourceSlot(c.source, c.configuration), c.slot);
    }
}

// A configuration with something in every field.
void Fill(CommandConfiguration& configuration, int32_t loopKind)
{
    // This call must stay ahead of the limiter mode and the slot 0 source, since a change of loop
    // kind resets both.
    configuration.SetLoopKind(loopKind);
    configuration.SetGainSet(1);
    configuration.SetSourceModifier(4);
    Gearing gearing;
    gearing.SetInputCounts(4);
    gearing.SetOutputCounts(3);
    gearing.SetUnit(0, &kCount);
    configuration.SetGearing(&gearing);
    // Picks the mode that fits the loop kind, 2 for loops 1 and 2 and 4 for loops 3 and 4. The
    // other choice would leave the configuration without a limiter.
    configuration.SetLimiterMode(loopKind <= 2 ? 2 : 4);
    // Only the cast that matches the limiter built above succeeds; the others give null and are
    // skipped. Loop 2, for example, reaches the velocity branch alone.
    if (auto* current = dynamic_cast<CurrentFDLimiter*>(configuration.GetLimiter()))
        current->SetNegativeChangeLimit(7);
    if (auto* velocity = dynamic_cast<VelocityFDLimiter*>(configuration.GetLimiter()))
        velocity->SetNegativeTargetNegativeChange(7);
    if (auto* position = dynamic_cast<PositionSCLimiter*>(configuration.GetLimiter()))
        position->SetMaxDeceleration(7);
    configuration.SetSource(0, ControlSource(1, 1));
    configuration.SetSource(9, ControlSource(2, 0));
    configuration.SetFilterPoint(0, 3);
    // Entries 0 and 6 are the first and last placements, so a copy or comparison that stops one
    // short is noticed.
    configuration.SetFilterPoint(6, 2);
}

// The limiter's type follows from the loop kind, so a copy can't just assign values into the
// limiter already there. Copying loop 2 into a loop 1 target must replace a current limiter with a
// velocity one.
TEST(CommandConfiguration, CopyFromBuildsTheLimiterOfTheCopiedLoops)
{
    struct Case {
        int32_t targetLoop;
        int32_t sourceLoop;
        int limiterKind;
    };
    const Case cases[] = {
        {1, 2, kLimiterVelocityFD}, {2, 1, kLimiterCurrentFD},  {1, 3, kLimiterPositionSC},
        {4, 1, kLimiterCurrentFD},  {3, 4, kLimiterPositionSC}, {2, 2, kLimiterVelocityFD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sourceLoop) + " into " + std::to_string(c.targetLoop));
        // The target starts with index 1 and the source with 0, which makes it visible below that
        // CopyFrom takes over the index as well.
        CommandConfiguration target(1);
        target.SetLoopKind(c.targetLoop);
        target.SetLimiterMode(c.targetLoop <= 2 ? 2 : 4);
        CommandConfiguration source(0);
        Fill(source, c.sourceLoop);

        target.CopyFrom(source);

        EXPECT_EQ(target.GetLoopKind(), c.sourceLoop);
        EXPECT_EQ(target.GetIndex(), 0);
        ASSERT_NE(target.GetLimiter(), nullptr);
        EXPECT_EQ(target.GetLimiter()->GetKind(), c.limiterKind);
        // Equal contents at different addresses: the target must own its limiter and gearing, or
        // both configurations would share and release the same object.
        EXPECT_NE(target.GetLimiter(), source.GetLimiter());
        EXPECT_TRUE(target.GetLimiter()->Equals(*source.GetLimiter()));
        ASSERT_NE(target.GetGearing(), nullptr);
        EXPECT_NE(target.GetGearing(), source.GetGearing());
        EXPECT_TRUE(target.GetGearing()->Equals(*source.GetGearing()));
        // Tags are compared on their own because Equals leaves them out.
        EXPECT_EQ(Tag(target.GetOption(0)), Tag(source.GetOption(0)));
        EXPECT_EQ(target.GetFilterPoint(6), 2);
        EXPECT_TRUE(target.Equals(source));
    }

    // From a configuration without gearing and limiter: both go.
    CommandConfiguration target(0);
    Fill(target, 1);
    // The source is a temporary that ends with this statement, so the checks after it depend only
    // on what the target holds itself.
    target.CopyFrom(CommandConfiguration(0));
    EXPECT_EQ(target.GetGearing(), nullptr);
    EXPECT_EQ(target.GetLimiter(), nullptr);
    EXPECT_EQ(target.GetLimiterMode(), 1);
    EXPECT_TRUE(target.Equals(CommandConfiguration(0)));

    // Onto itself: nothing is lost.
    CommandConfiguration self(0);
    Fill(self, 2);
    // Copying onto itself must not drop the limiter or gearing before they have been read. A
    // second configuration filled the same way supplies the expected state.
    self.CopyFrom(self);
    CommandConfiguration expected(0);
    Fill(expected, 2);
    EXPECT_TRUE(self.Equals(expected));
    EXPECT_NE(self.GetLimiter(), nullptr);
    EXPECT_NE(self.GetGearing(), nullptr);
}

TEST(CommandConfiguration, EqualsSeesEveryFieldButTheTags)
{
    using Change = std::function<void(CommandConfiguration&)>;
    struct Case {
        const char* name;
        Change change;
    };
    // Changes are applied to a configuration filled for loop 2. Some touch several fields at once:
    // profiler mode 3 also drops the limiter, gearing off also moves the modifier from 4 to 2, and
    // loop kind 4 also clears slot 0 and the limiter.
    const Case cases[] = {
        {"seventh filter placement", [](CommandConfiguration& c) { c.SetFilterPoint(6, 5); }},
        {"first filter placement", [](CommandConfiguration& c) { c.SetFilterPoint(0, 1); }},
        {"a source", [](CommandConfiguration& c) { c.SetSource(8, ControlSource(1, 0)); }},
        {"a source's index", [](CommandConfiguration& c) { c.SetSource(9, ControlSource(2, 1)); }},
        {"gain set", [](CommandConfiguration& c) { c.SetGainSet(0); }},
        {"profiler", [](CommandConfiguration& c) { c.SetLimiterMode(3); }},
        {"source modifier", [](CommandConfiguration& c) { c.SetDeadbandEnabled(false); }},
        {"gearing removed", [](CommandConfiguration& c) { c.SetGearingEnabled(false); }},
        {"gearing value", [](CommandConfiguration& c) { c.GetGearing()->SetOutputCounts(9); }},
        {"gearing unit", [](CommandConfiguration& c) { c.GetGearing()->SetUnit(1, &kMillimetre); }},
        {"limiter value",
         [](CommandConfiguration& c) {
             // The static cast is valid only because Fill was called with loop kind 2, which
             // builds a velocity limiter. Filling with another loop kind would make it undefined
             // behaviour.
             static_cast<VelocityFDLimiter*>(c.GetLimiter())->SetPositiveTargetPositiveChange(1);
         }},
        {"loop kind", [](CommandConfiguration& c) { c.SetLoopKind(4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandConfiguration a(0);
        CommandConfiguration b(0);
        Fill(a, 2);
        Fill(b, 2);
        // Both sides must start out equal, otherwise the inequality below would prove nothing
        // about the change.
        ASSERT_TRUE(a.Equals(b));
        c.change(b);
        EXPECT_FALSE(a.Equals(b));
        // Equality is checked in both directions, which matters when one side has a gearing or
        // limiter and the other has none.
        EXPECT_FALSE(b.Equals(a));
        // The same case also covers copying: whatever Equals can see as a difference, CopyFrom has
        // to carry over.
        a.CopyFrom(b);
        EXPECT_TRUE(a.Equals(b));
    }
    // The index takes part too.
    EXPECT_FALSE(CommandConfiguration(0).Equals(CommandConfiguration(1)));
}

// A new field in the settings needs a row here, because each row drives both checks: Equals must
// notice the change and CopyFrom must transfer it.
TEST(DriveConfigurationSettings, EqualsAndCopyFromCoverEveryField)
{
    using Change = std::function<void(DriveConfigurationSettings&)>;
    struct Case {
        const char* name;
        Change change;
    };
    const Case cases[] = {
        {"second configuration", [](DriveConfigurationSettings& s) { s.SetSecondConfigurationEnabled(false); }},
        {"second gain set", [](DriveConfigurationSettings& s) { s.SetSecondGainSetEnabled(false); }},
        {"stand-alone", [](DriveConfigurationSettings& s) { s.SetStandAloneMode(false); }},
        {"shared source", [](DriveConfigurationSettings& s) { s.SetSource(4, ControlSource(6, 0)); }},
        {"unshared slot of the shared sources",
         [](DriveConfigurationSettings& s) { s.SetSource(9, ControlSource(1, 0)); }},
        {"device function 0", [](DriveConfigurationSettings& s) { s.SetDeviceFlag(0, true); }},
        {"device function 16", [](DriveConfigurationSettings& s) { s.SetDeviceFlag(16, true); }},
        {"configuration 0", [](DriveConfigurationSettings& s) { Fill(*s.GetConfiguration(0), 3); }},
        {"configuration 1", [](DriveConfigurationSettings& s) { Fill(*s.GetConfiguration(1), 1); }},
        {"configuration 1's seventh filter placement",
         [](DriveConfigurationSettings& s) { s.GetConfiguration(1)->SetFilterPoint(6, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriveConfigurationSettings drive;
        DriveConfigurationSettings edited;
        c.change(edited);
        EXPECT_FALSE(drive.Equals(edited));
        EXPECT_FALSE(edited.Equals(drive));

        drive.CopyFrom(edited);
        EXPECT_TRUE(drive.Equals(edited));
        for (int index : {0, 1}) {
            const CommandConfiguration& own = *drive.GetConfiguration(index);
            const CommandConfiguration& other = *edited.GetConfiguration(index);
            EXPECT_EQ(own.GetIndex(), index);
            // Most rows leave gearing and limiter null on both sides, where the pointers would be
            // equal, so the addresses are compared only when an object exists.
            if (own.GetGearing()) {
                EXPECT_NE(own.GetGearing(), other.GetGearing());
            }
            if (own.GetLimiter()) {
                EXPECT_NE(own.GetLimiter(), other.GetLimiter());
            }
        }

        // The edited settings go; the copies stay.
        edited.CopyFrom(DriveConfigurationSettings());
        EXPECT_TRUE(edited.Equals(DriveConfigurationSettings()));
        // Since each row moves the settings away from the defaults, a drive that still differs
        // from fresh settings has kept its change independently of the source.
        EXPECT_EQ(drive.Equals(DriveConfigurationSettings()), false);
    }
}

}  // namespace
