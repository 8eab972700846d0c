#include "server/blocks/DriveStatusReset.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CDriveStatusReset::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CDriveStatusReset::CDriveStatusReset() : CParameterData(kTables) {}
