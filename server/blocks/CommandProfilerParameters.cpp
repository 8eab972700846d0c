#include "server/blocks/CommandProfilerParameters.h"

#include "server/blocks/ArrayMembers.h"

namespace {

using B = CCommandProfilerParameters;

constexpr auto kMembers = ArrayMembers<&B::changeLimits, B::kChangeLimitCount>(0x370000, wire::kU48, wire::kDouble);

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
});

}  // namespace

CCommandProfilerParameters::CCommandProfilerParameters() : CParameterData(kTables) {}
