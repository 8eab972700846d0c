#include "server/blocks/StoredUserUnits.h"

#include "server/params/ParameterTables.h"

namespace {

using B = CStoredUserUnits;

constexpr MemberDecl kMembers[] = {
    {0x1D004B, wire::kS16, wire::kS16, Member<&B::motorPageVelocityDistanceAndTime>},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
    .hasDefaults = true,
});

}  // namespace

CStoredUserUnits::CStoredUserUnits() : CParameterData(kTables) {}

void CStoredUserUnits::SetDefaults(uint32_t, uint32_t, uint32_t)
{
    motorPageVelocityDistanceAndTime = 0x201;
}
