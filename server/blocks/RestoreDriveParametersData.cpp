#include "server/blocks/RestoreDriveParametersData.h"

#include "server/params/ParameterTables.h"

namespace {

using B = CRestoreDriveParametersData;

constexpr MemberDecl kMembers[] = {
    {B::kCountdownId, wire::kU16, wire::kU16, Member<&B::countdown>},
    {B::kQueueId, wire::kWordQueue, wire::kU16, Member<&B::commandQueue>},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
});

}  // namespace

CRestoreDriveParametersData::CRestoreDriveParametersData() : CParameterData(kTables) {}
