#include "server/blocks/DrivePowerUpData.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CDrivePowerUpData::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CDrivePowerUpData::CDrivePowerUpData() : CParameterData(kTables) {}
