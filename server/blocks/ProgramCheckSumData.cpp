/*
 * Ties three consecutive ids to the elements of one array and declares them as unsigned 16-bit
 * words in a single layout, which the constructor hands to the base class.
 */
#include "server/blocks/ProgramCheckSumData.h"

#include "server/params/ParameterTables.h"

namespace {
namespace program_check_sum_data {

using B = CProgramCheckSumData;

// The last digit of the id equals the array index, so 0x210002 fills checksumWords[2]; a further
// word needs kWordCount, this table and the layout extended together.
constexpr MemberDecl kMembers[] = {
    {0x210000, wire::kU16, wire::kU16, MemberAt<&B::checksumWords>(0)},
    {0x210001, wire::kU16, wire::kU16, MemberAt<&B::checksumWords>(1)},
    {0x210002, wire::kU16, wire::kU16, MemberAt<&B::checksumWords>(2)},
};

constexpr auto kLayout = MakeLayout(Row().Object(0x2086, 0x86).Access(1).Scale(1.0).Unit(1), {
                                                                                                 Row(0x210000),
                                                                                                 Row(0x210001),
                                                                                                 Row(0x210002),
                                                                                             });

// One layout entry, starting at level 1.
constexpr LayoutLevel kLevels[] = {{1, kLayout}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace program_check_sum_data
}  // namespace

CProgramCheckSumData::CProgramCheckSumData() : CParameterData(program_check_sum_data::kTables) {}
