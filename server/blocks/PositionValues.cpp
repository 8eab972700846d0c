#include "server/blocks/PositionValues.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CPositionValues::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CPositionValues::CPositionValues() : CParameterData(kTables) {}
