#include "server/blocks/NetworkIOConfigurationParameters.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CNetworkIOConfigurationParameters::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CNetworkIOConfigurationParameters::CNetworkIOConfigurationParameters() : CParameterData(kTables) {}
