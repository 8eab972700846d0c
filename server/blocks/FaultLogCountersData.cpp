#include "server/blocks/FaultLogCountersData.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CFaultLogCountersData::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CFaultLogCountersData::CFaultLogCountersData() : CParameterData(kTables) {}
