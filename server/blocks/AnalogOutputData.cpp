/*
 * Describes the source, offset, gain and right shift of two analog outputs as constant tables for
 * the base class. The source of an output has two forms: one 32-bit value up to level 6, and
 * separate upper and lower 16-bit halves from level 7. The layouts choose the form, while offset,
 * gain and shift keep their ids, fields and keys in both.
 */
#include "server/blocks/AnalogOutputData.h"

#include "server/params/ParameterTables.h"

namespace {
namespace analog_output_data {

using B = CAnalogOutputData;

// Both forms of a source are declared here with fields of their own. An id that the layout of a
// level leaves out, such as 0x140000 from level 7, has no row there.
constexpr MemberDecl kMembers[] = {
    {0x140000, wire::kU32, wire::kU32, Member<&B::outputOneSource>},
    {0x140001, wire::kS16, wire::kDouble, Member<&B::outputOneOffset>},
    {0x140002, wire::kS32, wire::kDouble, Member<&B::outputOneGain>},
    {0x140003, wire::kU16, wire::kU16, Member<&B::outputOneRightShift>},
    {0x140004, wire::kU32, wire::kU32, Member<&B::outputTwoSource>},
    {0x140005, wire::kS16, wire::kDouble, Member<&B::outputTwoOffset>},
    {0x140006, wire::kS32, wire::kDouble, Member<&B::outputTwoGain>},
    {0x140007, wire::kU16, wire::kU16, Member<&B::outputTwoRightShift>},
    {0x140008, wire::kU16, wire::kU16, Member<&B::outputOneSourceLower>},
    {0x140009, wire::kU16, wire::kU16, Member<&B::outputOneSourceUpper>},
    {0x14000A, wire::kU16, wire::kU16, Member<&B::outputTwoSourceLower>},
    {0x14000B, wire::kU16, wire::kU16, Member<&B::outputTwoSourceUpper>},
};

// Offsets are in volts (unit class 5) and gains plain, both counts of 2^-14.
constexpr double kLargestGain = 131071.999938965;
constexpr LayoutRow kCommon =
    Row().Object(0x205C, 0x5C).Access(3).Scale(1.0).Unit(1).Section("I/O Section").NoValidation();
constexpr LayoutRow Offset(uint32_t id)
{
    // At 0.1 per volt the limit of 10 V is 1.0, or 16384 counts, well inside the signed 16-bit
    // word.
    return Row(id).Scale(PowerOfTwo(-14)).Unit(5).Range(-10, 10);
}
constexpr LayoutRow Gain(uint32_t id)
{
    // A gain of 1.0 is 16384 counts. The limit is 2147483647 / 16384, the largest signed 32-bit
    // count, and the most negative count is left out.
    return Row(id).Scale(PowerOfTwo(-14)).Range(-kLargestGain, kLargestGain);
}
constexpr LayoutRow Shift(uint32_t id)
{
    return Row(id).Range(0, 15);
}

constexpr auto kWholeSources = MakeLayout(kCommon, {
                                                       Row(0x140000).Keys("Output_One_Source_Enum"),
                                                       Offset(0x140001).Keys("Output_One_Offset"),
                                                       Gain(0x140002).Keys("Output_One_Gain"),
                                                       Shift(0x140003).Keys("Output_One_Right_Shift"),
                                                       Row(0x140004).Keys("Output_Two_Source_Enum"),
                                                       Offset(0x140005).Keys("Output_Two_Offset"),
                                                       Gain(0x140006).Keys("Output_Two_Gain"),
                                                       Shift(0x140007).Keys("Output_Two_Right_Shift"),
                                                   });

// The upper half comes before the lower one, against the order of their ids: 0x140009 is at
// sub-index 1 and 0x140008 at 2. Splitting the first source also moves each later value, so the
// offset of output one is at 3 and that of output two at 8.
constexpr auto kSplitSources = MakeLayout(kCommon, {
                                                       Row(0x140009).Sub(1).Keys("Output_One_Source_Enum_Upper"),
                                                       Row(0x140008).Sub(2).Keys("Output_One_Source_Enum_Lower"),
                                                       Offset(0x140001).Sub(3).Keys("Output_One_Offset"),
                                                       Gain(0x140002).Sub(4).Keys("Output_One_Gain"),
                                                       Shift(0x140003).Sub(5).Keys("Output_One_Right_Shift"),
                                                       Row(0x14000B).Sub(6).Keys("Output_Two_Source_Enum_Upper"),
                                                       Row(0x14000A).Sub(7).Keys("Output_Two_Source_Enum_Lower"),
                                                       Offset(0x140005).Sub(8).Keys("Output_Two_Offset"),
                                                       Gain(0x140006).Sub(9).Keys("Output_Two_Gain"),
                                                       Shift(0x140007).Sub(10).Keys("Output_Two_Right_Shift"),
                                                   });

// A layout holds from its level until the next entry, so level 6 still uses whole sources and
// level 7 is the first with halves.
constexpr LayoutLevel kLevels[] = {{1, kWholeSources}, {7, kSplitSources}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace analog_output_data
}  // namespace

CAnalogOutputData::CAnalogOutputData() : CParameterData(analog_output_data::kTables) {}
