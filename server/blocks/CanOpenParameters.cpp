#include "server/blocks/CanOpenParameters.h"

#include "server/params/ParameterTables.h"

namespace {

using B = CCanOpenParameters;

constexpr MemberDecl kMembers[] = {
    {B::kNodeIdId, wire::kU16, wire::kU16, Member<&B::nodeId>},
    {0x47000B, wire::kU16, wire::kU16, Member<&B::canOptions>},
    {0x47000C, wire::kU16, wire::kU16, Member<&B::canOptions>},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
    .usesFamilyLevels = 1,
});

}  // namespace

CCanOpenParameters::CCanOpenParameters() : CParameterData(kTables) {}
