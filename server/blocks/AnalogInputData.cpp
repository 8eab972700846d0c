#include "server/blocks/AnalogInputData.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "server/params/ParameterTables.h"

namespace {
namespace analog_input_data {

using B = CAnalogInputData;

// Codes come in groups of eight, one group per set and numbering: input 1
// offset, input 1 scale factor, input 2 offset, ... input 4 scale factor.
// Groups 0 to 3 are sets 0 to 3; groups 4 and 5, the numbering of level 48
// on, hold sets 0 and 1 again.
constexpr uint32_t kGroupCount = 6;
constexpr uint32_t kGroupSize = 8;
constexpr uint32_t kCodeCount = kGroupCount * kGroupSize;

constexpr uint32_t SetOfGroup(uint32_t group)
{
    return group < 4 ? group : group - 4;
}

consteval MemberDecl CodeMember(uint32_t n)
{
    const uint32_t element = SetOfGroup(n / kGroupSize) * B::kInputCount + (n % kGroupSize) / 2;
    if (n % 2 == 0)
        return MemberDecl{0x150000 + n, wire::kS16, wire::kDouble, MemberAt<&B::offsets>(element)};
    return MemberDecl{0x150000 + n, wire::kS32, wire::kS32, MemberAt<&B::scaleFactors>(element)};
}

template <std::size_t... I>
consteval std::array<MemberDecl, sizeof...(I)> DeclareMembers(std::index_sequence<I...>)
{
    return {CodeMember(static_cast<uint32_t>(I))...};
}

constexpr auto kMembers = DeclareMembers(std::make_index_sequence<kCodeCount>());

// The key of each code, by group; the letter case of the older keys is kept
// as projects hold it.
constexpr std::string_view kKeys[kGroupCount][kGroupSize] = {
    {"Input_One_Offset", "Input_One_ScaleFactor", "Input_Two_Offset", "Input_two_ScaleFactor", "Input_Three_Offset",
     "Input_Three_ScaleFactor", "Input_four_Offset", "Input_Four_ScaleFactor"},  // 0x150000
    {"Input_One_Offset_Mode_1", "Input_One_ScaleFactor_Mode_1", "Input_Two_Offset_Mode_1",
     "Input_two_ScaleFactor_Mode_1", "Input_Three_Offset_Mode_1", "Input_Three_ScaleFactor_Mode_1",
     "Input_four_Offset_Mode_1", "Input_Four_ScaleFactor_Mode_1"},  // 0x150008
    {"Input_One_Offset_Mode_2", "Input_One_ScaleFactor_Mode_2", "Input_Two_Offset_Mode_2",
     "Input_two_ScaleFactor_Mode_2", "Input_Three_Offset_Mode_2", "Input_Three_ScaleFactor_Mode_2",
     "Input_four_Offset_Mode_2", "Input_Four_ScaleFactor_Mode_2"},  // 0x150010
    {"Input_One_Offset_Mode_3", "Input_One_ScaleFactor_Mode_3", "Input_Two_Offset_Mode_3",
     "Input_two_ScaleFactor_Mode_3", "Input_Three_Offset_Mode_3", "Input_Three_ScaleFactor_Mode_3",
     "Input_four_Offset_Mode_3", "Input_Four_ScaleFactor_Mode_3"},  // 0x150018
    {"Input_One_Offset_Config0", "Input_One_ScaleFactor_Config0", "Input_Two_Offset_Config0",
     "Input_two_ScaleFactor_Config0", "Input_Three_Offset_Config0", "Input_Three_ScaleFactor_Config0",
     "Input_four_Offset_Config0", "Input_Four_ScaleFactor_Config0"},  // 0x150020
    {"Input_One_Offset_Config1", "Input_One_ScaleFactor_Config1", "Input_Two_Offset_Config1",
     "Input_two_ScaleFactor_Config1", "Input_Three_Offset_Config1", "Input_Three_ScaleFactor_Config1",
     "Input_four_Offset_Config1", "Input_Four_ScaleFactor_Config1"},  // 0x150028
};

// Offsets are volts (unit class 4) in counts of 2^-14 of the unit; scale
// factors are plain counts, the most negative one refused.
constexpr LayoutRow kCommon = Row().Object(0x2044, 0x44).Access(3).Section("I/O Section");

consteval LayoutRow CodeRow(uint32_t code, uint32_t subIndex)
{
    const LayoutRow row = Row(0x150000 + code).Sub(subIndex).Keys(kKeys[code / kGroupSize][code % kGroupSize]);
    if (code % 2 == 0)
        return row.Scale(PowerOfTwo(-14)).Unit(4).Range(-10.0, 10.0);
    return row.Scale(1.0).Unit(1).Range(-2147483647, 2147483647);
}

// The groups First to Last, at sub-indices 1 on.
template <uint32_t First, uint32_t Last>
consteval std::array<LayoutRow, (Last - First + 1) * kGroupSize> GroupRows()
{
    std::array<LayoutRow, (Last - First + 1) * kGroupSize> rows{};
    for (uint32_t i = 0; i < rows.size(); ++i)
        rows[i] = CodeRow(First * kGroupSize + i, i + 1);
    return rows;
}

constexpr auto kOneSet = MakeLayout(kCommon, GroupRows<0, 0>());
constexpr auto kFourSets = MakeLayout(kCommon, GroupRows<0, 3>());
constexpr auto kTwoConfigurations = MakeLayout(kCommon, GroupRows<4, 5>());

constexpr LayoutLevel kLevels[] = {{1, kOneSet}, {29, kFourSets}, {48, kTwoConfigurations}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace analog_input_data
}  // namespace

CAnalogInputData::CAnalogInputData() : CParameterData(analog_input_data::kTables) {}
