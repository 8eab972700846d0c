#include "server/blocks/PositionIndicationData.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CPositionIndicationData::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CPositionIndicationData::CPositionIndicationData() : CParameterData(kTables) {}
