#include "server/blocks/DigitalInputData.h"

#include "server/blocks/ArrayMembers.h"

namespace {

using B = CDigitalInputData;

constexpr auto kMembers = ArrayMembers<&B::masks, B::kMaskCount>(0x120000, wire::kU16, wire::kU16);

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
});

}  // namespace

CDigitalInputData::CDigitalInputData() : CParameterData(kTables) {}
