#include "server/blocks/CobIdControlParameters.h"

#include "server/params/ParameterTables.h"

namespace {

using B = CCobIdControlParameters;

constexpr MemberDecl kMembers[] = {
    {0x490008, wire::kU32, wire::kU32, Member<&B::rpdo24>},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CCobIdControlParameters::kBlockId,
    .members = kMembers,
    .levels = {},
    .usesFamilyLevels = 1,
});

}  // namespace

CCobIdControlParameters::CCobIdControlParameters() : CParameterData(kTables) {}
