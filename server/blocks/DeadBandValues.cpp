#include "server/blocks/DeadBandValues.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CDeadBandValues::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CDeadBandValues::CDeadBandValues() : CParameterData(kTables) {}
