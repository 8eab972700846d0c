#include "server/blocks/CurrentLoopData.h"

#include "server/params/ParameterTables.h"

namespace {
namespace current_loop_data {

using B = CCurrentLoopData;

constexpr uint32_t kI16 = wire::kS16;
constexpr uint32_t kI32 = wire::kS32;
constexpr uint32_t kU16 = wire::kU16;

constexpr MemberDecl kMembers[] = {
    {0x20000, kI32, wire::kDouble, MemberAt<&B::values>(0x00)},  // Iq target
    {0x20001, kI16, wire::kDouble, MemberAt<&B::values>(0x01)},  // Iq demand
    {0x20002, kI16, wire::kDouble, MemberAt<&B::values>(0x02)},  // Iq measured
    {0x20003, kI16, wire::kDouble, MemberAt<&B::values>(0x03)},
    {0x20004, kI32, wire::kDouble, MemberAt<&B::values>(0x04)},  // Id target
    {0x20005, kI16, wire::kDouble, MemberAt<&B::values>(0x05)},  // Id demand
    {0x20006, kI16, wire::kDouble, MemberAt<&B::values>(0x06)},  // Id measured
    {0x20007, kI16, wire::kDouble, MemberAt<&B::values>(0x07)},
    {0x20008, kI32, wire::kDouble, MemberAt<&B::values>(0x08)},  // present current limit
    {0x20009, kI16, wire::kDouble, MemberAt<&B::values>(0x09)},  // phase A
    {0x2000A, kI16, wire::kDouble, MemberAt<&B::values>(0x0A)},  // phase B
    {0x2000B, kU16, wire::kDouble, MemberAt<&B::values>(0x0B)},  // hall state
    {0x2000C, kI32, wire::kDouble, MemberAt<&B::values>(0x0C)},  // flux reference target
    {0x2000D, kI16, wire::kDouble, MemberAt<&B::values>(0x0D)},  // flux reference demand
    {0x2000E, kI16, wire::kDouble, MemberAt<&B::values>(0x0E)},  // flux reference measured
    {0x2000F, kI16, wire::kDouble, MemberAt<&B::values>(0x0F)},  // flux reference error
    {0x20010, kU16, wire::kDouble, MemberAt<&B::values>(0x10)},  // stator angle
    {0x20011, kI32, wire::kDouble, MemberAt<&B::values>(0x11)},  // current reference
    {0x20012, kI32, wire::kDouble, MemberAt<&B::values>(0x12)},  // torque offset
};

constexpr double k16 = PowerOfTwo(-16);
constexpr double k14 = PowerOfTwo(-14);

// Currents are in unit class 0; the hall state and the stator angle in
// class 10.
constexpr LayoutRow kCommon = Row().Object(0x2010, 0x10).Access(1).Unit(0).Scale(k14);

constexpr LayoutRow kQuadrature[] = {
    Row(0x20000).Scale(k16),
    Row(0x20001).Describe("Current Demand - Torque").PdoMappable(),
    Row(0x20002),
    Row(0x20003),
};
constexpr LayoutRow kDirect[] = {
    Row(0x20004).Scale(k16),
    Row(0x20005),
    Row(0x20006),
    Row(0x20007),
};
constexpr LayoutRow kFluxReference[] = {
    Row(0x2000C).Scale(k16),
    Row(0x2000D),
    Row(0x2000E),
    Row(0x2000F),
};
constexpr LayoutRow kLimitAndPhases[] = {
    Row(0x20008),
    Row(0x20009),
    Row(0x2000A),
    Row(0x2000B).Scale(1.0).Unit(10),
};
constexpr LayoutRow kStatorAngle[] = {
    Row(0x20010).Scale(1.0).Unit(10),
};
constexpr LayoutRow kReferenceAndOffset[] = {
    Row(0x20011).Scale(k16),
    Row(0x20012).Scale(k16),
};
// The first firmware sends the direct-current target at the finer scale.
constexpr LayoutRow kDirectLevel1[] = {
    Row(0x20004),
    Row(0x20005),
    Row(0x20006),
    Row(0x20007),
};

constexpr auto kLayout1 = MakeLayout(kCommon, JoinRows(kQuadrature, kDirectLevel1, kLimitAndPhases));
constexpr auto kLayout3 =
    MakeLayout(kCommon, JoinRows(kQuadrature, kDirect, kFluxReference, kLimitAndPhases, kStatorAngle));
constexpr auto kLayout42 = MakeLayout(
    kCommon, JoinRows(kQuadrature, kDirect, kFluxReference, kLimitAndPhases, kStatorAngle, kReferenceAndOffset));

// Levels 45 to 49 lack the current reference and the torque offset that 42
// to 44 have.
constexpr LayoutLevel kLevels[] = {
    {1, kLayout1}, {3, kLayout3}, {42, kLayout42}, {45, kLayout3}, {50, kLayout42},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace current_loop_data
}  // namespace

CCurrentLoopData::CCurrentLoopData() : CParameterData(current_loop_data::kTables) {}

void CCurrentLoopData::ResetValues(uint32_t flag)
{
    if (flag != 0)
        return;
    values[0x11] = 0.0;  // current reference
    values[0x12] = 0.0;  // torque offset
}
