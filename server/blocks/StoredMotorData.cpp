#include "server/blocks/StoredMotorData.h"

#include "server/params/ParameterTables.h"

namespace {

using B = CStoredMotorData;

constexpr MemberDecl kMembers[] = {
    {0x1E0008, wire::kFloat, wire::kFloat, Member<&B::motorMaximumSpeed>},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
    .hasDefaults = true,
});

}  // namespace

CStoredMotorData::CStoredMotorData() : CParameterData(kTables) {}

void CStoredMotorData::SetDefaults(uint32_t, uint32_t, uint32_t)
{
    motorMaximumSpeed = 1.0f;
}

float CStoredMotorData::GetMaximumSpeed()
{
    if (motorMaximumSpeed != motorMaximumSpeed)
        motorMaximumSpeed = -1.0f;
    return motorMaximumSpeed;
}
