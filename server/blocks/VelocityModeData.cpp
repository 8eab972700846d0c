#include "server/blocks/VelocityModeData.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CVelocityModeData::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CVelocityModeData::CVelocityModeData() : CParameterData(kTables) {}
