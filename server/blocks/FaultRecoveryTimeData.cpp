#include "server/blocks/FaultRecoveryTimeData.h"

#include "server/blocks/ArrayMembers.h"

namespace {

using B = CFaultRecoveryTimeData;

constexpr auto kMembers = ArrayMembers<&B::times, B::kIndexCount>(0x300000, wire::kU16, wire::kU16);

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
});

}  // namespace

CFaultRecoveryTimeData::CFaultRecoveryTimeData() : CParameterData(kTables) {}
