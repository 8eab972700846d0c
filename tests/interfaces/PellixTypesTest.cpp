/*
 * Pins the numeric values of the interface enumerations, because a changed value would still
 * compile in every client that uses the name. The compile-time checks fix the storage type, one
 * test compares chosen enumerators with literal numbers, and another derives each listed
 * control-loop mode from its own spelling. That derivation goes through flagsFromName, which turns
 * words in the name into bits, with a short table of exceptions overriding the result. Both tables
 * take the printed name and the value from one macro argument, so a failure message cannot name a
 * different enumerator from the one compared.
 */
#include "interfaces/PellixTypes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace {

// Without a fixed underlying type the compiler may choose one itself, for instance an unsigned one
// when no enumerator is negative. These checks stop the build if one of the three enumerations
// loses its signed 32-bit representation.
static_assert(std::is_same_v<std::underlying_type_t<ERROR_EVENTS>, int32_t>);
static_assert(std::is_same_v<std::underlying_type_t<DRIVE_CONTROL_LOOP_MODES>, int32_t>);
static_assert(std::is_same_v<std::underlying_type_t<PdoMappingIDs>, int32_t>);

// One row of the value table. Both numbers are plain int32_t, so enumerators of unrelated
// enumerations can share an array and are compared as integers.
struct NamedValue {
    const char* name;
    // Filled by implicit conversion from the enumerator, which works because the enumerations are
    // unscoped.
    int32_t actual;
    // Written as a literal in the table. Deriving it from another enumerator would let both shift
    // together and hide the change.
    int32_t expected;
};

// The stringizing operator gives the enumerator's spelling and the bare argument gives its value,
// so renaming an enumerator breaks the build here instead of leaving an old label behind.
#define VALUE(n, v)                                                                                                    \
    NamedValue                                                                                                         \
    {                                                                                                                  \
#n, n, v                                                                                                       \
    }

// Values clients depend on: the ends and some middles of the long sequential
// enumerations (a dropped or doubled name shifts every later value), the
// irregular control-loop modes and the codes that leave the server as events.
TEST(PellixTypes, SharedValues)
{
    // Some numbers repeat within one enumeration on purpose: 268, 269 and 270 each belong to a
    // Gearing mode and to its GearingDeadBand counterpart, so a value cannot be mapped back to a
    // single name. MAX_MODE is 1027 while CyclicSyncPositionMode is 1029, so MAX_MODE is not an
    // upper bound for the modes. The serial encoder commands reach 65535, which a signed 16-bit
    // type could not hold. When an enumerator is added in the middle of a sequential enumeration,
    // the later rows here are the ones that fail.
    const NamedValue cases[] = {
        VALUE(GearingAndProfilerPositionMode, 268),
        VALUE(GearingAndProfilerPositionAndVelocityMode, 269),
        VALUE(GearingAndProfilerPositionAndTorqueMode, 270),
        VALUE(GearingDeadBandAndProfilerPositionMode, 268),
        VALUE(GearingDeadBandAndProfilerPositionAndVelocityMode, 269),
        VALUE(GearingDeadBandAndProfilerPositionAndTorqueMode, 270),
        VALUE(CyclicSyncPositionMode, 1029),
        VALUE(CyclicSyncVelocityMode, 1025),
        VALUE(MAX_MODE, 1027),
        VALUE(Zero, 0),
        VALUE(PVTInput, 19),
        VALUE(InternalCommandedInput, 28),
        VALUE(CommChannelSuppliedVelocityOffset, 37),
        VALUE(UndefinedInput, 38),
        VALUE(EmptyMappingID, 0),
        VALUE(ModesOfOperationMappingID, 25),
        VALUE(UserDefinedMappingID, 57),
        VALUE(NetworkAdcRawValue7ID, 69),
        VALUE(NetworkAnalogOutputValue3ID, 77),
        VALUE(ERRORS_NO_ERROR, 0),
        VALUE(ERRORS_SOFTWARE_VERSION_MISMATCH, 19),
        VALUE(ERRORS_CHECKSUM_FAILED, 34),
        VALUE(ERRORS_MISSING_CURRENT_FIRMWARE_FILE, 45),
        VALUE(MAX_FIRMWARE_CODE, 46),
        VALUE(UNABLE_TO_OPEN_FILE_EVENT, 0),
        VALUE(FILE_IS_NOT_A_PROJECT_FILE_EVENT, 8),
        VALUE(MAX_ERROR_EVENT, 16),
        VALUE(PARAMETER_DATA_CRC_FAILED, 3),
        VALUE(COULD_NOT_CONNECT_TO_DRIVE, 15),
        VALUE(MAX_INTERFACE_ERROR, 16),
        VALUE(RS_485, 6),
        VALUE(USB, 7),
        VALUE(MAX_INTERFACE, 8),
        VALUE(TPDO26, 512),
        VALUE(UseFluxReferenceTuningSourceConfiguration, 14),
        VALUE(JogModuleOutput, 18),
        VALUE(SerialEncoderCommandFormatMemory, 65532),
        VALUE(SerialEncoderCommandWriteMemory, 65535),
    };
    // A mismatch does not end the loop, so one run lists all the shifted names. That pattern shows
    // where a sequence went wrong: the first failing row lies at or after the place of the change.
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.name;
    }
}

