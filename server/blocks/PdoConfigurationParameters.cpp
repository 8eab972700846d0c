#include "server/blocks/PdoConfigurationParameters.h"

#include "server/params/ParameterTables.h"

namespace {

using B = CPdoConfigurationParameters;

constexpr MemberDecl kMembers[] = {
    {B::kObjectCountId, wire::kU8, wire::kU8, Member<&B::objectCount>},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
    .usesFamilyLevels = 1,
});

}  // namespace

CPdoConfigurationParameters::CPdoConfigurationParameters() : CParameterData(kTables) {}
