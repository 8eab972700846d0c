/*
 * Describes the voltage-mode settings to CParameterData through constant tables. Each member row
 * ties a parameter id to its wire type, value type and field, and the layouts add object, scale,
 * range and key for each firmware level. The constructor only hands the finished tables to the
 * base class.
 */
#include "server/blocks/VoltageModeParameters.h"

#include "server/params/ParameterTables.h"

namespace {
namespace voltage_mode_parameters {

using B = CVoltageModeParameters;

constexpr MemberDecl kMembers[] = {
    {0x650000, wire::kU32, wire::kDouble, Member<&B::irCompensation>},
    {0x650001, wire::kU16, wire::kDouble, Member<&B::voltageConstant>},
    {0x650002, wire::kU32, wire::kU32, Member<&B::compensationDeadBand>},
    {0x650003, wire::kU32, wire::kU32, Member<&B::compensationGain>},
};

constexpr auto kLevel30 = MakeLayout(Row().Access(3), {Row(0x650000).Object(0, 0).Sub(0)});

constexpr LayoutRow kCommon = Row().Object(0x2031, 0x31).Access(3).Unit(1).Section("Voltage Mode Parameters");

// The voltage constant ends at 32767/32768, which is 65534 counts of 2^-16 and so fits its 16-bit
// wire field. Its minimum is one count, so zero is out of range.
constexpr LayoutRow kFirstTwo[] = {
    Row(0x650000).Keys("IR Compensation").Scale(1).Range(0.0, 2147483647.0 / 65536.0),
    Row(0x650001).Keys("Voltage Constant").Scale(PowerOfTwo(-16)).Range(PowerOfTwo(-16), 32767.0 / 32768.0),
};
constexpr LayoutRow kPowerBoard[] = {
    Row(0x650002).Keys("Power Board Compensation Dead Band").Range(0u, 4294967295u),
    Row(0x650003).Keys("Power Board Compensation Gain").Range(1u, 4294967295u),
};

constexpr auto kLevel31 = MakeLayout(kCommon, kFirstTwo);
// Level 32 takes the rows of level 31 and appends the power board pair, so a change to kFirstTwo
// reaches both levels.
constexpr auto kLevel32 = MakeLayout(kCommon, JoinRows(kFirstTwo, kPowerBoard));

constexpr LayoutLevel kLevels[] = {{30, kLevel30}, {31, kLevel31}, {32, kLevel32}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace voltage_mode_parameters
}  // namespace

CVoltageModeParameters::CVoltageModeParameters() : CParameterData(voltage_mode_parameters::kTables) {}
