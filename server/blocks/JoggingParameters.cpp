#include "server/blocks/JoggingParameters.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CJoggingParameters::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CJoggingParameters::CJoggingParameters() : CParameterData(kTables) {}
