/*
 * Builds, at compile time, the message layouts of the digital output masks for the firmware levels
 * at which they change, and sets the masks a new object starts with. kRows holds one row per code
 * with its keys, its numbers and the span of layouts it belongs to; SubIndexIn reduces that to one
 * sub-index per layout. Counting, checking and row building all go through SubIndexIn, so they
 * agree on which masks a layout has. A static_assert rejects a table whose numbering is broken
 * before kLevels assigns the layouts to levels.
 */
#include "server/blocks/DigitalOutputData.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "server/blocks/ArrayMembers.h"

namespace {
namespace digital_output_data {

using B = CDigitalOutputData;

// All 108 codes are bound to masks at every level. A mask outside the current layout, such as
// 0x11000E from L22 on, keeps its element but has no row in the message.
constexpr auto kMembers = ArrayMembers<&B::masks, B::kMaskCount>(0x110000, wire::kU16, wire::kU16);

// The registered layouts in level order. Level 24 reuses the layout of 11
// and level 25 that of 22, so they have no column of their own.
enum Column : uint8_t { L1, L4, L6, L10, L11, L22, L29, L45, L49, L51, L52, L53, L54, kColumns };

// Each mask by code: its key and older name, its sub-index in the three
// numberings the firmware has used (levels 1 to 11 and 24; 22, 25 and 29;
// 45 on; 0 where no layout of that numbering has it), and the first and
// last layout that contain it. The capture masks had keys with blanks at
// level 10.
struct MaskRow {
    // The key ColumnRows uses in every layout, except where level10Key replaces it.
    std::string_view key;
    // Empty where there is no older name. It is offered beside the key, not in place of it.
    std::string_view alias;
    // These three numbers count only inside the span from first to last. Enable_Gain_Set1 has 86
    // in subFrom22, yet it is absent from L22 because its span starts at L29.
    uint8_t subBefore22;
    uint8_t subFrom22;
    uint8_t subFrom45;
    // Both ends are inclusive, and they are compared as numbers. This works only while the Column
    // enumerators stay in ascending order of level.
    Column first;
    Column last;
    // Used in column L10 alone. The default lets the other rows leave it out.
    std::string_view level10Key = {};
};

// The position of a row is its code minus 0x110000, so rows cannot be reordered or removed, and a
// retired mask keeps its row with an earlier last layout. Rows missing at the end would be
// zero-filled and so belong to no layout, without a compile error. A number may serve two masks if
// their spans do not meet: 85 belongs to Enable_Gain_Set1 from L45 to L52 and to Safe_Torque_Off
// from L53.
constexpr MaskRow kRows[B::kMaskCount] = {
    {"DO_Active_Level_Mask", {}, 1, 1, 1, L1, L54},                                              // 0x110000
    {"StartUp_Disabled_Mask", {}, 2, 2, 2, L1, L54},                                             // 0x110001
    {"Internal_Error_Mask", {}, 3, 3, 3, L1, L54},                                               // 0x110002
    {"Short_Circuit_Mask", {}, 4, 4, 4, L1, L54},                                                // 0x110003
    {"Over_Current_Mask", {}, 5, 5, 5, L1, L54},                                                 // 0x110004
    {"Under_Voltage_Mask", {}, 6, 6, 6, L1, L54},                                                // 0x110005
    {"Over_Voltage_Mask", {}, 7, 7, 7, L1, L54},                                                 // 0x110006
    {"Over_Temperature_Mask", {}, 8, 8, 8, L1, L54},                                             // 0x110007
    {"Parameter_Restore_Error_Mask", {}, 9, 9, 9, L1, L54},                                      // 0x110008
    {"Parameter_Save_Error_Mask", {}, 10, 10, 10, L1, L54},                                      // 0x110009
    {"Commutation_State_Error_Mask", {}, 11, 11, 11, L1, L54},                                   // 0x11000A
    {"Encoder_Synchronization_Error_Mask", {}, 12, 12, 12, L1, L54},                             // 0x11000B
    {"Motor_Over_Temperature_Mask", {}, 13, 13, 13, L1, L54},                                    // 0x11000C
    {"Log_Entry_Missed_Mask", {}, 16, 16, 16, L1, L54},                                          // 0x11000D
    {"Commanded_Inhibit_Mask", {}, 17, 0, 0, L1, L11},                                           // 0x11000E
    {"External_Inhibit_Mask", {}, 18, 0, 0, L1, L11},                                            // 0x11000F
    {"Positive_Torque_Inhibit_Active_Mask", "Positive_Limit_Active_Mask", 19, 19, 19, L1, L54},  // 0x110010
    {"Negative_Torque_Inhibit_Active_Mask", "Negative_Limit_Active_Mask", 20, 20, 20, L1, L54},  // 0x110011
    {"Current_Limiting__Foldback_Mask", {}, 21, 21, 21, L1, L54},                                // 0x110012
    {"Current_Limit_Reached_Mask", {}, 22, 22, 22, L1, L54},                                     // 0x110013
    {"Current_Loop_Saturated_Mask", {}, 23, 23, 23, L1, L54},                                    // 0x110014
    {"User_Under_Voltage_Mask", {}, 24, 24, 24, L1, L54},                                        // 0x110015
    {"User_Over_Voltage_Mask", {}, 25, 25, 25, L1, L54},                                         // 0x110016
    {"Nonsinusoidal_Commutation_Mask", {}, 26, 26, 26, L1, L54},                                 // 0x110017
    {"DO_Phase_Detection_Mask", {}, 27, 27, 27, L1, L54},                                        // 0x110018
    {"Phase_Detection_Fault_Mask", {}, 14, 14, 14, L1, L54},                                     // 0x110019
    {"Commanded_Dynamic_Brake_Mask", {}, 28, 0, 0, L1, L11},                                     // 0x11001A
    {"External_Dynamic_Brake_Mask", {}, 29, 0, 0, L1, L11},                                      // 0x11001B
    {"Feedback_Sensor_Error_Mask", {}, 15, 15, 15, L1, L54},                                     // 0x11001C
    {"Shunt_Regulator_Active_Mask", {}, 30, 29, 29, L1, L54},                                    // 0x11001D
    {"Motor_Over_Speed_Mask", {}, 33, 32, 32, L1, L54},                                          // 0x11001E
    {"At_Command_Mask", {}, 34, 33, 33, L1, L54},                                                // 0x11001F
    {"Velocity_Following_Error_Limit_Exceeded_Mask", {}, 36, 35, 35, L1, L54},                   // 0x110020
    {"Zero_Speed_Indicator_Mask", {}, 35, 34, 34, L1, L54},                                      // 0x110021
    {"Positive_Target_Velocity_Limit_Exceeded_Mask", {}, 37, 36, 36, L1, L54},                   // 0x110022
    {"Negative_Target_Velocity_Limit_Exceeded_Mask", {}, 38, 37, 37, L1, L54},                   // 0x110023
    {"Phase_Detection_Complete_Mask", {}, 31, 30, 30, L1, L54},                                  // 0x110024
    {"Command_Profiler_Active_Mask", {}, 32, 31, 31, L1, L54},                                   // 0x110025
    {"Upper_Measured_Position_Limit_Exceeded_Mask", {}, 39, 38, 38, L1, L54},                    // 0x110026
    {"Lower_Measured_Position_Limit_Exceeded_Mask", {}, 40, 39, 39, L1, L54},                    // 0x110027
    {"At_Home_Position_Mask", {}, 41, 40, 40, L1, L54},                                          // 0x110028
    {"Position_Following_Error_Limit_Exceeded_Mask", {}, 42, 41, 41, L1, L54},                   // 0x110029
    {"Upper_Target_Position_Limit_Exceeded_Mask", {}, 43, 42, 42, L1, L54},                      // 0x11002A
    {"Lower_Target_Position_Limit_Exceeded_Mask", {}, 44, 43, 43, L1, L54},                      // 0x11002B
    {"DO_Load_Preset_Position_Mask", {}, 45, 44, 44, L1, L54},                                   // 0x11002C
    {"DO_Load_Preset_Auxiliary_Command_Mask", {}, 46, 45, 0, L1, L29},                           // 0x11002D
    {"Homing_Active_Mask", {}, 47, 46, 45, L1, L54},                                             // 0x11002E
    {"Apply_Brake_Mask", {}, 48, 47, 46, L1, L54},                                               // 0x11002F
    {"Pvt_Buffer_Full", {}, 49, 48, 47, L4, L54},                                                // 0x110030
    {"Pvt_Buffer_Empty", {}, 50, 49, 48, L4, L54},                                               // 0x110031
    {"Pvt_Buffer_Threshold", {}, 51, 50, 49, L4, L54},                                           // 0x110032
    {"Pvt_Buffer_Failure", {}, 52, 51, 50, L4, L54},                                             // 0x110033
    {"Pvt_Buffer_Empty_Stop", {}, 53, 52, 51, L4, L54},                                          // 0x110034
    {"Pvt_Sequence_Error", {}, 54, 53, 52, L4, L54},                                             // 0x110035
    {"Comm_Channel_Error", {}, 55, 54, 53, L4, L54},                                             // 0x110036
    {"Homing_Complete", {}, 56, 55, 54, L4, L54},                                                // 0x110037
    {"Commanded_Quick_Stop", {}, 57, 56, 55, L6, L54},                                           // 0x110038
    {"External_Quick_Stop", {}, 58, 57, 56, L6, L54},                                            // 0x110039
    {"Bridge_Active", {}, 59, 58, 57, L6, L54},                                                  // 0x11003A
    {"Dynamic_Break_Active", {}, 60, 59, 58, L6, L54},                                           // 0x11003B
    {"Quick_Stop_Active", {}, 61, 60, 59, L6, L54},                                              // 0x11003C
    {"Positive_Stop_Active", {}, 62, 61, 60, L6, L54},                                           // 0x11003D
    {"Negative_Stop_Active", {}, 63, 62, 61, L6, L54},                                           // 0x11003E
    {"Positive_Torque_Inhibit_Active", {}, 64, 63, 62, L6, L54},                                 // 0x11003F
    {"Negative_Torque_Inhibit_Active", {}, 65, 64, 63, L6, L54},                                 // 0x110040
    {"Virual_Output_1", {}, 66, 65, 64, L6, L54},                                                // 0x110041
    {"Virual_Output_2", {}, 67, 66, 65, L6, L54},                                                // 0x110042
    {"Virual_Output_3", {}, 68, 67, 66, L6, L54},                                                // 0x110043
    {"Virual_Output_4", {}, 69, 68, 67, L6, L54},                                                // 0x110044
    {"Virual_Output_5", {}, 70, 69, 68, L6, L54},                                                // 0x110045
    {"Virual_Output_6", {}, 71, 70, 69, L6, L54},                                                // 0x110046
    {"Virual_Output_7", {}, 72, 71, 70, L6, L54},                                                // 0x110047
    {"Virual_Output_8", {}, 73, 72, 71, L6, L54},                                                // 0x110048
    {"Virual_Output_9", {}, 74, 73, 72, L6, L54},                                                // 0x110049
    {"Virual_Output_10", {}, 75, 74, 73, L6, L54},                                               // 0x11004A
    {"Virual_Output_11", {}, 76, 75, 74, L6, L54},                                               // 0x11004B
    {"Virual_Output_12", {}, 77, 76, 75, L6, L54},                                               // 0x11004C
    {"Virual_Output_13", {}, 78, 77, 76, L6, L54},                                               // 0x11004D
    {"Virual_Output_14", {}, 79, 78, 77, L6, L54},                                               // 0x11004E
    {"Virual_Output_15", {}, 80, 79, 78, L6, L54},                                               // 0x11004F
    {"Virual_Output_16", {}, 81, 80, 79, L6, L54},                                               // 0x110050
    {"Commanded_Positive_Limit", {}, 85, 84, 83, L11, L54},                                      // 0x110051
    {"Commanded_Negative_Limit", {}, 86, 85, 84, L11, L54},                                      // 0x110052
    {"Capture_One", {}, 82, 81, 80, L10, L54, "Capture One"},                                    // 0x110053
    {"Capture_Two", {}, 83, 82, 81, L10, L54, "Capture Two"},                                    // 0x110054
    {"Capture_Three", {}, 84, 83, 82, L10, L54, "Capture Three"},                                // 0x110055
    {"Commanded_Disable_Mask", {}, 0, 17, 17, L22, L54},                                         // 0x110056
    {"User_Disable_Mask", "DO_User_Disable_Mask", 0, 18, 18, L22, L54},                          // 0x110057
    {"User_Aux_Disable_Mask", {}, 0, 28, 28, L22, L54},                                          // 0x110058
    {"Enable_Gain_Set1", {}, 0, 86, 85, L29, L52},                                               // 0x110059
    {"Zero_Position_Error", {}, 0, 0, 86, L45, L54},                                             // 0x11005A
    {"Motion_Engine_Fault", {}, 0, 0, 87, L49, L54},                                             // 0x11005B
    {"Motion_Engine_Active", {}, 0, 0, 88, L49, L54},                                            // 0x11005C
    {"Active_Motion_Execute", {}, 0, 0, 94, L49, L54},                                           // 0x11005D
    {"Active_Motion_Busy", {}, 0, 0, 89, L49, L54},                                              // 0x11005E
    {"Active_Motion_Active", {}, 0, 0, 92, L49, L54},                                            // 0x11005F
    {"Active_Motion_Motion_Done", {}, 0, 0, 95, L49, L54},                                       // 0x110060
    {"Active_Motion_Sequence_Done", {}, 0, 0, 96, L49, L54},                                     // 0x110061
    {"Active_Motion_Done", {}, 0, 0, 90, L49, L54},                                              // 0x110062
    {"Active_Motion_Aborted", {}, 0, 0, 93, L49, L54},                                           // 0x110063
    {"Active_Motion_Error", {}, 0, 0, 91, L49, L54},                                             // 0x110064
    {"Valid_Reference_Frame", {}, 0, 0, 97, L51, L54},                                           // 0x110065
    {"Jog_Active", {}, 0, 0, 98, L51, L54},                                                      // 0x110066
    {"PWM_And_Direction_Broken_Wire", {}, 0, 0, 99, L52, L54},                                   // 0x110067
    {"PLS_Pulse_One_Post_Active_Level", {}, 0, 0, 100, L53, L54},                                // 0x110068
    {"PLS_Pulse_Two_Post_Active_Level", {}, 0, 0, 101, L53, L54},                                // 0x110069
    {"Safe_Torque_Off", {}, 0, 0, 85, L53, L54},                                                 // 0x11006A
    {"Active_Motion_Interrrupt_Mask", {}, 0, 0, 102, L54, L54},                                  // 0x11006B
};

// Returns the field number of a mask in one layout, or 0 if the layout lacks it.
// Homing_Active_Mask gives 47 in L11, 46 in L29 and 45 in L45: each time a mask before it in the
// message had dropped out or been renumbered.
constexpr uint8_t SubIndexIn(const MaskRow& row, std::size_t column)
{
    // The span is tested first, since a row can hold a number for a numbering that it joins late
    // or leaves early.
    if (column < row.first || column > row.last)
        return 0;
    // L11 and L29 are the last columns of the first two numberings. A new column placed between
    // existing ones falls into a numbering by its position alone.
    if (column <= L11)
        return row.subBefore22;
    // A 0 here also means absent: the numbering has no place for the mask even if its span were to
    // cover the layout.
    return column <= L29 ? row.subFrom22 : row.subFrom45;
}

// Sizes the array that ColumnRows returns and sets the upper bound for the numbering check. L1
// gives 48, and L54 gives 102 of the 108 masks, as six have ended by then.
constexpr std::size_t MaskCountIn(std::size_t column)
{
    std::size_t n = 0;
    for (const MaskRow& row : kRows)
        n += SubIndexIn(row, column) != 0 ? 1 : 0;
    return n;
}

// Every layout numbers its fields 1 to N without gaps or repeats.
constexpr bool NumberedWithoutGaps(std::size_t column)
{
    // Exactly n rows have a non-zero number. If each number from 1 to n has one holder, all n rows
    // are used up, so no row can hold a number above n and there is no need to look for one.
    const std::size_t n = MaskCountIn(column);
    for (std::size_t sub = 1; sub <= n; ++sub) {
        std::size_t holders = 0;
        for (const MaskRow& row : kRows)
            holders += SubIndexIn(row, column) == sub ? 1 : 0;
        // No holder means a gap and two mean a repeat. If Enable_Gain_Set1 were extended to L53,
        // it would meet Safe_Torque_Off at 85 and the check would end here.
        if (holders != 1)
            return false;
    }
    return true;
}

constexpr bool EveryLayoutNumberedWithoutGaps()
{
    // kColumns is the last enumerator and so equals the number of layouts, which brings a newly
    // added column into the check by itself.
    for (std::size_t column = 0; column < kColumns; ++column)
        if (!NumberedWithoutGaps(column))
            return false;
    return true;
}
// Runs during compilation, so a wrong number or span in kRows breaks the build instead of shifting
// fields in a message. It checks the numbering only: two masks whose numbers are swapped would
// still pass.
static_assert(EveryLayoutNumberedWithoutGaps());

// The range is that of an unsigned 16-bit word, so any combination of the 16 output bits is
// accepted.
constexpr LayoutRow kCommon =
    Row().Object(0x205A, 0x5A).Access(3).Scale(1.0).Unit(1).Section("I/O Section").Range(0, 65535);

// The rows of one column, in code order.
template <std::size_t Column>
consteval std::array<LayoutRow, MaskCountIn(Column)> ColumnRows()
{
    // MaskCountIn and the loop both rely on SubIndexIn being non-zero, so the array is filled
    // exactly. In L22, for instance, 0x11000E and 0x11000F are passed over, and the row of
    // 0x110010 lands at index 14 while its sub-index is 19.
    std::array<LayoutRow, MaskCountIn(Column)> rows{};
    std::size_t i = 0;
    for (uint32_t code = 0; code < B::kMaskCount; ++code) {
        const MaskRow& m = kRows[code];
        const uint8_t sub = SubIndexIn(m, Column);
        if (sub == 0)
            continue;
        // The sub-index is set explicitly because the rows run in code order: 0x110019 comes after
        // 0x110018 but is field 14, against 27.
        const LayoutRow row = Row(0x110000 + code).Sub(sub);
        // The second test is needed because L10 also holds masks without a key of their own for
        // that level, and these take the usual branch. Code 0x110053 is field 82 in both L10 and
        // L11, but its key is "Capture One" in the first and "Capture_One" in the second. This
        // branch offers no alias; the three masks concerned have none.
        if (Column == L10 && !m.level10Key.empty())
            rows[i++] = row.Keys(m.level10Key);
        else
            rows[i++] = m.alias.empty() ? row.Keys(m.key) : row.Keys(m.key, m.alias);
    }
    return rows;
}

// A column is turned into a layout once, however many levels name it. kLevels uses L11 for levels
// 11 and 24, and L22 for 22 and 25, so a change to either column reaches both levels.
template <std::size_t Column>
constexpr auto kLayout = MakeLayout(kCommon, ColumnRows<Column>());

// Level 24 stands for a firmware between those of 21 and 22 and keeps the
// masks of level 11; level 25 brings back those of 22.
constexpr LayoutLevel kLevels[] = {
    {1, kLayout<L1>},   {4, kLayout<L4>},   {6, kLayout<L6>},   {10, kLayout<L10>}, {11, kLayout<L11>},
    {22, kLayout<L22>}, {24, kLayout<L11>}, {25, kLayout<L22>}, {29, kLayout<L29>}, {45, kLayout<L45>},
    {49, kLayout<L49>}, {51, kLayout<L51>}, {52, kLayout<L52>}, {53, kLayout<L53>}, {54, kLayout<L54>},
};

// The designated names tie each table to its role. The members cover every code, the levels only
// choose among them, so a code used in a layout has to lie within the 108 declared in kMembers.
constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

// The masks of the drive's faults and of the commanded inhibit and disable
// start with the last output assigned.
constexpr uint32_t kLastOutputCodes[] = {0x01, 0x02, 0x03, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0E, 0x12, 0x56};

}  // namespace digital_output_data
}  // namespace

// The order matters: the base class is constructed first, then the initializer in the class sets
// all masks to 0, and only then does the body run. The base constructor therefore cannot see these
// starting values.
CDigitalOutputData::CDigitalOutputData() : CParameterData(digital_output_data::kTables)
{
    // The codes are offsets from 0x110000 and serve directly as indexes, so each must stay below
    // kMaskCount; the largest, 0x56, is 86. 0x8000 is bit 15, which stands for output 16. The list
    // is applied without regard to level: 0x0E exists up to L11 and 0x56 from L22, both as field
    // 17, so that field starts with the same value in either case.
    for (const uint32_t code : digital_output_data::kLastOutputCodes)
        masks[code] = 0x8000;
}
