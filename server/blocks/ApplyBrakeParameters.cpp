/*
 * Builds compile-time tables for the brake delays and stop limits and restores one of them on
 * reset. The member table ties ids to fields, the row arrays add key, scale and range, and the
 * levels join those rows into layouts, which the constructor passes to the base class.
 */
#include "server/blocks/ApplyBrakeParameters.h"

#include "server/params/ParameterTables.h"

namespace {
namespace apply_brake_parameters {

using B = CApplyBrakeParameters;

// The delays are 16-bit integers on both sides; the three limits are signed 32-bit on the wire but
// doubles here, so only their rows carry a scale.
constexpr MemberDecl kMembers[] = {
    {0x440000, wire::kU16, wire::kU16, Member<&B::delayAfterApplyingBrakes>},
    {0x440001, wire::kU16, wire::kU16, Member<&B::delayBeforeDisengagingBrakes>},
    {0x440002, wire::kS32, wire::kDouble, Member<&B::quickStopDecelerationLimit>},
    {0x440003, wire::kS32, wire::kDouble, Member<&B::quickStopDecelerationLimitVelocityMode>},
    {0x440004, wire::kS32, wire::kDouble, Member<&B::stopJerkLimitTorqueMode>},
};

constexpr LayoutRow kCommon = Row().Object(0x2062, 0x62).Access(3).Section("Drive Parameters Section");

constexpr LayoutRow kDelays[] = {
    Row(0x440000).Keys("Delay_After_Applying_Brakes").Range(0, 65535),
    Row(0x440001).Keys("Delay_Before_Disengaging_Brakes").Range(0, 65535),
};
// One wire count is 2^-32, so the lower bound is a single count and 0 is out of range; the default
// 0.2 is about 858993459 counts.
constexpr LayoutRow kQuickStop[] = {
    Row(0x440002).Keys("Quick_Stop_Deacceleration_Limit").Scale(PowerOfTwo(-32)).Unit(16).Range(PowerOfTwo(-32), 0.5),
};
constexpr LayoutRow kQuickStopVelocityMode[] = {
    Row(0x440003)
        .Keys("Quick_Stop_Deacceleration_Limit_Velocity_Mode")
        .Scale(PowerOfTwo(-32))
        .Unit(16)
        .Range(PowerOfTwo(-32), 0.5),
};
constexpr LayoutRow kStopJerk[] = {
    Row(0x440004).Keys("Stop_Jerk_Limit_Torque_Mode").Scale(PowerOfTwo(-32)).Range(PowerOfTwo(-32), 0.5),
};

constexpr auto kLevel1 = MakeLayout(kCommon, kDelays);
constexpr auto kLevel4 = MakeLayout(kCommon, JoinRows(kDelays, kQuickStop));
constexpr auto kLevel29 = MakeLayout(kCommon, JoinRows(kDelays, kQuickStop, kQuickStopVelocityMode));
constexpr auto kLevel50 = MakeLayout(kCommon, JoinRows(kDelays, kQuickStop, kQuickStopVelocityMode, kStopJerk));

constexpr LayoutLevel kLevels[] = {{1, kLevel1}, {4, kLevel4}, {29, kLevel29}, {50, kLevel50}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace apply_brake_parameters
}  // namespace

CApplyBrakeParameters::CApplyBrakeParameters() : CParameterData(apply_brake_parameters::kTables) {}

void CApplyBrakeParameters::ResetValues(uint32_t flag)
{
    // The value repeats the initializer in the header, so both must change together; the other
    // four fields are left as they are.
    if (flag == 0)
        stopJerkLimitTorqueMode = 0.499999;
}
