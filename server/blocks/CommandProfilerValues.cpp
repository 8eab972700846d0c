#include "server/blocks/CommandProfilerValues.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CCommandProfilerValues::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CCommandProfilerValues::CCommandProfilerValues() : CParameterData(kTables) {}
