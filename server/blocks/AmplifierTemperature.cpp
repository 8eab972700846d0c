/*
 * Ties each temperature id to its field, wire type and scale, and gives each span of feature
 * levels its own layout of sub-indices. The constructor only hands these constant tables to the
 * base class, so a change to a reading's format or address is made in the tables alone.
 */
#include "server/blocks/AmplifierTemperature.h"

#include "server/params/ParameterTables.h"

namespace {
namespace amplifier_temperature {

using B = CAmplifierTemperature;

constexpr MemberDecl kMembers[] = {
    {0x260000, wire::kS16, wire::kDouble, Member<&B::amplifierTemperature>},
    {0x260001, wire::kS32, wire::kDouble, Member<&B::motorTemperature>},
    {0x260002, wire::kU16, wire::kU16, Member<&B::thermistorResistance>},
};

constexpr LayoutRow kCommon = Row().Object(0x2021, 0x21).Access(1).Scale(1.0).Unit(1);
// The amplifier temperature through the temperature unit (class 11), the
// motor temperature in 16.16 fixed point.
constexpr LayoutRow Amplifier()
{
    return Row(0x260000).Scale(PowerOfTwo(-14)).Unit(11);
}
constexpr LayoutRow Motor()
{
    // A raw value of 1638400 reads as 25.0, since 1638400 / 65536 = 25.
    return Row(0x260001).Scale(PowerOfTwo(-16));
}

constexpr auto kLevel1 = MakeLayout(kCommon, {Amplifier().Sub(1), Motor().Sub(2)});
constexpr LayoutRow kMotorOnly[] = {Motor().Sub(1)};
// Without the amplifier row the motor temperature moves from sub-index 2 to 1. Level 34 then gives
// sub-index 2 to the thermistor, so a sub-index can only be read together with its level.
constexpr auto kLevel19 = MakeLayout(kCommon, kMotorOnly);
constexpr auto kLevel34 = MakeLayout(kCommon, JoinRows(kMotorOnly, {Row(0x260002).Sub(2)}));

constexpr LayoutLevel kLevels[] = {{1, kLevel1}, {19, kLevel19}, {34, kLevel34}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace amplifier_temperature
}  // namespace

CAmplifierTemperature::CAmplifierTemperature() : CParameterData(amplifier_temperature::kTables) {}
