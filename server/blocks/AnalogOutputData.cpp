#include "server/blocks/AnalogOutputData.h"

#include "server/params/ParameterTables.h"

namespace {

using B = CAnalogOutputData;

constexpr MemberDecl kMembers[] = {
    {0x140000, wire::kU32, wire::kU32, Member<&B::outputOneSource>},
    {0x140004, wire::kU32, wire::kU32, Member<&B::outputTwoSource>},
    {0x140008, wire::kU16, wire::kU16, Member<&B::outputOneSourceLower>},
    {0x140009, wire::kU16, wire::kU16, Member<&B::outputOneSourceUpper>},
    {0x14000A, wire::kU16, wire::kU16, Member<&B::outputTwoSourceLower>},
    {0x14000B, wire::kU16, wire::kU16, Member<&B::outputTwoSourceUpper>},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
});

}  // namespace

CAnalogOutputData::CAnalogOutputData() : CParameterData(kTables) {}
