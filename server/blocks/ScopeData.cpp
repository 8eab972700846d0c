#include "server/blocks/ScopeData.h"

#include "server/params/ParameterTables.h"

namespace {

using B = CScopeData;

constexpr MemberDecl kMembers[] = {
    {0x60001, wire::kU16, wire::kU16, Member<&B::triggerSelector>},
    {0x60008, wire::kU16, wire::kU16, MemberAt<&B::parameterSelectors>(0)},
    {0x60009, wire::kU16, wire::kU16, MemberAt<&B::parameterSelectors>(1)},
    {0x6000A, wire::kU16, wire::kU16, MemberAt<&B::parameterSelectors>(2)},
    {0x6000B, wire::kU16, wire::kU16, MemberAt<&B::parameterSelectors>(3)},
    {0x6000C, wire::kU16, wire::kU16, MemberAt<&B::parameterSelectors>(4)},
    {0x6000D, wire::kU16, wire::kU16, MemberAt<&B::parameterSelectors>(5)},
    {0x6000E, wire::kU16, wire::kU16, MemberAt<&B::parameterSelectors>(6)},
    {0x6000F, wire::kU16, wire::kU16, MemberAt<&B::parameterSelectors>(7)},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
});

}  // namespace

CScopeData::CScopeData() : CParameterData(kTables) {}
