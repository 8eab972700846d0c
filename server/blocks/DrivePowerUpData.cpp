#include "server/blocks/DrivePowerUpData.h"

#include "server/params/ParameterTables.h"

namespace {

using B = CDrivePowerUpData;

constexpr MemberDecl kMembers[] = {
    {0x2A0000, wire::kU16, wire::kU16, Member<&B::startUpSequenceControl>},
    {0x2A0001, wire::kU16, wire::kU16, Member<&B::startUpPhaseDetectConfig>},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
});

}  // namespace

CDrivePowerUpData::CDrivePowerUpData() : CParameterData(kTables) {}
