#include "server/blocks/PositionLoopData.h"

#include "server/params/ParameterTables.h"

namespace {

using B = CPositionLoopData;

constexpr MemberDecl kMembers[] = {
    {0x10000, wire::kS32, wire::kDouble, Member<&B::proportionalGain>},
    {0x10001, wire::kS32, wire::kDouble, Member<&B::integralGain>},
    {0x10002, wire::kS32, wire::kDouble, Member<&B::derivativeGain>},
    {0x10003, wire::kS32, wire::kDouble, Member<&B::velocityFeedForwardGain>},
    {0x10004, wire::kS32, wire::kDouble, Member<&B::accelerationFeedForwardGain>},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
});

}  // namespace

CPositionLoopData::CPositionLoopData() : CParameterData(kTables) {}
