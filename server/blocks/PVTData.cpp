#include "server/blocks/PVTData.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CPVTData::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CPVTData::CPVTData() : CParameterData(kTables) {}
