#include "server/blocks/SummationNodeInputValues.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CSummationNodeInputValues::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CSummationNodeInputValues::CSummationNodeInputValues() : CParameterData(kTables) {}
