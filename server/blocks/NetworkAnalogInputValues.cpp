#include "server/blocks/NetworkAnalogInputValues.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CNetworkAnalogInputValues::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CNetworkAnalogInputValues::CNetworkAnalogInputValues() : CParameterData(kTables) {}
