#include "server/blocks/CamConfiguration.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CCamConfiguration::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CCamConfiguration::CCamConfiguration() : CParameterData(kTables) {}
