#include "server/blocks/NetworkDigitalOutputValues.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CNetworkDigitalOutputValues::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CNetworkDigitalOutputValues::CNetworkDigitalOutputValues() : CParameterData(kTables) {}
