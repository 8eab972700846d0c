#include "server/blocks/FaultRetryParamData.h"

#include "server/blocks/ArrayMembers.h"

namespace {

using B = CFaultRetryParamData;

constexpr auto kMembers = ArrayMembers<&B::recoveries, B::kIndexCount>(0x2B0000, wire::kU16, wire::kU16);

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
});

}  // namespace

CFaultRetryParamData::CFaultRetryParamData() : CParameterData(kTables) {}
