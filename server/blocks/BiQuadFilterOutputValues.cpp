#include "server/blocks/BiQuadFilterOutputValues.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CBiQuadFilterOutputValues::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CBiQuadFilterOutputValues::CBiQuadFilterOutputValues() : CParameterData(kTables) {}
