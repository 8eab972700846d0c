#include "server/blocks/InternalCommutationValues.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CInternalCommutationValues::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CInternalCommutationValues::CInternalCommutationValues() : CParameterData(kTables) {}
