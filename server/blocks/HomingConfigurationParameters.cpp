#include "server/blocks/HomingConfigurationParameters.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CHomingConfigurationParameters::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CHomingConfigurationParameters::CHomingConfigurationParameters() : CParameterData(kTables) {}
