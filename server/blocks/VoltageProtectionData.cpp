#include "server/blocks/VoltageProtectionData.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CVoltageProtectionData::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CVoltageProtectionData::CVoltageProtectionData() : CParameterData(kTables) {}
