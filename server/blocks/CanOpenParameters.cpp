#include "server/blocks/CanOpenParameters.h"

#include "server/params/ParameterTables.h"

namespace {

using B = CCanOpenParameters;

constexpr MemberDecl kMembers[] = {
    {B::kNodeIdId, wire::kU16, wire::kU16, Member<&B::nodeId>},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
    .usesFamilyLevels = 1,
});

}  // namespace

CCanOpenParameters::CCanOpenParameters() : CParameterData(kTables) {}
