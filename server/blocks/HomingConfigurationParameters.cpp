#include "server/blocks/HomingConfigurationParameters.h"

#include "server/params/ParameterTables.h"

namespace {

using B = CHomingConfigurationParameters;

constexpr MemberDecl kMembers[] = {
    {0x3F0000, wire::kS32, wire::kDouble, Member<&B::speedDuringSearchForSwitch>},
    {0x3F0001, wire::kS32, wire::kDouble, Member<&B::speedDuringSearchForZero>},
    {0x3F0003, wire::kU32, wire::kDouble, Member<&B::acceleration>},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
});

}  // namespace

CHomingConfigurationParameters::CHomingConfigurationParameters() : CParameterData(kTables) {}