#undef VALUE

// Flags that a control-loop mode name spells. Each word found is removed, and
// "Profiler" is looked for before "Profile", so no flag is counted twice.
int32_t flagsFromName(std::string name)
{
    // A piece of a mode name and the bit it stands for. Several words may carry the same bit, as
    // RateLimiter, Profiler and Profile do with 8.
    struct Word {
        std::string_view text;
        int32_t flag;
    };
    // The search follows this order, not the order of words in the name. For
    // DeadBandSummationNodeS_CurveTorqueMode it finds SummationNode (512), S_Curve (32), DeadBand
    // (64) and Torque (2), giving 610. Both spellings of the curve word are listed because the
    // mode names use both. A new mode that uses a new word needs an entry here, or its bit is
    // missing from the expected value.
    static constexpr Word words[] = {
        {"SummationNode", 512}, {"CyclicSync", 1024}, {"RateLimiter", 8}, {"Profiler", 8},
        {"Profile", 8},         {"S_Curve", 32},      {"SCurve", 32},     {"DeadBand", 64},
        {"Camming", 128},       {"Gearing", 256},     {"Pvt", 16},        {"Position", 4},
        {"Velocity", 1},        {"Torque", 2},
    };
    // Stays 0 when no word matches, as for MAX_MODE, whose name holds none of the words.
    int32_t flags = 0;
    for (const auto& w : words) {
        // The search is case-sensitive and finds the first occurrence only. Filler such as "And"
        // or "Mode" is never looked for and simply stays in the string.
        const auto at = name.find(w.text);
        if (at != std::string::npos) {
            // Bits are combined with OR, so two words that share a flag set it once, where adding
            // would carry into the next bit.
            flags |= w.flag;
            // Erasing works on the by-value parameter, so the caller's text is untouched.
            name.erase(at, w.text.size());
        }
    }
    return flags;
}

