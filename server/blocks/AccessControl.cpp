/*
 * Declares the tables that bind two 16-bit parameter ids to the members of the block, with one
 * layout for each listed feature level. DeclareBlock joins members and levels into kTables, which
 * the constructor hands to the base class.
 */
#include "server/blocks/AccessControl.h"

#include "server/params/ParameterTables.h"

namespace {
namespace access_control {

using B = CAccessControl;

constexpr MemberDecl kMembers[] = {
    {0x450000, wire::kU16, wire::kU16, Member<&B::accessValue>},
    {0x450001, wire::kU16, wire::kU16, Member<&B::secondAccessValue>},
};

constexpr LayoutRow kCommon = Row().Access(3).Section("Access Control").Range(0, 255);

constexpr auto kLevel1 = MakeLayout(kCommon, {
                                                 Row(0x450000).Object(0, 0).Sub(0),
                                             });
constexpr auto kLevel3 = MakeLayout(kCommon, {
                                                 Row(0x450000).Object(0, 7),
                                             });
// Each level's table is complete in itself: the row for 0x450000 is written again here, since
// nothing is carried over from kLevel3.
constexpr auto kLevel52 = MakeLayout(kCommon, {
                                                  Row(0x450000).Object(0, 7),
                                                  Row(0x450001).Object(0, 7),
                                              });

constexpr LayoutLevel kLevels[] = {{1, kLevel1}, {3, kLevel3}, {52, kLevel52}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
    .marksProjectModified = false,
});

}  // namespace access_control
}  // namespace

CAccessControl::CAccessControl() : CParameterData(access_control::kTables) {}
