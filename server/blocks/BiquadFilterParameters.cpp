/*
 * Ties 36 filter terms held as doubles to the 32-bit counts exchanged with the drive. The member
 * table numbers the terms stage by stage, the layout adds address, scale, project key and limits
 * for each id, and the constructor hands both to CParameterData before filling in start values.
 * Ids, array positions and keys all follow one order, so a term can't be moved in one place alone.
 */
#include "server/blocks/BiquadFilterParameters.h"

#include "server/blocks/ArrayMembers.h"

namespace {
namespace biquad_filter_parameters {

using B = CBiquadFilterParameters;

// The id offset equals the array position: A1 of stage 3 is 6 * 2 + 4 = 16, id 0x5E0010. An
// integer type is paired with a double because kCoefficientScale turns counts into fractions.
constexpr auto kMembers =
    ArrayMembers<&B::coefficients, B::kStageCount * B::kTermsPerStage>(0x5E0000, wire::kS32, wire::kDouble);

// The drive's counts step by this decimal, a hair below 2^-30, so 1.0 goes
// out as 2^30 and comes back as a little less than 1.0.
constexpr double kCoefficientScale = 9.31322574615e-10;
// The largest count over 2^30: A2 keeps its magnitude below 1, the other
// terms below 2.
constexpr double kLargestTerm = 2147483647.0 / 1073741824.0;
// This is 2^30 - 1 counts; a limit of exactly 1.0 would let in the count 2^30.
constexpr double kLargestA2 = 1073741823.0 / 1073741824.0;

// The row passed first holds what all the rows share. Limits are in scaled units because the
// members are doubles: kLargestTerm divided by the scale is 2147483647 counts, which still fits a
// signed 32-bit value, and the symmetric lower limit leaves out -2147483648.
constexpr auto kLevel25 = MakeLayout(
    Row().Object(0x203B, 0x3B).Access(3).Scale(kCoefficientScale).Unit(1).Section("BiQuad Filter Parameters"),
    {
        Row(0x5E0000).Keys("BiQuad_Stage_1_Gain").Range(-kLargestTerm, kLargestTerm),
        Row(0x5E0001).Keys("BiQuad_Stage_1_B0").Range(-kLargestTerm, kLargestTerm),
        Row(0x5E0002).Keys("BiQuad_Stage_1_B1").Range(-kLargestTerm, kLargestTerm),
        Row(0x5E0003).Keys("BiQuad_Stage_1_B2").Range(-kLargestTerm, kLargestTerm),
        Row(0x5E0004).Keys("BiQuad_Stage_1_A1").Range(-kLargestTerm, kLargestTerm),
        Row(0x5E0005).Keys("BiQuad_Stage_1_A2").Range(-kLargestA2, kLargestA2),
        Row(0x5E0006).Keys("BiQuad_Stage_2_Gain").Range(-kLargestTerm, kLargestTerm),
        Row(0x5E0007).Keys("BiQuad_Stage_2_B0").Range(-kLargestTerm, kLargestTerm),
        Row(0x5E0008).Keys("BiQuad_Stage_2_B1").Range(-kLargestTerm, kLargestTerm),
        Row(0x5E0009).Keys("BiQuad_Stage_2_B2").Range(-kLargestTerm, kLargestTerm),
        Row(0x5E000A).Keys("BiQuad_Stage_2_A1").Range(-kLargestTerm, kLargestTerm),
        Row(0x5E000B).Keys("BiQuad_Stage_2_A2").Range(-kLargestA2, kLargestA2),
        Row(0x5E000C).Keys("BiQuad_Stage_3_Gain").Range(-kLargestTerm, kLargestTerm),
        Row(0x5E000D).Keys("BiQuad_Stage_3_B0").Range(-kLargestTerm, kLargestTerm),
        Row(0x5E000E).Keys("BiQuad_Stage_3_B1").Range(-kLargestTerm, kLargestTerm),
        Row(0x5E000F).Keys("BiQuad_Stage_3_B2").Range(-kLargestTerm, kLargestTerm),
        Row(0x5E0010).Keys("BiQuad_Stage_3_A1").Range(-kLargestTerm, kLargestTerm),
        Row(0x5E0011).Keys("BiQuad_Stage_3_A2").Range(-kLargestA2, kLargestA2),
        Row(0x5E0012).Keys("BiQuad_Stage_4_Gain").Range(-kLargestTerm, kLargestTerm),
        Row(0x5E0013).Keys("BiQuad_Stage_4_B0").Range(-kLargestTerm, kLargestTerm),
        Row(0x5E0014).Keys("BiQuad_Stage_4_B1").Range(-kLargestTerm, kLargestTerm),
        Row(0x5E0015).Keys("BiQuad_Stage_4_B2").Range(-kLargestTerm, kLargestTerm),
        Row(0x5E0016).Keys("BiQuad_Stage_4_A1").Range(-kLargestTerm, kLargestTerm),
        Row(0x5E0017).Keys("BiQuad_Stage_4_A2").Range(-kLargestA2, kLargestA2),
        Row(0x5E0018).Keys("BiQuad_Stage_5_Gain").Range(-kLargestTerm, kLargestTerm),
        Row(0x5E0019).Keys("BiQuad_Stage_5_B0").Range(-kLargestTerm, kLargestTerm),
        Row(0x5E001A).Keys("BiQuad_Stage_5_B1").Range(-kLargestTerm, kLargestTerm),
        Row(0x5E001B).Keys("BiQuad_Stage_5_B2").Range(-kLargestTerm, kLargestTerm),
        Row(0x5E001C).Keys("BiQuad_Stage_5_A1").Range(-kLargestTerm, kLargestTerm),
        Row(0x5E001D).Keys("BiQuad_Stage_5_A2").Range(-kLargestA2, kLargestA2),
        Row(0x5E001E).Keys("BiQuad_Stage_6_Gain").Range(-kLargestTerm, kLargestTerm),
        Row(0x5E001F).Keys("BiQuad_Stage_6_B0").Range(-kLargestTerm, kLargestTerm),
        Row(0x5E0020).Keys("BiQuad_Stage_6_B1").Range(-kLargestTerm, kLargestTerm),
        Row(0x5E0021).Keys("BiQuad_Stage_6_B2").Range(-kLargestTerm, kLargestTerm),
        Row(0x5E0022).Keys("BiQuad_Stage_6_A1").Range(-kLargestTerm, kLargestTerm),
        Row(0x5E0023).Keys("BiQuad_Stage_6_A2").Range(-kLargestA2, kLargestA2),
    });

constexpr LayoutLevel kLevels[] = {{25, kLevel25}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace biquad_filter_parameters
}  // namespace

// The base class is constructed before coefficients exists, so the start values are set in the
// body, after the array's own initializer has zeroed it.
CBiquadFilterParameters::CBiquadFilterParameters() : CParameterData(biquad_filter_parameters::kTables)
{
    // B1, B2, A1 and A2 keep their zeros. For stage index 2 the writes go to elements 12 and 13.
    for (uint32_t stage = 0; stage < kStageCount; ++stage) {
        coefficients[stage * kTermsPerStage] = 1.0;      // gain
        coefficients[stage * kTermsPerStage + 1] = 1.0;  // B0
    }
}
