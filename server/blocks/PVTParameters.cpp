#include "server/blocks/PVTParameters.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CPVTParameters::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CPVTParameters::CPVTParameters() : CParameterData(kTables) {}
