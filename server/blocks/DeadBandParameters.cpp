#include "server/blocks/DeadBandParameters.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CDeadBandParameters::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CDeadBandParameters::CDeadBandParameters() : CParameterData(kTables) {}
