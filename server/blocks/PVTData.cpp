/*
 * Binds six ids to the one point queue and lists them, write-only, in object 0x2047. The two
 * layouts differ in which ids they hold and in their order.
 */
#include "server/blocks/PVTData.h"

#include "server/params/ParameterTables.h"

namespace {
namespace pvt_data {

using B = CPVTData;

constexpr MemberDecl kMembers[] = {
    {0x410000, wire::kPvtSerial, wire::kPvtSerial, Member<&B::pointQueue>},
    {0x410001, wire::kPvtSerial, wire::kPvtSerial, Member<&B::pointQueue>},
    {0x410002, wire::kPvtSerial, wire::kPvtSerial, Member<&B::pointQueue>},
    {0x410003, wire::kPvtSerial, wire::kPvtSerial, Member<&B::pointQueue>},
    {0x410004, wire::kPvtSerial, wire::kPvtSerial, Member<&B::pointQueue>},
    {0x410005, wire::kPvtSerial, wire::kPvtSerial, Member<&B::pointQueue>},
};

constexpr LayoutRow kCommon = Row().Object(0x2047, 0x47).Access(2);

constexpr auto kLevel1 =
    MakeLayout(kCommon, {Row(0x410000), Row(0x410001), Row(0x410002), Row(0x410003), Row(0x410004)});
// 0x410005 goes in before 0x410003, not at the end. This moves kPointId from fourth place to
// fifth, so the rows must not be sorted by id.
constexpr auto kLevel4 =
    MakeLayout(kCommon, {Row(0x410000), Row(0x410001), Row(0x410002), Row(0x410005), Row(0x410003), Row(0x410004)});

constexpr LayoutLevel kLevels[] = {{1, kLevel1}, {4, kLevel4}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace pvt_data
}  // namespace

CPVTData::CPVTData() : CParameterData(pvt_data::kTables) {}
