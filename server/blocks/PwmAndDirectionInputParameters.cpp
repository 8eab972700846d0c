/*
 * Describes the PWM input settings as constexpr tables: kMembers ties each id to a class field and
 * its wire type, while the layouts say which ids the drive has at a level and how they are scaled,
 * limited and named. Small row builders keep the scale and range of like entries the same. The
 * constructor only passes the finished tables to the base.
 */
#include "server/blocks/PwmAndDirectionInputParameters.h"

#include <array>

#include "server/params/ParameterTables.h"

namespace {
namespace pwm_and_direction_input_parameters {

using B = CPwmAndDirectionInputParameters;

// Two ids may share one field: 0x570001 and 0x570009 both bind offsetCustomMode, and 0x570002 and
// 0x57000A both bind scaleFactorCustomMode. A value held from a level 31 layout is therefore found
// again under the level 48 ids.
constexpr MemberDecl kMembers[] = {
    {0x570000, wire::kU16, wire::kU16, Member<&B::configuration>},
    {0x570001, wire::kS16, wire::kDouble, Member<&B::offsetCustomMode>},
    {0x570002, wire::kS32, wire::kS32, Member<&B::scaleFactorCustomMode>},
    {0x570003, wire::kS16, wire::kDouble, Member<&B::offsetTorqueMode>},
    {0x570004, wire::kS32, wire::kDouble, Member<&B::scaleFactorTorqueMode>},
    {0x570005, wire::kS16, wire::kDouble, Member<&B::offsetVelocityMode>},
    {0x570006, wire::kS32, wire::kDouble, Member<&B::scaleFactorVelocityMode>},
    {0x570007, wire::kS16, wire::kDouble, Member<&B::offsetPositionMode>},
    {0x570008, wire::kS32, wire::kS32, Member<&B::scaleFactorPositionMode>},
    {0x570009, wire::kS16, wire::kDouble, Member<&B::offsetCustomMode>},
    {0x57000A, wire::kS32, wire::kS32, Member<&B::scaleFactorCustomMode>},
    {0x57000B, wire::kS16, wire::kDouble, Member<&B::offsetConfig1>},
    {0x57000C, wire::kS32, wire::kS32, Member<&B::scaleFactorConfig1>},
};

// The torque- and velocity-mode factors' scale: a ten-digit decimal just
// above 2^-18, so packing 1.0 gives 262143.
constexpr double kModeFactorScale = 3.814697266e-06;

constexpr LayoutRow kCommon = Row().Object(0x2042, 0x42).Access(3).Section("Pwm And Direction Input Parameters");

constexpr LayoutRow Configuration()
{
    return Row(0x570000).Keys("Pwm_And_Direction_Configuration").Range(0u, 3u);
}
// One raw step is 2^-14, so an offset of 1.0 is raw 16384 and 0.5 is raw 8192.
constexpr LayoutRow Offset(uint32_t id, const char* key)
{
    return Row(id).Keys(key).Scale(PowerOfTwo(-14)).Range(-10.0, 10.0);
}
// These factors travel as plain int32 values without a scale; the range is symmetric and leaves
// out the int32 minimum.
constexpr LayoutRow WholeFactor(uint32_t id, const char* key)
{
    return Row(id).Keys(key).Range(-2147483647, 2147483647);
}
constexpr LayoutRow ScaledFactor(uint32_t id, const char* key)
{
    // The limit keeps the raw value inside int32: 8191.9999 divided by the scale is about
    // 2147483621, whereas 8192 at a scale of exactly 2^-18 would be 2147483648, one too many.
    return Row(id).Keys(key).Scale(kModeFactorScale).Range(-8191.9999, 8191.9999);
}

// No id has an address before level 31.
constexpr std::array<LayoutEntry, 0> kLevel25{};
constexpr auto kLevel31 = MakeLayout(kCommon, {
                                                  Configuration(),
                                                  Offset(0x570001, "Pwm_Input_Offset_Custom_Mode"),
                                                  WholeFactor(0x570002, "Pwm_Input_Scale_Factor_Custom_mode"),
                                                  Offset(0x570003, "Pwm_Input_Offset_Torque_Mode"),
                                                  ScaledFactor(0x570004, "Pwm_Input_Scale_Factor_Torque_mode"),
                                                  Offset(0x570005, "Pwm_Input_Offset_Velocity_Mode"),
                                                  ScaledFactor(0x570006, "Pwm_Input_Scale_Factor_Velocity_Mode"),
                                                  Offset(0x570007, "Pwm_Input_Offset_Position_Mode"),
                                                  WholeFactor(0x570008, "Pwm_Input_Scale_Factor_Position_mode"),
                                              });
// The per-mode ids 0x570001 to 0x570008 have no row here, so from level 48 on only the
// configuration word and the two configuration pairs have an address.
constexpr auto kLevel48 = MakeLayout(kCommon, {
                                                  Configuration(),
                                                  Offset(0x570009, "Pwm_Input_Offset_Config0"),
                                                  WholeFactor(0x57000A, "Pwm_Input_Scale_Factor_Config0"),
                                                  Offset(0x57000B, "Pwm_Input_Offset_Config1"),
                                                  WholeFactor(0x57000C, "Pwm_Input_Scale_Factor_Config1"),
                                              });

constexpr LayoutLevel kLevels[] = {{25, kLevel25}, {31, kLevel31}, {48, kLevel48}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace pwm_and_direction_input_parameters
}  // namespace

CPwmAndDirectionInputParameters::CPwmAndDirectionInputParameters()
    : CParameterData(pwm_and_direction_input_parameters::kTables)
{
}
