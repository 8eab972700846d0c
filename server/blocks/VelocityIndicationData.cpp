/*
 * Describes seven velocity thresholds, signed 32-bit on the wire and double in memory, to the
 * CParameterData base. The two layouts share the first six rows, so a change to one of those
 * reaches both levels.
 */
#include "server/blocks/VelocityIndicationData.h"

#include "server/params/ParameterTables.h"

namespace {
namespace velocity_indication_data {

using B = CVelocityIndicationData;

constexpr MemberDecl kMembers[] = {
    {0x330000, wire::kS32, wire::kDouble, Member<&B::motorOverSpeedLimit>},
    {0x330001, wire::kS32, wire::kDouble, Member<&B::zeroSpeedLimit>},
    {0x330002, wire::kS32, wire::kDouble, Member<&B::velocityAtSpeedLimit>},
    {0x330003, wire::kS32, wire::kDouble, Member<&B::velocityLoopFollowingErrorLimit>},
    {0x330004, wire::kS32, wire::kDouble, Member<&B::positiveVelocityLimit>},
    {0x330005, wire::kS32, wire::kDouble, Member<&B::negativeVelocityLimit>},
    {0x330006, wire::kS32, wire::kDouble, Member<&B::velocityLoopIntegratorDecayWindow>},
};

// Velocities in counts per two switching periods (unit class 15), 16.16;
// the bounds are checked in counts.
constexpr LayoutRow kCommon =
    Row().Object(0x2037, 0x37).Access(3).Section("Velocity Section").Scale(PowerOfTwo(-16)).Unit(15);

// The largest signed 32-bit value, which a double holds exactly.
constexpr double kLargest = 2147483647.0;

// Builds a row for a threshold that may not be negative. Object, access, section, scale and unit
// come from kCommon.
constexpr LayoutRow Limit(uint32_t id, const char* key)
{
    return Row(id).Keys(key).Range(0.0, kLargest);
}

// The negative limit keeps its sign, so its range mirrors the others: the default of -1000.0 fits
// here but would fall outside the range that Limit sets.
constexpr LayoutRow kLevel1Rows[] = {
    Limit(0x330000, "Motor_Over_Speed_Limit"),  Limit(0x330001, "Zero_Speed_Limit"),
    Limit(0x330002, "Velocity_At_Speed_Limit"), Limit(0x330003, "Velocity_Loop_Following_Error_Limit"),
    Limit(0x330004, "Positive_Velocity_Limit"), Row(0x330005).Keys("Negative_Velocity_Limit").Range(-kLargest, 0.0),
};
constexpr LayoutRow kDecayWindow[] = {Limit(0x330006, "Velocity_Loop_Integrator_Decay_Window")};

constexpr auto kLevel1 = MakeLayout(kCommon, kLevel1Rows);
// The decay window follows the six shared rows, which keeps the ids in order. Below level 31 the
// member 0x330006 is declared but has no row.
constexpr auto kLevel31 = MakeLayout(kCommon, JoinRows(kLevel1Rows, kDecayWindow));

constexpr LayoutLevel kLevels[] = {{1, kLevel1}, {31, kLevel31}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace velocity_indication_data
}  // namespace

CVelocityIndicationData::CVelocityIndicationData() : CParameterData(velocity_indication_data::kTables) {}
