/*
 * Maps the profiler's change limits and S-curve maxima, kept as doubles, to the fixed-point
 * integers a drive uses. The member table joins a generated run for the limit array with a
 * handwritten list, and some members appear in it under two ids. Rows start from a common row and
 * replace its scale or range where a value differs. The level table then moves from one set of
 * limits to a set per mode, adds S-curves, and ends with two configurations.
 */
#include "server/blocks/CommandProfilerParameters.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <utility>

#include "server/blocks/ArrayMembers.h"

namespace {
namespace command_profiler_parameters {

using B = CCommandProfilerParameters;

// The wire type and the scale of a row belong together: a limit and a velocity count in steps of
// 2^-32, a rate in steps of 2^-27. Changing one without the other would misread the drive's value.
constexpr uint32_t kLimitWire = wire::kU48;
constexpr uint32_t kVelocityWire = wire::kS64;
constexpr uint32_t kRateWire = wire::kS32;

// The run starts at 0x370000 with one id per element and must end at 0x370013, because kOthers
// continues at 0x370014.
constexpr auto kLimits = ArrayMembers<&B::changeLimits, B::kChangeLimitCount>(0x370000, kLimitWire, wire::kDouble);
// Several ids lead to the same storage. 0x37001A to 0x37001D reach changeLimits 4 to 7, which the
// mode layouts address as 0x370004 to 0x370007, and 0x370022 to 0x370024 reach the same custom
// S-curve as 0x370014 to 0x370016. So "Config0" and "Custom" are one set of values, while
// configuration one has members of its own. No layout lists both ids of a pair.
constexpr MemberDecl kOthers[] = {
    {0x370014, kVelocityWire, wire::kDouble, MemberAt<&B::customSCurve>(B::kVelocity)},
    {0x370015, kRateWire, wire::kDouble, MemberAt<&B::customSCurve>(B::kAcceleration)},
    {0x370016, kRateWire, wire::kDouble, MemberAt<&B::customSCurve>(B::kDeceleration)},
    {0x370017, kVelocityWire, wire::kDouble, MemberAt<&B::positionSCurve>(B::kVelocity)},
    {0x370018, kRateWire, wire::kDouble, MemberAt<&B::positionSCurve>(B::kAcceleration)},
    {0x370019, kRateWire, wire::kDouble, MemberAt<&B::positionSCurve>(B::kDeceleration)},
    {0x37001A, kLimitWire, wire::kDouble, MemberAt<&B::changeLimits>(4)},
    {0x37001B, kLimitWire, wire::kDouble, MemberAt<&B::changeLimits>(5)},
    {0x37001C, kLimitWire, wire::kDouble, MemberAt<&B::changeLimits>(6)},
    {0x37001D, kLimitWire, wire::kDouble, MemberAt<&B::changeLimits>(7)},
    {0x37001E, kLimitWire, wire::kDouble, MemberAt<&B::configOneChangeLimits>(0)},
    {0x37001F, kLimitWire, wire::kDouble, MemberAt<&B::configOneChangeLimits>(1)},
    {0x370020, kLimitWire, wire::kDouble, MemberAt<&B::configOneChangeLimits>(2)},
    {0x370021, kLimitWire, wire::kDouble, MemberAt<&B::configOneChangeLimits>(3)},
    {0x370022, kVelocityWire, wire::kDouble, MemberAt<&B::customSCurve>(B::kVelocity)},
    {0x370023, kRateWire, wire::kDouble, MemberAt<&B::customSCurve>(B::kAcceleration)},
    {0x370024, kRateWire, wire::kDouble, MemberAt<&B::customSCurve>(B::kDeceleration)},
    {0x370025, kVelocityWire, wire::kDouble, MemberAt<&B::configOneSCurve>(B::kVelocity)},
    {0x370026, kRateWire, wire::kDouble, MemberAt<&B::configOneSCurve>(B::kAcceleration)},
    {0x370027, kRateWire, wire::kDouble, MemberAt<&B::configOneSCurve>(B::kDeceleration)},
};

// The block takes one member table, so the two lists are joined here. The index packs expand in
// order, which puts all limits before the others.
template <std::size_t... I, std::size_t... J>
consteval std::array<MemberDecl, sizeof...(I) + sizeof...(J)> Concatenate(std::index_sequence<I...>,
                                                                          std::index_sequence<J...>)
{
    // Expands to kLimits[0], kLimits[1] and so on, followed by kOthers[0] and the rest; the array
    // size is the sum of both pack lengths.
    return {kLimits[I]..., kOthers[J]...};
}
constexpr auto kMembers =
    Concatenate(std::make_index_sequence<std::size(kLimits)>(), std::make_index_sequence<std::size(kOthers)>());

// A change limit is a 48-bit count of 2^-32; the firmware of levels 18 to
// 47 takes a slightly smaller largest limit than the others.
constexpr double kLimitScale = PowerOfTwo(-32);
// About 26 steps of 2^-32 below 32768.
constexpr double kLargestLimitOfModes = 32767.999999994;
// Defaults for each row of the block. A row that sets its own scale or range replaces the one
// given here, and the rest still applies.
constexpr LayoutRow kCommon = Row()
                                  .Object(0x203C, 0x3C)
                                  .Access(3)
                                  .Unit(1)
                                  .Section("Command Profiler Section")
                                  .Scale(kLimitScale)
                                  .Range(0, B::kLargestLimit);

// An S-curve velocity is a 64-bit count of 2^-32, an acceleration or a
// deceleration a 32-bit count of 2^-27, up to 2.
constexpr LayoutRow SCurveVelocity(uint32_t id)
{
    // The scale equals the common one; it is the range that has to be replaced. A velocity of 1.5
    // is 6442450944 counts.
    return Row(id).Scale(PowerOfTwo(-32)).Range(0, 2147483648.0);
}
constexpr LayoutRow SCurveRate(uint32_t id)
{
    // Here the scale must be replaced too: the upper bound 2 is 2 x 2^27 = 268435456 counts, well
    // within a signed 32-bit word.
    return Row(id).Scale(PowerOfTwo(-27)).Range(0, 2);
}
constexpr LayoutRow ModeLimit(uint32_t id)
{
    // Only the range changes; the 2^-32 scale still comes from the common row.
    return Row(id).Range(0, kLargestLimitOfModes);
}

// Uses the first four array elements. The mode layouts start at the fifth, so these four have no
// row from level 18 on.
constexpr auto kOneSet = MakeLayout(kCommon, {
                                                 Row(0x370000).Keys("Positive_Target_Positve_Change"),
                                                 Row(0x370001).Keys("Positive_Target_Negative_Change"),
                                                 Row(0x370002).Keys("Negative_Target_Negative_Change"),
                                                 Row(0x370003).Keys("Negative_Target_Positive_Change"),
                                             });

// Four sets of four limits in the order custom, torque, velocity, position. Within a set the order
// of target and change signs is the same as in kOneSet, so the id of a limit is 0x370004 + 4 x set
// + place: the third torque limit is 0x370004 + 4 + 2 = 0x37000A.
constexpr LayoutRow kModeSets[] = {
    ModeLimit(0x370004).Keys("Positive_Target_Positve_Change_Custom"),
    ModeLimit(0x370005).Keys("Positive_Target_Negative_Change_Custom"),
    ModeLimit(0x370006).Keys("Negative_Target_Negative_Change_Custom"),
    ModeLimit(0x370007).Keys("Negative_Target_Positive_Change_Custom"),
    ModeLimit(0x370008).Keys("Positive_Target_Positve_Change_Torque"),
    ModeLimit(0x370009).Keys("Positive_Target_Negative_Change_Torque"),
    ModeLimit(0x37000A).Keys("Negative_Target_Negative_Change_Torque"),
    ModeLimit(0x37000B).Keys("Negative_Target_Positive_Change_Torque"),
    ModeLimit(0x37000C).Keys("Positive_Target_Positve_Change_Velocity"),
    ModeLimit(0x37000D).Keys("Positive_Target_Negative_Change_Velocity"),
    ModeLimit(0x37000E).Keys("Negative_Target_Negative_Change_Velocity"),
    ModeLimit(0x37000F).Keys("Negative_Target_Positive_Change_Velocity"),
    ModeLimit(0x370010).Keys("Positive_Target_Positve_Change_Position"),
    ModeLimit(0x370011).Keys("Positive_Target_Negative_Change_Position"),
    ModeLimit(0x370012).Keys("Negative_Target_Negative_Change_Position"),
    ModeLimit(0x370013).Keys("Negative_Target_Positive_Change_Position"),
};
// Only the custom and position modes have S-curve maxima.
constexpr LayoutRow kModeSCurves[] = {
    SCurveVelocity(0x370014).Keys("S_Curve_Max_Velocity_Custom_Mode"),
    SCurveRate(0x370015).Keys("S_Curve_Max_Acceleration_Custom_Mode"),
    SCurveRate(0x370016).Keys("S_Curve_Max_Deceleration_Custom_Mode"),
    SCurveVelocity(0x370017).Keys("S_Curve_Max_Velocity_Position_Mode"),
    SCurveRate(0x370018).Keys("S_Curve_Max_Acceleration_Position_Mode"),
    SCurveRate(0x370019).Keys("S_Curve_Max_Deceleration_Position_Mode"),
};
constexpr auto kModes = MakeLayout(kCommon, kModeSets);
// Appending the S-curve rows leaves the limit rows exactly as in kModes.
constexpr auto kModesWithSCurves = MakeLayout(kCommon, JoinRows(kModeSets, kModeSCurves));

// The limits here are plain rows, so they keep the common range up to B::kLargestLimit rather than
// the smaller bound of the mode layouts.
constexpr auto kConfigurations = MakeLayout(kCommon, {
                                                         Row(0x37001A).Keys("Positive_Target_Positve_Change_Config0"),
                                                         Row(0x37001B).Keys("Positive_Target_Negative_Change_Config0"),
                                                         Row(0x37001C).Keys("Negative_Target_Negative_Change_Config0"),
                                                         Row(0x37001D).Keys("Negative_Target_Positive_Change_Config0"),
                                                         Row(0x37001E).Keys("Positive_Target_Positve_Change_Config1"),
                                                         Row(0x37001F).Keys("Positive_Target_Negative_Change_Config1"),
                                                         Row(0x370020).Keys("Negative_Target_Negative_Change_Config1"),
                                                         Row(0x370021).Keys("Negative_Target_Positive_Change_Config1"),
                                                         SCurveVelocity(0x370022).Keys("S_Curve_Max_Velocity_Config0"),
                                                         SCurveRate(0x370023).Keys("S_Curve_Max_Acceleration_Config0"),
                                                         SCurveRate(0x370024).Keys("S_Curve_Max_Deceleration_Config0"),
                                                         SCurveVelocity(0x370025).Keys("S_Curve_Max_Velocity_Config1"),
                                                         SCurveRate(0x370026).Keys("S_Curve_Max_Acceleration_Config1"),
                                                         SCurveRate(0x370027).Keys("S_Curve_Max_Deceleration_Config1"),
                                                     });

// Levels 1 to 17 have one set, 18 to 20 the mode sets, 21 to 47 the mode sets with S-curves, and
// 48 and up the two configurations.
constexpr LayoutLevel kLevels[] = {{1, kOneSet}, {18, kModes}, {21, kModesWithSCurves}, {48, kConfigurations}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace command_profiler_parameters
}  // namespace

CCommandProfilerParameters::CCommandProfilerParameters() : CParameterData(command_profiler_parameters::kTables) {}
