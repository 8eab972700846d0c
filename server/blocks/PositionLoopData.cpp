#include "server/blocks/PositionLoopData.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CPositionLoopData::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CPositionLoopData::CPositionLoopData() : CParameterData(kTables) {}
