/*
 * Maps the drive's status words to their parameter ids and chooses, by firmware level, whether a
 * seventh word is read and under which id.
 */
#include "server/blocks/StatusData.h"

#include "server/params/ParameterTables.h"

namespace {
namespace status_data {

using B = CStatusData;

// The two ids of the seventh word bind to separate members and no layout carries both, so a reader
// has to pick the member that fits the level.
constexpr MemberDecl kMembers[] = {
    {0x0D0000, wire::kU16, wire::kU16, Member<&B::driveBridgeStatus>},
    {0x0D0001, wire::kU16, wire::kU16, Member<&B::driveProtectionStatus>},
    {0x0D0002, wire::kU16, wire::kU16, Member<&B::systemProtectionStatus>},
    {0x0D0003, wire::kU16, wire::kU16, Member<&B::driveSystemStatus1>},
    {0x0D0004, wire::kU16, wire::kU16, Member<&B::driveSystemStatus2>},
    {0x0D0005, wire::kU16, wire::kU16, Member<&B::driveSystemStatus3>},
    {0x0D0007, wire::kU16, wire::kU16, Member<&B::seventhStatusWord>},
    {0x0D0006, wire::kU16, wire::kU16, Member<&B::seventhStatusWordOld>},
};

constexpr LayoutRow kCommon = Row().Object(0x2002, 0x02).Access(1);

constexpr LayoutRow kFirstSixWords[] = {
    Row(0x0D0000), Row(0x0D0001), Row(0x0D0002), Row(0x0D0003), Row(0x0D0004), Row(0x0D0005),
};

constexpr auto kLevel1 = MakeLayout(kCommon, kFirstSixWords);
constexpr auto kLevel48 = MakeLayout(kCommon, JoinRows(kFirstSixWords, {Row(0x0D0006)}));
constexpr auto kLevel50 = MakeLayout(kCommon, JoinRows(kFirstSixWords, {Row(0x0D0007)}));

// Each entry holds until the next one: level 47 still reads six words, level 49 adds 0x0D0006 and
// level 50 adds 0x0D0007 instead.
constexpr LayoutLevel kLevels[] = {{1, kLevel1}, {48, kLevel48}, {50, kLevel50}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = 0x400D0000,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace status_data
}  // namespace

CStatusData::CStatusData() : CParameterData(status_data::kTables) {}
