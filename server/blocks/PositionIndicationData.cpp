#include "server/blocks/PositionIndicationData.h"

#include "server/params/ParameterTables.h"

namespace {

using B = CPositionIndicationData;

constexpr MemberDecl kMembers[] = {
    {0x3C0002, wire::kS32, wire::kS32, Member<&B::upperMeasuredPositionLimit>},
    {0x3C0003, wire::kS32, wire::kS32, Member<&B::lowerMeasuredPositionLimit>},
    {0x3C0007, wire::kS32, wire::kS32, Member<&B::upperTargetPositionLimit>},
    {0x3C0008, wire::kS32, wire::kS32, Member<&B::lowerTargetPositionLimit>},
    {0x3C0009, wire::kS16, wire::kS16, Member<&B::positionLimitsControl>},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
});

}  // namespace

CPositionIndicationData::CPositionIndicationData() : CParameterData(kTables) {}
