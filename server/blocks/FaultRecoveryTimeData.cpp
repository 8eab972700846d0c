#include "server/blocks/FaultRecoveryTimeData.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CFaultRecoveryTimeData::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CFaultRecoveryTimeData::CFaultRecoveryTimeData() : CParameterData(kTables) {}
