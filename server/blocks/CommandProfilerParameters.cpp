#include "server/blocks/CommandProfilerParameters.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CCommandProfilerParameters::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CCommandProfilerParameters::CCommandProfilerParameters() : CParameterData(kTables) {}
