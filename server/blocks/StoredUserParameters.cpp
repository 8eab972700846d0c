#include "server/blocks/StoredUserParameters.h"

#include "server/params/ParameterTables.h"

namespace {

using B = CStoredUserParameters;

constexpr MemberDecl kMembers[] = {
    {0x250000, wire::kText, wire::kText, Member<&B::driveName>},
    {0x250018, wire::kText, wire::kText, Member<&B::firmwareName>},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
    .hasDefaults = true,
});

}  // namespace

CStoredUserParameters::CStoredUserParameters() : CParameterData(kTables) {}

void CStoredUserParameters::SetDefaults(uint32_t, uint32_t, uint32_t)
{
    driveName = "Axis 0";
}
