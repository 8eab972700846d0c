/*
 * Binds six consecutive ids to the words of one array and places the same rows on a different
 * object depending on the feature level, through tables the constructor gives to the base class.
 */
#include "server/blocks/DriveStatusReset.h"

#include "server/params/ParameterTables.h"

namespace {
namespace drive_status_reset {

using B = CDriveStatusReset;

constexpr MemberDecl kMembers[] = {
    {0x1C0000, wire::kU16, wire::kU16, MemberAt<&B::resetWords>(0)},
    {0x1C0001, wire::kU16, wire::kU16, MemberAt<&B::resetWords>(1)},
    {0x1C0002, wire::kU16, wire::kU16, MemberAt<&B::resetWords>(2)},
    {0x1C0003, wire::kU16, wire::kU16, MemberAt<&B::resetWords>(3)},
    {0x1C0004, wire::kU16, wire::kU16, MemberAt<&B::resetWords>(4)},
    {0x1C0005, wire::kU16, wire::kU16, MemberAt<&B::resetWords>(5)},
};

// Both layouts take this one list, so they differ in the object alone.
constexpr LayoutRow kWords[] = {
    Row(0x1C0000), Row(0x1C0001), Row(0x1C0002), Row(0x1C0003), Row(0x1C0004), Row(0x1C0005),
};
constexpr auto kLevel1 = MakeLayout(Row().Object(0x2002, 0x02).Access(2).Scale(1.0).Unit(1), kWords);
// From level 8 the words go to object 0x2003, where the status history is read, but with Access(2)
// against Access(1) there. Levels 1 to 7 use 0x2002.
constexpr auto kLevel8 = MakeLayout(Row().Object(0x2003, 0x03).Access(2).Scale(1.0).Unit(1), kWords);

constexpr LayoutLevel kLevels[] = {{1, kLevel1}, {8, kLevel8}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace drive_status_reset
}  // namespace

CDriveStatusReset::CDriveStatusReset() : CParameterData(drive_status_reset::kTables) {}
