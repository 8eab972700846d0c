/*
 * Ties seven voltage protection fields to parameter ids, wire types and text keys, with one layout
 * for all of them. The member table says where a value lives, the layout how it is addressed,
 * scaled and checked, and the constructor gives both to CParameterData. The three voltages are
 * doubles; the shunt settings stay plain integers as they travel.
 */
#include "server/blocks/VoltageProtectionData.h"

#include "server/params/ParameterTables.h"

namespace {
namespace voltage_protection_data {

using B = CVoltageProtectionData;

constexpr MemberDecl kMembers[] = {
    {0x1A0000, wire::kU16, wire::kDouble, Member<&B::overVoltageLimit>},
    {0x1A0001, wire::kU16, wire::kDouble, Member<&B::underVoltageLimit>},
    {0x1A0002, wire::kU16, wire::kDouble, Member<&B::shuntRegulatorEnableThreshold>},
    {0x1A0003, wire::kU16, wire::kU16, Member<&B::shuntRegulatorConfiguration>},
    {0x1A0004, wire::kU16, wire::kU16, Member<&B::externalShuntResistance>},
    {0x1A0005, wire::kU16, wire::kU16, Member<&B::externalShuntPower>},
    {0x1A0006, wire::kU16, wire::kU16, Member<&B::externalShuntInductance>},
};

// Voltages in volts through unit class 2 with 2^-14 per count.
constexpr LayoutRow kCommon =
    Row().Object(0x2033, 0x33).Access(3).Scale(1.0).Unit(1).Section("Voltage Section").Range(0, 65535);
constexpr LayoutRow Volts(uint32_t id)
{
    // Replaces the scale, unit and range that kCommon gives the plain integer rows; the bounds are
    // written as doubles because the voltage fields are doubles. The factor alone does not yield
    // volts: the largest count, 65535, times 2^-14 is just under 4, and unit class 2 does the
    // rest.
    return Row(id).Scale(PowerOfTwo(-14)).Unit(2).Range(0.0, 65535.0);
}

constexpr auto kLayout = MakeLayout(kCommon, {
                                                 Volts(0x1A0000).Keys("Over-Voltage_Limit"),
                                                 Volts(0x1A0001).Keys("Under-Voltage_Limit"),
                                                 Volts(0x1A0002).Keys("Shunt_Regulator_Enable_Threshold"),
                                                 Row(0x1A0003).Keys("Shunt_Regulator_Configuration"),
                                                 Row(0x1A0004).Keys("External_Shunt_Resistance"),
                                                 Row(0x1A0005).Keys("External_Shunt_Power"),
                                                 Row(0x1A0006).Keys("External_Shunt_Inductance"),
                                             });

constexpr LayoutLevel kLevels[] = {{1, kLayout}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace voltage_protection_data
}  // namespace

CVoltageProtectionData::CVoltageProtectionData() : CParameterData(voltage_protection_data::kTables) {}
