#include "server/blocks/CaptureConfigurationParameters.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CCaptureConfigurationParameters::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CCaptureConfigurationParameters::CCaptureConfigurationParameters() : CParameterData(kTables) {}
