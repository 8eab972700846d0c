#include "server/blocks/AnalogInputData.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CAnalogInputData::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CAnalogInputData::CAnalogInputData() : CParameterData(kTables) {}
