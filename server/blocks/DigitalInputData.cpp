/*
 * Builds, at compile time, the message layouts of the digital input masks for the firmware levels
 * at which they change. The data sits in tables indexed by code minus 0x120000: kKeys names a mask
 * and kSubIndex places it in each layout. ColumnRows turns one column of kSubIndex into layout
 * rows, MakeLayout joins them with the shared settings, and kLevels assigns the results to levels.
 * A new mask or level therefore means editing these tables in step, not the functions.
 */
#include "server/blocks/DigitalInputData.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "server/blocks/ArrayMembers.h"

namespace {
namespace digital_input_data {

using B = CDigitalInputData;

// All 42 codes are declared whatever the level. A mask that a layout lacks still has its element
// in masks; it just gets no row there.
constexpr auto kMembers = ArrayMembers<&B::masks, B::kMaskCount>(0x120000, wire::kU16, wire::kU16);

// The key of each mask, and the older name a project may still use.
struct MaskKeys {
    // A key is matched as text, so a change in spelling or in a blank makes it a different key.
    std::string_view key;
    // Empty where the mask has had one name only; ColumnRows tests for that.
    std::string_view alias;
};
// The position in the list is the code, so a new entry goes at the end. Entries missing at the end
// would be filled with empty keys without a compile error, while surplus ones do not compile.
constexpr MaskKeys kKeys[B::kMaskCount] = {
    {"DI_Active_Level_Mask", {}},
    {"Inhibit_Bridge_Mask", {}},
    {"Positive_Limit_Mask", "Positive_Torque_Inhibit_Mask"},
    {"Negative_Limit_Mask", "Negative_Torque_Inihibit_Mask"},
    {"Motor_Over_Temperature_Inhibit_Mask", {}},
    {"DI_Phase_Detection_Mask", {}},
    {"Dynamic_Brake_Mask", {}},
    {"DI_Load_Preset_Position_Mask", {}},
    {"DI_Load_Preset_Auxiliary_Command_Mask", {}},
    {"Start_Homing_Mask", {}},
    {"Negative_Limit_Switch_Mask", {}},
    {"Positive_Limit_Switch_Mask", {}},
    {"Home_Switch_Mask", {}},
    {"Quick_Stop_Mask", {}},
    {"Capture One Arm", {}},
    {"Capture Two Arm", {}},
    {"Capture Three Arm", {}},
    {"Event History Reset", {}},
    {"DI_User_Disable_Mask", "User_Disable_Mask"},
    {"DI_User_Aux_Disable_Mask", "User_Aux_Disable_Mask"},
    {"Mode Select Address Line 0", {}},
    {"Mode Select Address Line 1", {}},
    {"Mode Latch", {}},
    {"Engage Cam", {}},
    {"Enable Gain Set 1", {}},
    {"Zero Position Error", {}},
    {"Motion Engine Page Load", {}},
    {"Motion Engine Enable", {}},
    {"Motion Engine Motion Start", {}},
    {"Motion Engine Motion Select Address Line 0", {}},
    {"Motion Engine Motion Select Address Line 1", {}},
    {"Motion Engine Motion Select Address Line 2", {}},
    {"Motion Engine Motion Select Address Line 3", {}},
    {"Profiler Parameters Select", {}},
    {"Source Modifier Parameters Select", {}},
    {"Motion Engine Abort Mask", {}},
    {"Motion Engine Reset Mask", {}},
    {"Jog Plus", {}},
    {"Jog Minus", {}},
    {"Jog Select", {}},
    {"Jog Select1", {}},
    {"Interrupt Active Motion Mask", {}},
};

// The layouts as one table: the sub-index of each mask (row, by code) in
// the layout of each registered level (column); 0 where the layout lacks it.
constexpr std::size_t kColumns = 13;
// The enumerators are column indexes, not levels: L22 is 5. Their order must match the columns of
// kSubIndex, and their number must equal kColumns.
enum Column : std::size_t { L1, L4, L6, L10, L13, L22, L29, L45, L47, L48, L49, L52, L54 };
// Read across, a row follows one mask: 0x120009 is field 10 up to L29 and field 9 from L45, where
// 0x120008 has gone. Read down, a column is one layout, and a number that falls free may pass to
// another mask: from L22 on, 0x120012 takes the 2 of 0x120001 and 0x120013 the 7 of 0x120006.
constexpr uint8_t kSubIndex[B::kMaskCount][kColumns] = {
    // 1   4   6  10  13  22  29  45  47  48  49  52  54
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},               // 0x120000
    {2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0},               // 0x120001
    {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},               // 0x120002
    {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4},               // 0x120003
    {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5},               // 0x120004
    {6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6},               // 0x120005
    {7, 7, 7, 7, 7, 0, 0, 0, 0, 0, 0, 0, 0},               // 0x120006
    {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},               // 0x120007
    {9, 9, 9, 9, 9, 9, 9, 0, 0, 0, 0, 0, 0},               // 0x120008
    {10, 10, 10, 10, 10, 10, 10, 9, 9, 9, 9, 9, 9},        // 0x120009
    {11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},              // 0x12000A
    {12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},              // 0x12000B
    {13, 11, 11, 11, 11, 11, 11, 10, 10, 10, 10, 10, 10},  // 0x12000C
    {0, 0, 12, 12, 12, 12, 12, 11, 11, 11, 11, 11, 11},    // 0x12000D
    {0, 0, 0, 13, 13, 13, 13, 12, 12, 12, 12, 12, 12},     // 0x12000E
    {0, 0, 0, 14, 14, 14, 14, 13, 13, 13, 13, 13, 13},     // 0x12000F
    {0, 0, 0, 15, 15, 15, 15, 14, 14, 14, 14, 14, 14},     // 0x120010
    {0, 0, 0, 0, 16, 16, 16, 15, 15, 15, 15, 15, 15},      // 0x120011
    {0, 0, 0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2},               // 0x120012
    {0, 0, 0, 0, 0, 7, 7, 7, 7, 7, 7, 7, 7},               // 0x120013
    {0, 0, 0, 0, 0, 0, 17, 16, 16, 16, 16, 16, 16},        // 0x120014
    {0, 0, 0, 0, 0, 0, 18, 17, 17, 0, 0, 0, 0},            // 0x120015
    {0, 0, 0, 0, 0, 0, 19, 18, 18, 0, 0, 0, 0},            // 0x120016
    {0, 0, 0, 0, 0, 0, 20, 19, 19, 17, 17, 17, 17},        // 0x120017
    {0, 0, 0, 0, 0, 0, 21, 20, 20, 18, 18, 18, 18},        // 0x120018
    {0, 0, 0, 0, 0, 0, 0, 21, 21, 19, 19, 19, 19},         // 0x120019
    {0, 0, 0, 0, 0, 0, 0, 0, 22, 22, 22, 22, 22},          // 0x12001A
    {0, 0, 0, 0, 0, 0, 0, 0, 23, 23, 23, 23, 23},          // 0x12001B
    {0, 0, 0, 0, 0, 0, 0, 0, 24, 24, 24, 24, 24},          // 0x12001C
    {0, 0, 0, 0, 0, 0, 0, 0, 25, 25, 25, 25, 25},          // 0x12001D
    {0, 0, 0, 0, 0, 0, 0, 0, 26, 26, 26, 26, 26},          // 0x12001E
    {0, 0, 0, 0, 0, 0, 0, 0, 27, 27, 27, 27, 27},          // 0x12001F
    {0, 0, 0, 0, 0, 0, 0, 0, 28, 28, 28, 28, 28},          // 0x120020
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 20, 20, 20},           // 0x120021
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 21, 21, 21, 21},           // 0x120022
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 29, 29, 0},             // 0x120023
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 30, 30, 0},             // 0x120024
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 31, 31, 30},            // 0x120025
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 32, 31},            // 0x120026
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 33, 33, 32},            // 0x120027
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 34, 33},             // 0x120028
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 29},              // 0x120029
};

