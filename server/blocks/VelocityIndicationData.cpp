#include "server/blocks/VelocityIndicationData.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CVelocityIndicationData::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CVelocityIndicationData::CVelocityIndicationData() : CParameterData(kTables) {}
