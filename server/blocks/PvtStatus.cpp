/*
 * Ties three status words to ids and to rows of one object, and passes the constexpr tables to the
 * base.
 */
#include "server/blocks/PvtStatus.h"

#include "server/params/ParameterTables.h"

namespace {
namespace pvt_status {

using B = CPvtStatus;

constexpr MemberDecl kMembers[] = {
    {0x430000, wire::kU16, wire::kU16, Member<&B::statusWord>},
    {0x430001, wire::kU16, wire::kU16, Member<&B::pointsInBuffer>},
    {0x430002, wire::kU16, wire::kU16, Member<&B::nextSequenceNumber>},
};

constexpr LayoutRow kCommon = Row().Object(0x201D, 0x1D).Access(1);

constexpr auto kLevel1 = MakeLayout(kCommon, {Row(0x430000), Row(0x430001)});
// A later layout replaces the earlier one, so the first two rows are repeated here; levels 1 to 3
// have no row for nextSequenceNumber.
constexpr auto kLevel4 = MakeLayout(kCommon, {Row(0x430000), Row(0x430001), Row(0x430002)});

constexpr LayoutLevel kLevels[] = {{1, kLevel1}, {4, kLevel4}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace pvt_status
}  // namespace

CPvtStatus::CPvtStatus() : CParameterData(pvt_status::kTables) {}
