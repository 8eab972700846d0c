/*
 * Binds the homing speeds, method and acceleration to their parameter ids, wire formats and drive
 * object 0x203A. The constructor hands these constant tables to the base class, and a member and
 * its layout row meet through the shared id.
 */
#include "server/blocks/HomingConfigurationParameters.h"

#include "server/params/ParameterTables.h"

namespace {
namespace homing_configuration_parameters {

using B = CHomingConfigurationParameters;

constexpr MemberDecl kMembers[] = {
    {0x3F0000, wire::kS32, wire::kDouble, Member<&B::speedDuringSearchForSwitch>},
    {0x3F0001, wire::kS32, wire::kDouble, Member<&B::speedDuringSearchForZero>},
    {0x3F0002, wire::kU16, wire::kU16, Member<&B::homingMethod>},
    {0x3F0003, wire::kU32, wire::kDouble, Member<&B::acceleration>},
};

constexpr LayoutRow kCommon = Row().Object(0x203A, 0x3A).Access(3).Section("Position Section");

constexpr double kMaximumSpeed = 65536.0 - PowerOfTwo(-16);
// The highest unsigned 32-bit raw value at this scale: 4294967295 times 2^-32, just below 1.
constexpr double kMaximumAcceleration = 1.0 - PowerOfTwo(-32);

// Speeds and acceleration scale differently: raw 1 is 2^-16 of a speed but 2^-32 of an
// acceleration, so raw values cannot be swapped between them.
constexpr auto kLevel1 = MakeLayout(
    kCommon,
    {
        Row(0x3F0000).Keys("Speed_During_Search_for_Switch").Scale(PowerOfTwo(-16)).Unit(15).Range(0.0, kMaximumSpeed),
        Row(0x3F0001).Keys("Speed_During_Search_for_Zero").Scale(PowerOfTwo(-16)).Unit(15).Range(0.0, kMaximumSpeed),
        Row(0x3F0002).Keys("Homing_Method").Range(0, 35),
        Row(0x3F0003).Keys("Acceleration").Scale(PowerOfTwo(-32)).Unit(16).Range(0.0, kMaximumAcceleration),
    });

constexpr LayoutLevel kLevels[] = {{1, kLevel1}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace homing_configuration_parameters
}  // namespace

CHomingConfigurationParameters::CHomingConfigurationParameters()
    : CParameterData(homing_configuration_parameters::kTables)
{
}
