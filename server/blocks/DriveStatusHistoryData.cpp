#include "server/blocks/DriveStatusHistoryData.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CDriveStatusHistoryData::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CDriveStatusHistoryData::CDriveStatusHistoryData() : CParameterData(kTables) {}
