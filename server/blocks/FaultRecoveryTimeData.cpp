/*
 * Describes to CParameterData where each recovery time sits in the drive's message and which key
 * names it. One table holds a row per event with a column of sub-indices per layout; EventLayout
 * picks a column, and kLevels says from which level that layout applies. A 0 in a column means
 * that the event is not in that layout. The array index stays the same at all levels while the
 * sub-index moves, so code works with the index and leaves the sub-index to the tables.
 */
#include "server/blocks/FaultRecoveryTimeData.h"

#include "server/blocks/ArrayMembers.h"
#include "server/blocks/EventHandlingRows.h"

namespace {
namespace fault_recovery_time_data {

using B = CFaultRecoveryTimeData;
using event_rows::Keys;

// Code of times[0]. The first column of a row is the offset from it, so row 0x2E stands for code
// 0x30002E.
constexpr uint32_t kFirstId = 0x300000;
constexpr uint32_t kObject = 0x2066;

// Members follow the array order, which is not the message order: at level 1 sub-index 17 is
// times[0x10], but 18 is times[0x17] and 20 is times[0x11].
constexpr auto kMembers = ArrayMembers<&B::times, B::kIndexCount>(kFirstId, wire::kU16, wire::kU16);

// Sub-index per layout: levels 1, 4, 6, 12 (and 24), 22, 25, 50. Indices
// 0x1E and 0x1F have no row at any level. The broken-wire event carries
// another key at level 25 than from level 50 on, hence its two rows.
constexpr event_rows::Row<7> kRows[] = {
    {0x00, Keys("Recovery_Time_Motor_Over_Temperature"), {1, 1, 1, 1, 1, 1, 1}},
    {0x01, Keys("Recovery_Time_Feedback_Sensor_Error"), {2, 2, 2, 2, 2, 2, 2}},
    {0x02, Keys("Recovery_Time_Log_Entry_Missed"), {3, 3, 3, 3, 3, 3, 3}},
    {0x03, Keys("Recovery_Time_Commanded_Inhibit"), {4, 4, 4, 0, 0, 0, 0}},
    {0x04, Keys("Recovery_Time_User_Digital_Input_Inhibit"), {5, 5, 5, 4, 0, 0, 0}},
    {0x05, Keys("Recovery_Time_Positive_Torque_Inhibit"), {6, 6, 6, 5, 5, 5, 5}},
    {0x06, Keys("Recovery_Time_Negative_Torque_Inhibit"), {7, 7, 7, 6, 6, 6, 6}},
    {0x07, Keys("Recovery_Time_Current_Limiting_Active"), {8, 8, 8, 7, 7, 7, 7}},
    {0x08, Keys("Recovery_Time_Continuous_Current_Limiting_Active"), {9, 9, 9, 8, 8, 8, 8}},
    {0x09, Keys("Recovery_Time_Current_Loop_Saturated"), {10, 10, 10, 9, 9, 9, 9}},
    {0x0A, Keys("Recovery_Time_User_Under_Voltage"), {11, 11, 11, 10, 10, 10, 10}},
    {0x0B, Keys("Recovery_Time_User_Over_Voltage"), {12, 12, 12, 11, 11, 11, 11}},
    {0x0C, Keys("Recovery_Time_Nonsinusoidal_Commutation"), {13, 13, 13, 0, 0, 0, 0}},
    {0x0D, Keys("Recovery_Time_Phase_Detection"), {14, 14, 14, 0, 0, 0, 0}},
    {0x0E, Keys("Recovery_Time_Commanded_Brake"), {15, 15, 15, 0, 0, 0, 0}},
    {0x0F, Keys("Recovery_Time_User_Digital_Input_Brake"), {16, 16, 16, 12, 0, 0, 0}},
    {0x10, Keys("Recovery_Time_Shunt_Regulator_Active"), {17, 17, 17, 13, 13, 13, 13}},
    {0x11, Keys("Recovery_Time_At_Command"), {20, 20, 20, 16, 16, 16, 16}},
    {0x12, Keys("Recovery_Time_Zero_Speed"), {21, 21, 21, 17, 17, 17, 17}},
    {0x13, Keys("Recovery_Time_Velocity_Following_Error_Limit_Exceeded"), {22, 22, 22, 18, 18, 18, 18}},
    {0x14, Keys("Recovery_Time_Positive_Target_Velocity_Limit_Exceeded"), {23, 23, 23, 19, 19, 19, 19}},
    {0x15, Keys("Recovery_Time_Negative_Target_Velocity_Limit_Exceeded"), {24, 24, 24, 20, 20, 20, 20}},
    {0x16, Keys("Recovery_Time_Motor_Over_Speed"), {19, 19, 19, 15, 15, 15, 15}},
    {0x17, Keys("Recovery_Time_Command_Profiler_Active"), {18, 18, 18, 14, 14, 14, 14}},
    {0x18, Keys("Recovery_Time_Upper_Measured_Position_Limit_Exceeded"), {25, 25, 25, 21, 21, 21, 21}},
    {0x19, Keys("Recovery_Time_Lower_Measured_Position_Limit_Exceeded"), {26, 26, 26, 22, 22, 22, 22}},
    {0x1A, Keys("Recovery_Time_At_Home_Position"), {27, 27, 27, 23, 23, 23, 23}},
    {0x1B, Keys("Recovery_Time_Position_Following_Error_Limit_Exceeded"), {28, 28, 28, 24, 24, 24, 24}},
    {0x1C, Keys("Recovery_Time_Upper_Target_Position_Limit_Exceeded"), {29, 29, 29, 25, 25, 25, 25}},
    {0x1D, Keys("Recovery_Time_Lower_Target_Position_Limit_Exceeded"), {30, 30, 30, 26, 26, 26, 26}},
    {0x20, Keys("Recovery_Time_Load_Preset_Position"), {31, 31, 31, 0, 0, 0, 0}},
    {0x21, Keys("Recovery_Time_Load_Preset_Auxiliary_Command"), {32, 32, 32, 0, 0, 0, 0}},
    {0x22, Keys("Recovery_Time_Homing_Active"), {33, 33, 33, 0, 0, 0, 0}},
    {0x23, Keys("Recovery_Time_PVT_Buffer_Full"), {34, 34, 34, 27, 27, 27, 27}},
    {0x24, Keys("Recovery_Time_PVT_Buffer_Empty"), {35, 35, 35, 28, 28, 28, 28}},
    {0x25, Keys("Recovery_Time_PVT_Buffer_Threshold"), {36, 36, 36, 29, 29, 29, 29}},
    {0x26, Keys("Recovery_Time_PVT_Buffer_Failure"), {37, 37, 37, 30, 30, 30, 30}},
    {0x27, Keys("Recovery_Time_PVT_Buffer_Empty_Stop"), {38, 38, 38, 31, 31, 31, 31}},
    {0x28, Keys("Recovery_Time_PVT_Sequence_Number"), {0, 39, 39, 32, 32, 32, 32}},
    {0x29, Keys("Recovery_Time_Comm_Channel"), {0, 40, 40, 33, 33, 33, 33}},
    {0x2A, Keys("Recovery_Time_Commanded_Quick_Stop"), {0, 0, 41, 0, 0, 0, 0}},
    {0x2B, Keys("Recovery_Time_External_Quick_Stop"), {0, 0, 42, 34, 34, 34, 34}},
    {0x2C, Keys("Recovery_Time_User_Disable"), {0, 0, 0, 0, 4, 4, 4}},
    {0x2D, Keys("Recovery_Time_User_Aux_Disable"), {0, 0, 0, 0, 12, 12, 12}},
    {0x2E, Keys("Recovery_Time_Pwm_AndDirection_Broken_Wire"), {0, 0, 0, 0, 0, 35, 0}},
    {0x2E, Keys("Recovery_Time_Pwm_And_Direction_Broken_Wire"), {0, 0, 0, 0, 0, 0, 35}},
};

// The drive takes recovery times up to 32767 ms from level 50 on.
constexpr auto kLayout1 = event_rows::EventLayout<kRows, 0>(kFirstId, kObject, 65535);
// The second template argument is the column in kRows, counted from 0, not the level. This column
// adds indices 0x28 and 0x29 at sub-indices 39 and 40.
constexpr auto kLayout4 = event_rows::EventLayout<kRows, 1>(kFirstId, kObject, 65535);
constexpr auto kLayout6 = event_rows::EventLayout<kRows, 2>(kFirstId, kObject, 65535);
// Eight events drop out here and the later ones close the gaps, so the message shrinks from 42 to
// 34 values. Index 0x23, for example, moves from sub-index 34 to 27 because seven events before it
// are gone.
constexpr auto kLayout12 = event_rows::EventLayout<kRows, 3>(kFirstId, kObject, 65535);
// The message keeps its 34 values, but sub-index 4 now belongs to index 0x2C instead of 0x04, and
// sub-index 12 to 0x2D instead of 0x0F.
constexpr auto kLayout22 = event_rows::EventLayout<kRows, 4>(kFirstId, kObject, 65535);
constexpr auto kLayout25 = event_rows::EventLayout<kRows, 5>(kFirstId, kObject, 65535);
// Same sub-indices as level 25. Only the key of index 0x2E and the upper limit differ, so a time
// of 40000 ms is within range at level 25 but not here.
constexpr auto kLayout50 = event_rows::EventLayout<kRows, 6>(kFirstId, kObject, 32767);

// An entry holds until the next one begins. Level 24 goes back to the level 12 layout, so the
// level 22 layout serves 22 and 23 only; without the entry for 24, sub-indices 4 and 12 would be
// matched to the wrong events there.
constexpr LayoutLevel kLevels[] = {
    {1, kLayout1},   {4, kLayout4},   {6, kLayout6},   {12, kLayout12},
    {22, kLayout22}, {24, kLayout12}, {25, kLayout25}, {50, kLayout50},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace fault_recovery_time_data
}  // namespace

// The base constructor runs before times gets its start values, so it can't rely on them, and
// anything written to times that early would be overwritten.
CFaultRecoveryTimeData::CFaultRecoveryTimeData() : CParameterData(fault_recovery_time_data::kTables) {}
