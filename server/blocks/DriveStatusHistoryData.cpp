/*
 * Maps six consecutive ids onto the elements of one array and gives them a single layout, which
 * the constructor hands to the parameter base class with the other tables.
 */
#include "server/blocks/DriveStatusHistoryData.h"

#include "server/params/ParameterTables.h"

namespace {
namespace drive_status_history_data {

using B = CDriveStatusHistoryData;

// The last digit of the id is the array index: 0x270003 reads historyWords[3]. The indexes are
// written by hand, so a further word needs an entry here, a row in the layout and a larger
// kWordCount.
constexpr MemberDecl kMembers[] = {
    {0x270000, wire::kU16, wire::kU16, MemberAt<&B::historyWords>(0)},
    {0x270001, wire::kU16, wire::kU16, MemberAt<&B::historyWords>(1)},
    {0x270002, wire::kU16, wire::kU16, MemberAt<&B::historyWords>(2)},
    {0x270003, wire::kU16, wire::kU16, MemberAt<&B::historyWords>(3)},
    {0x270004, wire::kU16, wire::kU16, MemberAt<&B::historyWords>(4)},
    {0x270005, wire::kU16, wire::kU16, MemberAt<&B::historyWords>(5)},
};

constexpr auto kLayout = MakeLayout(Row().Object(0x2003, 0x03).Access(1).Scale(1.0).Unit(1), {
                                                                                                 Row(0x270000),
                                                                                                 Row(0x270001),
                                                                                                 Row(0x270002),
                                                                                                 Row(0x270003),
                                                                                                 Row(0x270004),
                                                                                                 Row(0x270005),
                                                                                             });

// One layout serves level 1 and up. The reset words, by contrast, share object 0x2003 with this
// block only from level 8.
constexpr LayoutLevel kLevels[] = {{1, kLayout}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace drive_status_history_data
}  // namespace

CDriveStatusHistoryData::CDriveStatusHistoryData() : CParameterData(drive_status_history_data::kTables) {}
