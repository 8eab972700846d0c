#include "server/blocks/FaultLogPageData.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CFaultLogPageData::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CFaultLogPageData::CFaultLogPageData() : CParameterData(kTables) {}
