/*
 * Maps the live values of the sine/cosine encoder input to their parameter ids and selects the
 * rows that a firmware level reports. The signal levels are scaled to doubles, while the fault
 * words pass through as plain words.
 */
#include "server/blocks/SinCosEncoder.h"

#include "server/params/ParameterTables.h"

namespace {
namespace sin_cos_encoder {

using B = CSinCosEncoder;

constexpr MemberDecl kMembers[] = {
    {0x560000, wire::kS16, wire::kDouble, Member<&B::encoderSine>},
    {0x560001, wire::kS16, wire::kDouble, Member<&B::encoderCosine>},
    {0x560002, wire::kS16, wire::kDouble, Member<&B::encoderSinCos>},
    {0x560003, wire::kU16, wire::kU16, Member<&B::encoderFaultWord1>},
    {0x560004, wire::kU16, wire::kU16, Member<&B::encoderFaultWord2>},
    {0x560005, wire::kU16, wire::kU16, Member<&B::encoderFaultWord3>},
};

// A power of two, so the product is exact in a double: raw 8192 reads as 0.5 and raw -32768 as
// -2.0.
constexpr double kLevelScale = 1.0 / 16384.0;  // 16384 reads as 1.0

constexpr LayoutRow kCommon = Row().Object(0x2027, 0x27).Access(1);

constexpr LayoutRow kSignalRows[] = {
    Row(0x560000).Sub(1).Scale(kLevelScale),
    Row(0x560001).Sub(2).Scale(kLevelScale),
};
constexpr LayoutRow kLaterRows[] = {
    Row(0x560002).Sub(3).Scale(kLevelScale),
    Row(0x560003).Sub(4),
    Row(0x560004).Sub(5),
    Row(0x560005).Sub(6),
};

constexpr auto kLayout22 = MakeLayout(kCommon, kSignalRows);
// The two signal rows are reused and the later rows appended, so sine and cosine keep sub-indices
// 1 and 2.
constexpr auto kLayout23 = MakeLayout(kCommon, JoinRows(kSignalRows, kLaterRows));

constexpr LayoutLevel kLevels[] = {{22, kLayout22}, {23, kLayout23}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace sin_cos_encoder
}  // namespace

CSinCosEncoder::CSinCosEncoder() : CParameterData(sin_cos_encoder::kTables) {}
