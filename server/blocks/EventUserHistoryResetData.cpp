#include "server/blocks/EventUserHistoryResetData.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CEventUserHistoryResetData::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CEventUserHistoryResetData::CEventUserHistoryResetData() : CParameterData(kTables) {}
