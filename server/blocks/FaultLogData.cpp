#include "server/blocks/FaultLogData.h"

#include <array>
#include <cstddef>

#include "server/blocks/ArrayMembers.h"
#include "server/params/ParameterTables.h"

namespace {
namespace fault_log_data {

using B = CFaultLogData;

constexpr auto kMembers = ArrayMembers<&B::words, B::kWordCount>(B::kFirstId, wire::kU16, wire::kU16);

// The first `Count` codes on sub-indices 1, 2, ...
template <std::size_t Count>
consteval std::array<LayoutRow, Count> LeadingRows()
{
    std::array<LayoutRow, Count> rows{};
    for (std::size_t i = 0; i < Count; ++i)
        rows[i] = Row(B::kFirstId + static_cast<uint32_t>(i));
    return rows;
}

// All seven records in one image.
constexpr auto kLayout1 = MakeLayout(Row().Object(0x209C, 0x9C).Access(3), LeadingRows<B::kWordCount>());
// One record per read, sent as one object transfer.
constexpr auto kLayout3 =
    MakeLayout(Row().Object(0x209C, 0x9C).Access(3).BlockTransfer(), LeadingRows<B::kRecordWords>());

constexpr LayoutLevel kLevels[] = {{1, kLayout1}, {3, kLayout3}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace fault_log_data
}  // namespace

CFaultLogData::CFaultLogData() : CParameterData(fault_log_data::kTables) {}
