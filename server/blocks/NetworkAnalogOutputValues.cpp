#include "server/blocks/NetworkAnalogOutputValues.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CNetworkAnalogOutputValues::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CNetworkAnalogOutputValues::CNetworkAnalogOutputValues() : CParameterData(kTables) {}
