#include "server/blocks/FaultElapsedTimeData.h"

#include "server/blocks/ArrayMembers.h"

namespace {

using B = CFaultElapsedTimeData;

constexpr auto kMembers = ArrayMembers<&B::windows, B::kIndexCount>(0x310000, wire::kU16, wire::kU16);

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
});

}  // namespace

CFaultElapsedTimeData::CFaultElapsedTimeData() : CParameterData(kTables) {}
