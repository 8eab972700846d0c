/*
 * Ties firstRecord to its one code, with a single layout from level 1 on, and passes the tables to
 * CParameterData. The field has 32 bits, but the wire carries only 0 to 65535.
 */
#include "server/blocks/FaultLogPageData.h"

#include "server/params/ParameterTables.h"

namespace {
namespace fault_log_page_data {

using B = CFaultLogPageData;

constexpr MemberDecl kMembers[] = {
    {B::kPageId, wire::kU16, wire::kU16, Member<&B::firstRecord>},
};

constexpr auto kLayout1 = MakeLayout(Row().Object(0x209B, 0x9B).Access(3), {Row(B::kPageId).Sub(1)});

constexpr LayoutLevel kLevels[] = {{1, kLayout1}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace fault_log_page_data
}  // namespace

CFaultLogPageData::CFaultLogPageData() : CParameterData(fault_log_page_data::kTables) {}
