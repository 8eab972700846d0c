#include "server/blocks/CurrentLoopControlData.h"

#include "server/params/ParameterTables.h"

namespace {

using B = CCurrentLoopControlData;

constexpr MemberDecl kMembers[] = {
    {B::kMotorTypeId, wire::kU16, wire::kU16, Member<&B::motorType>},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
});

}  // namespace

CCurrentLoopControlData::CCurrentLoopControlData() : CParameterData(kTables) {}
