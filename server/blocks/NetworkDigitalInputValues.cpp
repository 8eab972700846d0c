#include "server/blocks/NetworkDigitalInputValues.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CNetworkDigitalInputValues::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CNetworkDigitalInputValues::CNetworkDigitalInputValues() : CParameterData(kTables) {}
