/*
 * Declares the waveform generator's settings as constant tables: the member rows bind ids to
 * fields, the layout rows add keys, scales and bounds, and the constructor passes the result to
 * CParameterData. Three settings stay integers, while amplitude, offset and the two slopes are
 * doubles that travel as scaled 32-bit counts.
 */
#include "server/blocks/WaveFormGeneratorData.h"

#include "server/params/ParameterTables.h"

namespace {
namespace wave_form_generator_data {

using B = CWaveFormGeneratorData;

constexpr MemberDecl kMembers[] = {
    {0x2E0000, wire::kU16, wire::kU16, Member<&B::signalType>},
    {0x2E0001, wire::kU32, wire::kU32, Member<&B::periodCount>},
    {0x2E0002, wire::kU32, wire::kU32, Member<&B::dutyCycleCompareCount>},
    {0x2E0003, wire::kU32, wire::kDouble, Member<&B::amplitude>},
    {0x2E0004, wire::kS32, wire::kDouble, Member<&B::offset>},
    {0x2E0005, wire::kU32, wire::kDouble, Member<&B::lowerHalfSlope>},
    {0x2E0006, wire::kU32, wire::kDouble, Member<&B::upperHalfSlope>},
};

// The drive's decimal counts, close to but not 2^-18 and 2^-30, and the
// bounds it documents with them.
constexpr double kAmplitudeScale = 3.814697266e-06;
constexpr double kSlopeScale = 9.31322574615e-10;
// About ten counts below 2^32 at kAmplitudeScale, so the largest amplitude still fits its unsigned
// 32-bit field.
constexpr double kAmplitudeMaximum = 16383.999961853;
// This is 32768 less one count of 2^-16, which makes 2147483647 counts, the top of a signed 32-bit
// field. The offset's range is symmetric, so the count -2147483648 is left out.
constexpr double kOffsetMaximum = 32767.9999847412;
constexpr double kSlopeMaximum = 3.999999999906867;

constexpr LayoutRow kCommon =
    Row().Object(0x20C0, 0xC0).Access(3).Section("Waveform Generator Section").Unit(1).BlockTransfer();

// The counts are checked against 16 bits though their fields are 32 wide.
constexpr auto kLayout = MakeLayout(
    kCommon, {
                 Row(0x2E0000).Keys("Signal_Type").Range(0u, 4u),
                 Row(0x2E0001).Keys("Period_Count").Range(0u, 65535u),
                 Row(0x2E0002).Keys("Duty_Cycle_Compare_Count").Range(0u, 65535u),
                 Row(0x2E0003).Keys("Amplitude").Scale(kAmplitudeScale).Range(0.0, kAmplitudeMaximum),
                 Row(0x2E0004).Keys("Offset").Scale(PowerOfTwo(-16)).Range(-kOffsetMaximum, kOffsetMaximum),
                 Row(0x2E0005).Keys("Lower_Half_Slope", "L_H_S").Scale(kSlopeScale).Range(0.0, kSlopeMaximum),
                 Row(0x2E0006).Keys("Upper_Half_Slope", "U_H_S").Scale(kSlopeScale).Range(0.0, kSlopeMaximum),
             });

constexpr LayoutLevel kLevels[] = {{1, kLayout}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace wave_form_generator_data
}  // namespace

CWaveFormGeneratorData::CWaveFormGeneratorData() : CParameterData(wave_form_generator_data::kTables) {}
