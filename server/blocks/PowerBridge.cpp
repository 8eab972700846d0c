/*
 * Declares how five signed 16-bit bridge voltages map to members at levels 1 and 53, and refreshes
 * the bound unit factor from the bus voltage after values arrive.
 */
#include "server/blocks/PowerBridge.h"

#include "server/params/ParameterTables.h"

namespace {
namespace power_bridge {

using B = CPowerBridge;

constexpr MemberDecl kMembers[] = {
    {0x70000, wire::kS16, wire::kDouble, Member<&B::busVoltage>},
    {0x70001, wire::kS16, wire::kDouble, Member<&B::phaseAVoltage>},
    {0x70002, wire::kS16, wire::kDouble, Member<&B::phaseBVoltage>},
    {0x70003, wire::kS16, wire::kDouble, Member<&B::phaseCVoltage>},
    {0x70004, wire::kS16, wire::kDouble, Member<&B::fifthVoltage>},
};

// With the scale 2^-14 a raw 8192 stands for 0.5 and 16384 for 1.0; the bus voltage row replaces
// unit 3 with 2, since factor 3 is itself derived from that voltage.
constexpr LayoutRow kCommon = Row().Object(0x200F, 0x0F).Access(1).Scale(PowerOfTwo(-14)).Unit(3);

constexpr LayoutRow kRows1[] = {
    Row(0x70000).Unit(2),
    Row(0x70001),
    Row(0x70002),
    Row(0x70003),
};
constexpr auto kLevel1 = MakeLayout(kCommon, kRows1);
constexpr auto kLevel53 = MakeLayout(kCommon, JoinRows(kRows1, {Row(0x70004)}));

constexpr LayoutLevel kLevels[] = {{1, kLevel1}, {53, kLevel53}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace power_bridge
}  // namespace

CPowerBridge::CPowerBridge() : CParameterData(power_bridge::kTables) {}

void CPowerBridge::OnValuesUpdated()
{
    // A bus voltage of 320 gives 0.003125.
    if (unitClassThreeFactor != nullptr)
        *unitClassThreeFactor = busVoltage == 0.0 ? 0.0 : 1.0 / busVoltage;
}
