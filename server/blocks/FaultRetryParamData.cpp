#include "server/blocks/FaultRetryParamData.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CFaultRetryParamData::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CFaultRetryParamData::CFaultRetryParamData() : CParameterData(kTables) {}
