#include "server/blocks/StoredSetupSoftwareData.h"

#include "server/params/ParameterTables.h"

namespace {

using B = CStoredSetupSoftwareData;

constexpr MemberDecl kMembers[] = {
    {0x240000, wire::kFloat, wire::kFloat, Member<&B::nominalBusVoltage>},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
    .hasDefaults = true,
});

}  // namespace

CStoredSetupSoftwareData::CStoredSetupSoftwareData() : CParameterData(kTables) {}

void CStoredSetupSoftwareData::SetDefaults(uint32_t, uint32_t, uint32_t)
{
    nominalBusVoltage = 350.5f;
}
