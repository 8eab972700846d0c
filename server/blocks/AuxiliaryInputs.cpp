#include "server/blocks/AuxiliaryInputs.h"

#include "server/params/ParameterTables.h"

namespace {

using B = CAuxiliaryInputs;

constexpr MemberDecl kMembers[] = {
    {0x3D0001, wire::kU16, wire::kU16, Member<&B::auxiliaryOutputOneCounts>},
    {0x3D0002, wire::kU16, wire::kU16, Member<&B::auxiliaryInputPolarity>},
    {0x3D0012, wire::kS16, wire::kS16, Member<&B::auxiliaryOutputOneCountsMode1>},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
});

}  // namespace

CAuxiliaryInputs::CAuxiliaryInputs() : CParameterData(kTables) {}
