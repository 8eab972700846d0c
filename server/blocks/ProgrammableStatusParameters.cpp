#include "server/blocks/ProgrammableStatusParameters.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "server/blocks/ArrayMembers.h"

namespace {
namespace programmable_status_parameters {

using B = CProgrammableStatusParameters;

constexpr uint32_t kFirstId = 0x4C0000;

constexpr auto kMembers = ArrayMembers<&B::conditions, B::kConditionCount>(kFirstId, wire::kU16, wire::kU16);

// The layouts' columns.
enum Column : std::size_t { L10, L11, L22, L45, L49, L52, L53, L54, kColumns };

// Sub-index of each condition per layout (0: not listed). The drive's
// sub-indices do not follow the codes: 0x4C000D comes before 0x4C000A, and
// later conditions were fitted into the gaps of withdrawn ones.
constexpr uint8_t kSubIndex[B::kConditionCount][kColumns] = {
    // 10 11  22  45  49  52  53  54
    {1, 1, 1, 1, 1, 1, 1, 1},          // 0x4C0000
    {2, 2, 2, 2, 2, 2, 2, 2},          // 0x4C0001
    {3, 3, 3, 3, 3, 3, 3, 3},          // 0x4C0002
    {4, 4, 4, 4, 4, 4, 4, 4},          // 0x4C0003
    {5, 5, 5, 5, 5, 5, 5, 5},          // 0x4C0004
    {6, 6, 6, 6, 6, 6, 6, 6},          // 0x4C0005
    {7, 7, 7, 7, 7, 7, 7, 7},          // 0x4C0006
    {8, 8, 8, 8, 8, 8, 8, 8},          // 0x4C0007
    {9, 9, 9, 9, 9, 9, 9, 9},          // 0x4C0008
    {10, 10, 10, 10, 10, 10, 10, 10},  // 0x4C0009
    {14, 14, 14, 14, 14, 14, 14, 14},  // 0x4C000A
    {12, 12, 12, 12, 12, 12, 12, 12},  // 0x4C000B
    {13, 13, 13, 13, 13, 13, 13, 13},  // 0x4C000C
    {11, 11, 11, 11, 11, 11, 11, 11},  // 0x4C000D
    {15, 15, 15, 15, 15, 15, 15, 15},  // 0x4C000E
    {16, 16, 0, 0, 0, 0, 0, 0},        // 0x4C000F
    {17, 17, 0, 0, 0, 0, 0, 0},        // 0x4C0010
    {18, 18, 18, 18, 18, 18, 18, 18},  // 0x4C0011
    {19, 19, 19, 19, 19, 19, 19, 19},  // 0x4C0012
    {20, 20, 20, 20, 20, 20, 20, 20},  // 0x4C0013
    {21, 21, 21, 21, 21, 21, 21, 21},  // 0x4C0014
    {22, 22, 22, 22, 22, 22, 22, 22},  // 0x4C0015
    {23, 23, 23, 23, 23, 23, 23, 23},  // 0x4C0016
    {24, 24, 24, 24, 24, 24, 24, 24},  // 0x4C0017
    {25, 25, 25, 25, 25, 25, 25, 25},  // 0x4C0018
    {26, 26, 26, 26, 26, 26, 26, 26},  // 0x4C0019
    {27, 27, 0, 0, 0, 0, 0, 0},        // 0x4C001A
    {28, 28, 0, 0, 0, 0, 0, 0},        // 0x4C001B
    {29, 29, 28, 28, 28, 28, 28, 28},  // 0x4C001C
    {30, 30, 29, 29, 29, 29, 29, 29},  // 0x4C001D
    {31, 31, 30, 30, 30, 30, 30, 30},  // 0x4C001E
    {32, 32, 31, 31, 31, 31, 31, 31},  // 0x4C001F
    {33, 33, 32, 32, 32, 32, 32, 32},  // 0x4C0020
    {34, 34, 33, 33, 33, 33, 33, 33},  // 0x4C0021
    {35, 35, 34, 34, 34, 34, 34, 34},  // 0x4C0022
    {36, 36, 35, 35, 35, 35, 35, 35},  // 0x4C0023
    {37, 37, 36, 36, 36, 36, 36, 36},  // 0x4C0024
    {38, 38, 37, 37, 37, 37, 37, 37},  // 0x4C0025
    {39, 39, 38, 38, 38, 38, 38, 38},  // 0x4C0026
    {40, 40, 39, 39, 39, 39, 39, 39},  // 0x4C0027
    {41, 41, 40, 40, 40, 40, 40, 40},  // 0x4C0028
    {42, 42, 41, 41, 41, 41, 41, 41},  // 0x4C0029
    {43, 43, 42, 42, 42, 42, 42, 42},  // 0x4C002A
    {44, 44, 43, 43, 43, 43, 43, 43},  // 0x4C002B
    {45, 45, 44, 0, 0, 0, 0, 0},       // 0x4C002C
    {46, 46, 45, 44, 44, 44, 44, 44},  // 0x4C002D
    {47, 47, 46, 45, 45, 45, 45, 45},  // 0x4C002E
    {48, 48, 47, 46, 46, 46, 46, 46},  // 0x4C002F
    {49, 49, 48, 47, 47, 47, 47, 47},  // 0x4C0030
    {50, 50, 49, 48, 48, 48, 48, 48},  // 0x4C0031
    {51, 51, 50, 49, 49, 49, 49, 49},  // 0x4C0032
    {52, 52, 51, 50, 50, 50, 50, 50},  // 0x4C0033
    {53, 53, 52, 51, 51, 51, 51, 51},  // 0x4C0034
    {54, 54, 53, 52, 52, 52, 52, 52},  // 0x4C0035
    {55, 55, 54, 53, 53, 53, 53, 53},  // 0x4C0036
    {56, 56, 55, 54, 54, 54, 54, 54},  // 0x4C0037
    {57, 57, 56, 55, 55, 55, 55, 55},  // 0x4C0038
    {58, 58, 57, 56, 56, 56, 56, 56},  // 0x4C0039
    {59, 59, 58, 57, 57, 57, 57, 57},  // 0x4C003A
    {60, 60, 59, 58, 58, 58, 58, 58},  // 0x4C003B
    {61, 61, 60, 59, 59, 59, 59, 59},  // 0x4C003C
    {62, 62, 61, 60, 60, 60, 60, 60},  // 0x4C003D
    {63, 63, 62, 61, 61, 61, 61, 61},  // 0x4C003E
    {64, 64, 63, 62, 62, 62, 62, 62},  // 0x4C003F
    {65, 65, 64, 63, 63, 63, 63, 63},  // 0x4C0040
    {66, 66, 65, 64, 64, 64, 64, 64},  // 0x4C0041
    {67, 67, 66, 65, 65, 65, 65, 65},  // 0x4C0042
    {68, 68, 67, 66, 66, 66, 66, 66},  // 0x4C0043
    {69, 69, 68, 67, 67, 67, 67, 67},  // 0x4C0044
    {70, 70, 69, 68, 68, 68, 68, 68},  // 0x4C0045
    {71, 71, 70, 69, 69, 69, 69, 69},  // 0x4C0046
    {72, 72, 71, 70, 70, 70, 70, 70},  // 0x4C0047
    {73, 73, 72, 71, 71, 71, 71, 71},  // 0x4C0048
    {74, 74, 73, 72, 72, 72, 72, 72},  // 0x4C0049
    {75, 75, 74, 73, 73, 73, 73, 73},  // 0x4C004A
    {76, 76, 75, 74, 74, 74, 74, 74},  // 0x4C004B
    {77, 77, 76, 75, 75, 75, 75, 75},  // 0x4C004C
    {78, 78, 77, 76, 76, 76, 76, 76},  // 0x4C004D
    {79, 79, 78, 77, 77, 77, 77, 77},  // 0x4C004E
    {80, 80, 79, 78, 78, 78, 78, 78},  // 0x4C004F
    {81, 84, 83, 82, 82, 82, 82, 82},  // 0x4C0050
    {82, 85, 84, 83, 83, 83, 83, 83},  // 0x4C0051
    {0, 81, 80, 79, 79, 79, 79, 79},   // 0x4C0052
    {0, 82, 81, 80, 80, 80, 80, 80},   // 0x4C0053
    {0, 83, 82, 81, 81, 81, 81, 81},   // 0x4C0054
    {0, 0, 16, 16, 16, 16, 16, 16},    // 0x4C0055
    {0, 0, 17, 17, 17, 17, 17, 17},    // 0x4C0056
    {0, 0, 27, 27, 27, 27, 27, 27},    // 0x4C0057
    {0, 0, 0, 84, 84, 84, 0, 0},       // 0x4C0058
    {0, 0, 0, 85, 85, 85, 85, 85},     // 0x4C0059
    {0, 0, 0, 0, 86, 86, 86, 86},      // 0x4C005A
    {0, 0, 0, 0, 87, 87, 87, 87},      // 0x4C005B
    {0, 0, 0, 0, 93, 93, 93, 93},      // 0x4C005C
    {0, 0, 0, 0, 88, 88, 88, 88},      // 0x4C005D
    {0, 0, 0, 0, 91, 91, 91, 91},      // 0x4C005E
    {0, 0, 0, 0, 94, 94, 94, 94},      // 0x4C005F
    {0, 0, 0, 0, 95, 95, 95, 95},      // 0x4C0060
    {0, 0, 0, 0, 89, 89, 89, 89},      // 0x4C0061
    {0, 0, 0, 0, 92, 92, 92, 92},      // 0x4C0062
    {0, 0, 0, 0, 90, 90, 90, 90},      // 0x4C0063
    {0, 0, 0, 0, 0, 96, 96, 96},       // 0x4C0064
    {0, 0, 0, 0, 0, 0, 84, 84},        // 0x4C0065
    {0, 0, 0, 0, 0, 0, 0, 97},         // 0x4C0066
};

constexpr std::size_t CountIn(std::size_t column)
{
    std::size_t n = 0;
    for (const auto& row : kSubIndex)
        n += row[column] != 0 ? 1 : 0;
    return n;
}

constexpr LayoutRow kCommon = Row().Object(0x205B, 0x5B).Access(3);

// The rows of one column, in code order.
template <std::size_t Column>
consteval std::array<LayoutRow, CountIn(Column)> ColumnRows()
{
    std::array<LayoutRow, CountIn(Column)> rows{};
    std::size_t i = 0;
    for (uint32_t n = 0; n < B::kConditionCount; ++n)
        if (kSubIndex[n][Column] != 0)
            rows[i++] = Row(kFirstId + n).Sub(kSubIndex[n][Column]);
    return rows;
}

template <std::size_t Column>
constexpr auto kLayout = MakeLayout(kCommon, ColumnRows<Column>());

// Level 6 has a layout that addresses nothing.
constexpr auto kLayout6 = MakeLayout(kCommon, {Row(kFirstId).Object(0, 0).Sub(0)});

// Level 24 goes back to the conditions of level 10, 25 to those of 22.
constexpr LayoutLevel kLevels[] = {
    {6, kLayout6},      {10, kLayout<L10>}, {11, kLayout<L11>}, {22, kLayout<L22>},
    {24, kLayout<L10>}, {25, kLayout<L22>}, {45, kLayout<L45>}, {49, kLayout<L49>},
    {52, kLayout<L52>}, {53, kLayout<L53>}, {54, kLayout<L54>},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace programmable_status_parameters
}  // namespace

CProgrammableStatusParameters::CProgrammableStatusParameters() : CParameterData(programmable_status_parameters::kTables)
{
}