// Gives the array size in the return type of ColumnRows, so it has to be computable at compile
// time. Column L1 gives 13 and column L4 gives 11, as 0x12000A and 0x12000B are 0 there.
constexpr std::size_t MaskCountIn(std::size_t column)
{
    std::size_t n = 0;
    for (const auto& row : kSubIndex)
        n += row[column] != 0 ? 1 : 0;
    return n;
}

constexpr LayoutRow kCommon =
    Row().Object(0x2058, 0x58).Access(3).Scale(1.0).Unit(1).Section("I/O Section").Range(0, 65535);

// The rows of one column, in code order.
template <std::size_t Column>
consteval std::array<LayoutRow, MaskCountIn(Column)> ColumnRows()
{
    // The size comes from the same non-zero test as the loop below, so i ends exactly at the
    // array's end. Were the two tests to differ, a write past the end would stop the compilation,
    // but a shortfall would leave blank rows.
    std::array<LayoutRow, MaskCountIn(Column)> rows{};
    std::size_t i = 0;
    for (uint32_t code = 0; code < B::kMaskCount; ++code) {
        const uint8_t sub = kSubIndex[code][Column];
        if (sub == 0)
            continue;
        const MaskKeys& k = kKeys[code];
        // The sub-index must be given explicitly because code order is not message order. In L22
        // the row of 0x120012 comes after that of 0x120011, yet they are fields 2 and 16.
        LayoutRow row = Row(0x120000 + code).Sub(sub);
        rows[i++] = k.alias.empty() ? row.Keys(k.key) : row.Keys(k.key, k.alias);
    }
    return rows;
}

// One layout exists per column, so levels that name the same column in kLevels share it.
template <std::size_t Column>
constexpr auto kLayout = MakeLayout(kCommon, ColumnRows<Column>());

// Level 24 goes back to the masks of level 13, 25 to those of 22.
constexpr LayoutLevel kLevels[] = {
    {1, kLayout<L1>},   {4, kLayout<L4>},   {6, kLayout<L6>},   {10, kLayout<L10>}, {13, kLayout<L13>},
    {22, kLayout<L22>}, {24, kLayout<L13>}, {25, kLayout<L22>}, {29, kLayout<L29>}, {45, kLayout<L45>},
    {47, kLayout<L47>}, {48, kLayout<L48>}, {49, kLayout<L49>}, {52, kLayout<L52>}, {54, kLayout<L54>},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace digital_input_data
}  // namespace

// The starting masks come from the initializer in the class, which runs after the base
// constructor.
CDigitalInputData::CDigitalInputData() : CParameterData(digital_input_data::kTables) {}
