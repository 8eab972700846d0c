#include "server/blocks/FaultHandlerDelayParamData.h"

#include "server/blocks/ArrayMembers.h"

namespace {

using B = CFaultHandlerDelayParamData;

constexpr auto kMembers = ArrayMembers<&B::delays, B::kIndexCount>(0x350000, wire::kU16, wire::kU16);

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
});

}  // namespace

CFaultHandlerDelayParamData::CFaultHandlerDelayParamData() : CParameterData(kTables) {}
