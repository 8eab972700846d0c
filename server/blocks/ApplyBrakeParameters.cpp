#include "server/blocks/ApplyBrakeParameters.h"

#include "server/params/ParameterTables.h"

namespace {

using B = CApplyBrakeParameters;

constexpr MemberDecl kMembers[] = {
    {0x440002, wire::kS32, wire::kDouble, Member<&B::quickStopDecelerationLimit>},
    {0x440003, wire::kS32, wire::kDouble, Member<&B::quickStopDecelerationLimitVelocityMode>},
    {0x440004, wire::kS32, wire::kDouble, Member<&B::stopJerkLimitTorqueMode>},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
});

}  // namespace

CApplyBrakeParameters::CApplyBrakeParameters() : CParameterData(kTables) {}

void CApplyBrakeParameters::ResetValues(uint32_t flag)
{
    if (flag == 0)
        stopJerkLimitTorqueMode = 0.499999;
}
