#include "server/blocks/AnalogOutputData.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CAnalogOutputData::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CAnalogOutputData::CAnalogOutputData() : CParameterData(kTables) {}
