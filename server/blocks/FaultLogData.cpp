#include "server/blocks/FaultLogData.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CFaultLogData::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CFaultLogData::CFaultLogData() : CParameterData(kTables) {}
