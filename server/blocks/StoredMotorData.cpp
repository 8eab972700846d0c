#include "server/blocks/StoredMotorData.h"

#include "server/params/ParameterTables.h"

namespace {

using B = CStoredMotorData;

constexpr MemberDecl kMembers[] = {
    {0x1E0007, wire::kFloat, wire::kFloat, Member<&B::motorMaximumCurrent>},
    {0x1E0008, wire::kFloat, wire::kFloat, Member<&B::motorMaximumSpeed>},
    {0x1E000A, wire::kFloat, wire::kFloat, Member<&B::motorContinuousRatedCurrent>},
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
    motorMaximumCurrent = 1.0f;
    motorMaximumSpeed = 1.0f;
    motorContinuousRatedCurrent = 1.0f;
}

namespace {

// A value that is not a number becomes -1 in the member as well.
float Repaired(float& member)
{
    if (member != member)
        member = -1.0f;
    return member;
}

}  // namespace

float CStoredMotorData::GetMaximumCurrent()
{
    return Repaired(motorMaximumCurrent);
}

float CStoredMotorData::GetContinuousRatedCurrent()
{
    return Repaired(motorContinuousRatedCurrent);
}

float CStoredMotorData::GetMaximumSpeed()
{
    return Repaired(motorMaximumSpeed);
}