// Every control-loop mode is the sum of the flags its name spells, except the
// irregular values the library has always carried.
TEST(PellixTypes, ControlLoopModesFollowTheirNames)
{
    // Serves both tables below: in one the value comes from the enumeration, in the other it is
    // the number expected in place of the derived one.
    struct Mode {
        const char* name;
        int32_t value;
    };
// Separate from VALUE because no expected number is given here; it is worked out from the
// stringized name.
#define MODE(n)                                                                                                        \
    Mode                                                                                                               \
    {                                                                                                                  \
#n, n                                                                                                          \
    }
    // Each name is checked against its own words, for example PvtModePositionAndVelocity as 16 + 4
    // + 1 = 21 and GearingAndProfilerPositionMode as 256 + 8 + 4 = 268. A new mode needs a row
    // here and a higher count in the size check below.
    const Mode modes[] = {
        MODE(VelocityMode),
        MODE(TorqueMode),
        MODE(PositionMode),
        MODE(PositionAndVelocityMode),
        MODE(ProfileMode),
        MODE(PvtMode),
        MODE(SCurveMode),
        MODE(DeadBand),
        MODE(Camming),
        MODE(Gearing),
        MODE(SummationNode),
        MODE(CyclicSync),
        MODE(PvtModePositionAndVelocity),
        MODE(PvtModePosition),
        MODE(ProfileVelocityMode),
        MODE(ProfilePositionAndVelocityMode),
        MODE(ProfilePositionAndTorqueMode),
        MODE(ProfileTorqueMode),
        MODE(SCurvePositionAndVelocityMode),
        MODE(SCurvePositionAndTorqueMode),
        MODE(DeadBandAndProfileVelocityMode),
        MODE(DeadBandAndProfilePositionAndVelocityMode),
        MODE(DeadBandAndProfilePositionAndTorqueMode),
        MODE(DeadBandAndProfileTorqueMode),
        MODE(DeadBandAndPositionMode),
        MODE(DeadBandAndVelocityMode),
        MODE(DeadBandAndPositionAndVelocityMode),
        MODE(DeadBandAndPositionAndTorqueMode),
        MODE(DeadBandAndTorqueMode),
        MODE(DeadBandAndSCurvePositionAndVelocityMode),
        MODE(DeadBandAndSCurvePositionAndTorqueMode),
        MODE(CammingAndPositionMode),
        MODE(CammingAndPositionAndVelocityMode),
        MODE(CammingAndPositionAndTorqueMode),
        MODE(CammingDeadBandAndPositionMode),
        MODE(CammingDeadBandAndPositionAndVelocityMode),
        MODE(CammingDeadBandAndPositionAndTorqueMode),
        MODE(GearingAndPositionMode),
        MODE(GearingAndPositionAndVelocityMode),
        MODE(GearingAndPositionAndTorqueMode),
        MODE(GearingDeadBandAndPositionMode),
        MODE(GearingDeadBandAndPositionAndVelocityMode),
        MODE(GearingDeadBandAndPositionAndTorqueMode),
        MODE(GearingAndProfilerPositionMode),
        MODE(GearingAndProfilerPositionAndVelocityMode),
        MODE(GearingAndProfilerPositionAndTorqueMode),
        MODE(GearingDeadBandAndProfilerPositionMode),
        MODE(GearingDeadBandAndProfilerPositionAndVelocityMode),
        MODE(GearingDeadBandAndProfilerPositionAndTorqueMode),
        MODE(GearingAndSCurvePositionMode),
        MODE(GearingAndSCurvePositionAndVelocityMode),
        MODE(GearingAndSCurvePositionAndTorqueMode),
        MODE(GearingDeadBandAndSCurvePositionMode),
        MODE(GearingDeadBandAndSCurvePositionAndVelocityMode),
        MODE(GearingDeadBandAndSCurvePositionAndTorqueMode),
        MODE(GearingAndTorqueMode),
        MODE(GearingAndVelocityMode),
        MODE(GearingDeadBandAndTorqueMode),
        MODE(GearingDeadBandAndVelocityMode),
        MODE(GearingAndProfileTorqueMode),
        MODE(GearingAndProfileVelocityMode),
        MODE(GearingDeadBandAndProfileTorqueMode),
        MODE(GearingDeadBandAndProfileVelocityMode),
        MODE(SummationNodeAndTorqueMode),
        MODE(DeadBandSummationNodeAndTorqueMode),
        MODE(SummationNodeRateLimiterAndTorqueMode),
        MODE(SummationNodeS_CurveAndTorqueMode),
        MODE(DeadBandSummationNodeS_CurveTorqueMode),
        MODE(SummationNodeCammingAndTorqueMode),
        MODE(DeadBandSummationNodeAndCammingAndTorqueMode),
        MODE(SummationNodeGearingAndTorqueMode),
        MODE(DeadBandSummationNodeGearingAndTorqueMode),
        MODE(SummationNodeGearingRateLimiterAndTorqueMode),
        MODE(DeadBandSummationNodeGearingRateLimiterAndTorqueMode),
        MODE(SummationNodeGearingCammingAndTorqueMode),
        MODE(SummationNodeAndVelocityMode),
        MODE(DeadBandSummationNodeAndVelocityMode),
        MODE(SummationNodeRateLimiterAndVelocityMode),
        MODE(SummationNodeS_CurveAndVelocityMode),
        MODE(DeadBandSummationNodeS_CurveVelocityMode),
        MODE(SummationNodeCammingAndVelocityMode),
        MODE(DeadBandSummationNodeCammingAndVelocityMode),
        MODE(SummationNodeGearingAndVelocityMode),
        MODE(DeadBandSummationNodeGearingAndVelocityMode),
        MODE(SummationNodeGearingRateLimiterAndVelocityMode),
        MODE(DeadBandSummationNodeGearingRateLimiterAndVelocityMode),
        MODE(SummationNodeGearingCammingAndVelocityMode),
        MODE(SummationNodeAndPositionMode),
        MODE(DeadBandSummationNodeAndPositionMode),
        MODE(SummationNodeRateLimiterAndPositionMode),
        MODE(SummationNodeS_CurveAndPositionMode),
        MODE(DeadBandSummationNodeS_CurvePositionMode),
        MODE(SummationNodeCammingAndPositionMode),
        MODE(DeadBandSummationNodeCammingAndPositionMode),
        MODE(SummationNodeGearingAndPositionMode),
        MODE(DeadBandSummationNodeGearingAndPositionMode),
        MODE(SummationNodeGearingRateLimiterAndPositionMode),
        MODE(DeadBandSummationNodeGearingRateLimiterAndPositionMode),
        MODE(SummationNodeGearingCammingAndPositionMode),
        MODE(SummationNodeAndPositionAndTorqueMode),
        MODE(DeadBandSummationNodeAndPositionAndTorqueMode),
        MODE(SummationNodeRateLimiterAndPositionAndTorqueMode),
        MODE(SummationNodeS_CurveAndPositionAndTorqueMode),
        MODE(DeadBandSummationNodeS_CurvePositionAndTorqueMode),
        MODE(SummationNodeCammingAndPositionAndTorqueMode),
        MODE(DeadBandSummationNodeCammingAndPositionAndTorqueMode),
        MODE(SummationNodeGearingAndPositionAndTorqueMode),
        MODE(DeadBandSummationNodeGearingAndPositionAndTorqueMode),
        MODE(SummationNodeGearingRateLimiterAndPositionAndTorqueMode),
        MODE(DeadBandSummationNodeGearingRateLimiterAndPositionAndTorqueMode),
        MODE(SummationNodeGearingCammingAndPositionAndTorqueMode),
        MODE(SummationNodeAndPositionAndVelocityMode),
        MODE(DeadBandSummationNodeAndPositionAndVelocityMode),
        MODE(SummationNodeRateLimiterAndPositionAndVelocityMode),
        MODE(SummationNodeS_CurveAndPositionAndVelocityMode),
        MODE(DeadBandSummationNodeS_CurvePositionAndVelocityMode),
        MODE(SummationNodeCammingAndPositionAndVelocityMode),
        MODE(DeadBandSummationNodeCammingAndPositionAndVelocityMode),
        MODE(SummationNodeGearingAndPositionAndVelocityMode),
        MODE(DeadBandSummationNodeGearingAndPositionAndVelocityMode),
        MODE(SummationNodeGearingRateLimiterAndPositionAndVelocityMode),
        MODE(DeadBandSummationNodeGearingRateLimiterAndPositionAndVelocityMode),
        MODE(SummationNodeGearingCammingAndPositionAndVelocityMode),
        MODE(CyclicSyncPositionMode),
        MODE(CyclicSyncVelocityMode),
        MODE(CyclicSyncTorqueMode),
        MODE(MAX_MODE),
    };
#undef MODE
    // Names whose words give another number. The three GearingDeadBand modes would come out as
    // 332, 333 and 334 but lack the DeadBand bit of 64. CyclicSyncPositionMode would be 1028, one
    // less than its value, and MAX_MODE would be 0. CyclicSyncVelocityMode needs no entry, since
    // 1024 + 1 is already its value.
    const Mode irregular[] = {
        {"GearingDeadBandAndProfilerPositionMode", 268},
        {"GearingDeadBandAndProfilerPositionAndVelocityMode", 269},
        {"GearingDeadBandAndProfilerPositionAndTorqueMode", 270},
        {"CyclicSyncPositionMode", 1029},
        {"MAX_MODE", 1027},
    };
    // Guards the table itself: a row deleted by accident would otherwise just mean one check
    // fewer, with the test still passing.
    EXPECT_EQ(std::size(modes), 127u);
    for (const auto& m : modes) {
        // The derived value is the default; a matching exception below replaces it entirely and is
        // not combined with it.
        int32_t expected = flagsFromName(m.name);
        for (const auto& x : irregular) {
            // The string_view makes this a comparison of characters. Comparing two const char
            // pointers would compare addresses, which need not match for equal literals.
            if (std::string_view(x.name) == m.name)
                expected = x.value;
        }
        EXPECT_EQ(m.value, expected) << m.name;
    }
}

}  // namespace
