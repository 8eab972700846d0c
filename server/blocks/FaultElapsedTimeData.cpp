#include "server/blocks/FaultElapsedTimeData.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CFaultElapsedTimeData::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CFaultElapsedTimeData::CFaultElapsedTimeData() : CParameterData(kTables) {}
