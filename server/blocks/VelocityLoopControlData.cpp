#include "server/blocks/VelocityLoopControlData.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CVelocityLoopControlData::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CVelocityLoopControlData::CVelocityLoopControlData() : CParameterData(kTables) {}
