#include "server/blocks/AnalogInputs.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CAnalogInputs::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CAnalogInputs::CAnalogInputs() : CParameterData(kTables) {}
