/*
 * Publishes 119 cam table values by id but gives a drive address to the first 23 only. The member
 * table covers the whole array, the single layout covers segments 0 to 3, and the constructor
 * passes both to CParameterData and then sets the scale terms. Segment 0 is one value shorter than
 * the rest, which shifts every later segment down by one element.
 */
#include "server/blocks/CamTableEntryCommandOne.h"

#include "server/blocks/ArrayMembers.h"

namespace {
namespace cam_table_entry_command_one {

using B = CCamTableEntryCommandOne;

// Ids run from 0x5B0000 to 0x5B0076. A segment k above 0 begins at element 6k - 1 with its start
// position, and its scale term is element 6k; for segment 3 these are 17 and 18, ids 0x5B0011 and
// 0x5B0012.
constexpr auto kMembers = ArrayMembers<&B::values, B::kValueCount>(0x5B0000, wire::kS32, wire::kS32);

// The fraction terms are counts of 2^-32 whose magnitude stays below 1/4:
// 2^30 - 1 counts either way. The bounds are counts, not fractions, because
// the members are integers and a project file holds the counts.
constexpr int32_t kFractionBound = (1 << 30) - 1;

// Scale is set per row because two kinds of value alternate: scale terms count in whole units, the
// others in steps of 2^-32, so a count of 2^29 stands for 0.125. Addressing a further segment
// takes new rows here; its ids and storage exist already.
constexpr auto kLevel25 = MakeLayout(
    Row().Object(0x204B, 0x4B).Access(3).Section("Cam Table Entry One"),
    {
        Row(0x5B0000).Keys("Segment_0_Scale_Term").Scale(1).Range(-2147483647, 2147483647),
        Row(0x5B0001).Keys("Segment_0_Constant_Term").Scale(PowerOfTwo(-32)).Range(-kFractionBound, kFractionBound),
        Row(0x5B0002).Keys("Segment_0_Linear_Term").Scale(PowerOfTwo(-32)).Range(-kFractionBound, kFractionBound),
        Row(0x5B0003).Keys("Segment_0_Quadratic_Term").Scale(PowerOfTwo(-32)).Range(-kFractionBound, kFractionBound),
        Row(0x5B0004).Keys("Segment_0_Cubic_Term").Scale(PowerOfTwo(-32)).Range(-kFractionBound, kFractionBound),
        Row(0x5B0005).Keys("Segment_1_Start_Position").Scale(PowerOfTwo(-32)).Range(-kFractionBound, kFractionBound),
        Row(0x5B0006).Keys("Segment_1_Scale_Term").Scale(1).Range(-2147483647, 2147483647),
        Row(0x5B0007).Keys("Segment_1_Constant_Term").Scale(PowerOfTwo(-32)).Range(-kFractionBound, kFractionBound),
        Row(0x5B0008).Keys("Segment_1_Linear_Term").Scale(PowerOfTwo(-32)).Range(-kFractionBound, kFractionBound),
        Row(0x5B0009).Keys("Segment_1_Quadratic_Term").Scale(PowerOfTwo(-32)).Range(-kFractionBound, kFractionBound),
        Row(0x5B000A).Keys("Segment_1_Cubic_Term").Scale(PowerOfTwo(-32)).Range(-kFractionBound, kFractionBound),
        Row(0x5B000B).Keys("Segment_2_Start_Position").Scale(PowerOfTwo(-32)).Range(-kFractionBound, kFractionBound),
        Row(0x5B000C).Keys("Segment_2_Scale_Term").Scale(1).Range(-2147483647, 2147483647),
        Row(0x5B000D).Keys("Segment_2_Constant_Term").Scale(PowerOfTwo(-32)).Range(-kFractionBound, kFractionBound),
        Row(0x5B000E).Keys("Segment_2_Linear_Term").Scale(PowerOfTwo(-32)).Range(-kFractionBound, kFractionBound),
        Row(0x5B000F).Keys("Segment_2_Quadratic_Term").Scale(PowerOfTwo(-32)).Range(-kFractionBound, kFractionBound),
        Row(0x5B0010).Keys("Segment_2_Cubic_Term").Scale(PowerOfTwo(-32)).Range(-kFractionBound, kFractionBound),
        Row(0x5B0011).Keys("Segment_3_Start_Position").Scale(PowerOfTwo(-32)).Range(-kFractionBound, kFractionBound),
        Row(0x5B0012).Keys("Segment_3_Scale_Term").Scale(1).Range(-2147483647, 2147483647),
        Row(0x5B0013).Keys("Segment_3_Constant_Term").Scale(PowerOfTwo(-32)).Range(-kFractionBound, kFractionBound),
        Row(0x5B0014).Keys("Segment_3_Linear_Term").Scale(PowerOfTwo(-32)).Range(-kFractionBound, kFractionBound),
        Row(0x5B0015).Keys("Segment_3_Quadratic_Term").Scale(PowerOfTwo(-32)).Range(-kFractionBound, kFractionBound),
        Row(0x5B0016).Keys("Segment_3_Cubic_Term").Scale(PowerOfTwo(-32)).Range(-kFractionBound, kFractionBound),
    });

constexpr LayoutLevel kLevels[] = {{25, kLevel25}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace cam_table_entry_command_one
}  // namespace

// With kValueCount at 119, n runs 0, 6 and so on to 114, which covers the scale terms of all
// twenty segments, including the sixteen without rows. The other elements keep their zeros.
CCamTableEntryCommandOne::CCamTableEntryCommandOne() : CParameterData(cam_table_entry_command_one::kTables)
{
    // Segment 0's scale term is the first value; each later segment's scale
    // term is the second of its six.
    for (uint32_t n = 0; n < kValueCount; n += 6)
        values[n] = 1;
}
