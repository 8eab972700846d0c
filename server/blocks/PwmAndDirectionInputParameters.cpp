#include "server/blocks/PwmAndDirectionInputParameters.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CPwmAndDirectionInputParameters::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CPwmAndDirectionInputParameters::CPwmAndDirectionInputParameters() : CParameterData(kTables) {}
