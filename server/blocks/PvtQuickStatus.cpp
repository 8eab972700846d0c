/*
 * Binds one status word to its id and its device object in constexpr tables and hands them to the
 * CParameterData base.
 */
#include "server/blocks/PvtQuickStatus.h"

#include "server/params/ParameterTables.h"

namespace {
namespace pvt_quick_status {

using B = CPvtQuickStatus;

constexpr MemberDecl kMembers[] = {
    {0x510000, wire::kU16, wire::kU16, Member<&B::quickStatus>},
};

constexpr auto kLevel11 = MakeLayout(Row().Object(0x200C, 0x0C).Access(1), {Row(0x510000)});

// The only entry starts at level 11, so no layout is listed for lower levels.
constexpr LayoutLevel kLevels[] = {{11, kLevel11}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace pvt_quick_status
}  // namespace

CPvtQuickStatus::CPvtQuickStatus() : CParameterData(pvt_quick_status::kTables) {}
