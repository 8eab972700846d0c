#include "server/blocks/StoredMotorData2.h"

#include "server/params/ParameterTables.h"

namespace {

using B = CStoredMotorData2;

constexpr MemberDecl kMembers[] = {
    {0x2D0002, wire::kText, wire::kText, Member<&B::motorMaximumSpeedUnits>},
    {0x2D0004, wire::kU16, wire::kU16, Member<&B::motorCommutationType>},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
    .hasDefaults = true,
});

}  // namespace

CStoredMotorData2::CStoredMotorData2() : CParameterData(kTables) {}

void CStoredMotorData2::SetDefaults(uint32_t, uint32_t, uint32_t)
{
    motorMaximumSpeedUnits = "RPM";
    motorCommutationType = 1;
}
