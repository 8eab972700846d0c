/*
 * Describes the position presets, windows and limits to the parameter base class through constant
 * tables. kMembers binds each id to a member and its wire type, the layout rows add file keys and
 * ranges, and kLevels selects the rows by feature level. The constructor only passes the finished
 * tables on.
 */
#include "server/blocks/PositionIndicationData.h"

#include "server/params/ParameterTables.h"

namespace {
namespace position_indication_data {

using B = CPositionIndicationData;

constexpr MemberDecl kMembers[] = {
    {0x3C0000, wire::kS32, wire::kS32, Member<&B::presetPositionValue>},
    {0x3C0001, wire::kS32, wire::kS32, Member<&B::homePositionValue>},
    {0x3C0002, wire::kS32, wire::kS32, Member<&B::upperMeasuredPositionLimit>},
    {0x3C0003, wire::kS32, wire::kS32, Member<&B::lowerMeasuredPositionLimit>},
    {0x3C0004, wire::kS32, wire::kS32, Member<&B::inHomePositionWindow>},
    {0x3C0005, wire::kS32, wire::kS32, Member<&B::inPositionWindow>},
    {0x3C0006, wire::kS32, wire::kS32, Member<&B::followingErrorWindow>},
    {0x3C0007, wire::kS32, wire::kS32, Member<&B::upperTargetPositionLimit>},
    {0x3C0008, wire::kS32, wire::kS32, Member<&B::lowerTargetPositionLimit>},
    {0x3C0009, wire::kS16, wire::kS16, Member<&B::positionLimitsControl>},
    {0x3C000A, wire::kS32, wire::kS32, Member<&B::integratorDecayWindow>},
};

// Defaults for the rows of both layouts. The range is symmetric, which leaves out -2147483648, the
// one 32-bit value whose negation does not fit.
constexpr LayoutRow kCommon =
    Row().Object(0x2039, 0x39).Access(3).Section("Position Section").Range(-2147483647, 2147483647);

// Position_Limits_Control replaces the common range with its own, because it travels as a signed
// 16-bit word: 32767 is the largest value that fits.
constexpr LayoutRow kLevel1Rows[] = {
    Row(0x3C0000).Keys("Preset_Position_Value"),         Row(0x3C0001).Keys("Home_Position_Value"),
    Row(0x3C0002).Keys("Upper_Measured_Position_Limit"), Row(0x3C0003).Keys("Lower_Measured_Position_Limit"),
    Row(0x3C0004).Keys("In_Home_Position_Window"),       Row(0x3C0005).Keys("In_Position_Window"),
    Row(0x3C0006).Keys("Following_Error_Window"),        Row(0x3C0007).Keys("Upper_Target_position_Limit"),
    Row(0x3C0008).Keys("Lower_Target_Position_Limit"),   Row(0x3C0009).Keys("Position_Limits_Control").Range(0, 32767),
};
// The first name is the one written; files that spell it right are read too.
constexpr LayoutRow kLevel31Rows[] = {
    Row(0x3C000A).Keys("Position_Loop_Integrator_Decat_Window", "Position_Loop_Integrator_Decay_Window"),
};

constexpr auto kLevel1 = MakeLayout(kCommon, kLevel1Rows);
// Appends to the level 1 rows instead of repeating them, so a change to kLevel1Rows reaches both
// layouts.
constexpr auto kLevel31 = MakeLayout(kCommon, JoinRows(kLevel1Rows, kLevel31Rows));

constexpr LayoutLevel kLevels[] = {{1, kLevel1}, {31, kLevel31}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace position_indication_data
}  // namespace

CPositionIndicationData::CPositionIndicationData() : CParameterData(position_indication_data::kTables) {}
