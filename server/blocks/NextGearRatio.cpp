/*
 * Describes the next gear ratio in two layouts: both carry the input count, and the output count
 * changes from an unsigned id to a signed one at level 49.
 */
#include "server/blocks/NextGearRatio.h"

#include "server/params/ParameterTables.h"

namespace {
namespace next_gear_ratio {

using B = CNextGearRatio;

constexpr MemberDecl kMembers[] = {
    {0x5F0000, wire::kU16, wire::kU16, Member<&B::inputCount>},
    {0x5F0001, wire::kU16, wire::kU16, Member<&B::outputCount>},
    {0x5F0002, wire::kS16, wire::kS16, Member<&B::signedOutputCount>},
};

// Object, access and section are the same at both levels, so only the rows differ.
constexpr LayoutRow kCommon = Row().Object(0x2041, 0x41).Access(3).Section("Next Gear Ratio");

constexpr auto kLevel26 = MakeLayout(kCommon, {
                                                  Row(0x5F0000).Keys("Input_Count").Range(1, 65535),
                                                  Row(0x5F0001).Keys("Output_Count").Range(0, 65535),
                                              });

// "Output_Count" stays the key while its id moves to 0x5F0002. That id has its own member, so a
// value in outputCount does not appear in signedOutputCount by itself.
constexpr auto kLevel49 = MakeLayout(kCommon, {
                                                  Row(0x5F0000).Keys("Input_Count").Range(1, 65535),
                                                  Row(0x5F0002).Keys("Output_Count").Range(-65535, 65535),
                                              });

constexpr LayoutLevel kLevels[] = {{26, kLevel26}, {49, kLevel49}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = 0x405F0000,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace next_gear_ratio
}  // namespace

CNextGearRatio::CNextGearRatio() : CParameterData(next_gear_ratio::kTables) {}
