/*
 * Describes to CParameterData the maximum number of recoveries per event: its code, its keys and
 * its sub-index at each level. It works from one table with a column per layout, in which 0 leaves
 * the event out; EventLayout turns a column into a layout, and kLevels assigns the layouts to
 * levels. The indices are this block's own and do not match those of the recovery times: the
 * broken-wire event is 0x32 here and 0x2E there. Code that pairs the two settings of an event must
 * therefore look up each index separately.
 */
#include "server/blocks/FaultRetryParamData.h"

#include "server/blocks/ArrayMembers.h"
#include "server/blocks/EventHandlingRows.h"

namespace {
namespace fault_retry_param_data {

using B = CFaultRetryParamData;
using event_rows::Keys;

// Code of recoveries[0]; row 0x33 thus stands for code 0x2B0033.
constexpr uint32_t kFirstId = 0x2B0000;
constexpr uint32_t kObject = 0x2068;

// The rows reach index 0x33, so kIndexCount must be at least 0x34 for each row to have its member.
// A new event needs room in the array as well as a row.
constexpr auto kMembers = ArrayMembers<&B::recoveries, B::kIndexCount>(kFirstId, wire::kU16, wire::kU16);

// Sub-index per layout: levels 1, 4, 6, 12 (and 24), 22, 25, 54. The
// hardware and commutation faults lead the message. Index 0x24 has no row
// at any level.
constexpr event_rows::Row<7> kRows[] = {
    {0x00, Keys("Maximum_Recoveries_Short_Circuit"), {1, 1, 1, 1, 1, 1, 1}},
    {0x01, Keys("Maximum_Recoveries_Hard_Under_Voltage"), {2, 2, 2, 2, 2, 2, 2}},
    {0x02, Keys("Maximum_Recoveries_Hard_Over_Voltage"), {3, 3, 3, 3, 3, 3, 3}},
    {0x03, Keys("Maximum_Recoveries_Drive_Over_Temperature"), {4, 4, 4, 4, 4, 4, 4}},
    {0x04, Keys("Maximum_Recoveries_Commutation_State_Error"), {5, 5, 5, 5, 5, 5, 5}},
    {0x05, Keys("Maximum_Recoveries_Phase_Synchronization_Error"), {6, 6, 6, 6, 6, 6, 6}},
    {0x06, Keys("Maximum_Recoveries_Motor_Over_Temperature"), {7, 7, 7, 7, 7, 7, 7}},
    {0x07, Keys("Maximum_Recoveries_Log_Entry_Missed"), {10, 10, 10, 10, 10, 10, 10}},
    {0x08, Keys("Maximum_Recoveries_User_Digital_Input_Inhibit"), {11, 11, 11, 11, 0, 0, 0}},
    {0x09,
     Keys("Maximum_Recoveries_Positive_Limit", "Maximum_Recoveries_Positive_Torque_Inhibit"),
     {12, 12, 12, 12, 12, 12, 12}},
    {0x0A,
     Keys("Maximum_Recoveries_Negative_Limit", "Maximum_Recoveries_Negative_Torque_Inhibit"),
     {13, 13, 13, 13, 13, 13, 13}},
    {0x0B, Keys("Maximum_Recoveries_Current_Limiting_Active"), {14, 14, 14, 14, 14, 14, 14}},
    {0x0C, Keys("Maximum_Recoveries_Continuous_Current_Limiting_Active"), {15, 15, 15, 15, 15, 15, 15}},
    {0x0D, Keys("Maximum_Recoveries_Current_Loop_Saturated"), {16, 16, 16, 16, 16, 16, 16}},
    {0x0E, Keys("Maximum_Recoveries_User_Under_Voltage"), {17, 17, 17, 17, 17, 17, 17}},
    {0x0F, Keys("Maximum_Recoveries_User_Over_Voltage"), {18, 18, 18, 18, 18, 18, 18}},
    {0x10, Keys("Maximum_Recoveries_Nonsinusoidal_Commutation"), {19, 19, 19, 0, 0, 0, 0}},
    {0x11, Keys("Maximum_Recoveries_Phase_Detection"), {20, 20, 20, 0, 0, 0, 0}},
    {0x12, Keys("Maximum_Recoveries_User_Digital_Input_Brake"), {21, 21, 21, 19, 0, 0, 0}},
    {0x13, Keys("Maximum_Recoveries_Feedback_Sensor_Error"), {9, 9, 9, 9, 9, 9, 9}},
    {0x14, Keys("Maximum_Recoveries_Shunt_Regulator_Active"), {22, 22, 22, 20, 20, 20, 20}},
    {0x15, Keys("Maximum_Recoveries_Phase_Detection_Failure"), {8, 8, 8, 8, 8, 8, 8}},
    {0x16, Keys("Maximum_Recoveries_Zero_Speed"), {27, 27, 27, 24, 24, 24, 24}},
    {0x17, Keys("Maximum_Recoveries_At_Command"), {26, 26, 26, 23, 23, 23, 23}},
    {0x18, Keys("Maximum_Recoveries_Velocity_Following_Error_limit_Exceeded"), {28, 28, 28, 25, 25, 25, 25}},
    {0x19, Keys("Maximum_Recoveries_Positive_Target_Velocity_Limit_Exceeded"), {29, 29, 29, 26, 26, 26, 26}},
    {0x1A, Keys("Maximum_Recoveries_Negative_Target_Velocity_Limit_Exceeded"), {30, 30, 30, 27, 27, 27, 27}},
    {0x1B, Keys("Maximum_Recoveries_Motor_Over_Speed"), {25, 25, 25, 22, 22, 22, 22}},
    {0x1C, Keys("Maximum_Recoveries_Phase_Detection_Complete"), {23, 23, 23, 0, 0, 0, 0}},
    {0x1D, Keys("Maximum_Recoveries_Command_Profiler_Active"), {24, 24, 24, 21, 21, 21, 21}},
    {0x1E, Keys("Maximum_Recoveries_Upper_Measured_Position_Limit_Exceeded"), {31, 31, 31, 28, 28, 28, 28}},
    {0x1F, Keys("Maximum_Recoveries_Lower_Measured_Position_Limit_Exceeded"), {32, 32, 32, 29, 29, 29, 29}},
    {0x20, Keys("Maximum_Recoveries_At_Home_Position"), {33, 33, 33, 30, 30, 30, 30}},
    {0x21, Keys("Maximum_Recoveries_Position_Following_Error_Limit_Exceeded"), {34, 34, 34, 31, 31, 31, 31}},
    {0x22, Keys("Maximum_Recoveries_Upper_Target_Position_Limit_Exceeded"), {35, 35, 35, 32, 32, 32, 32}},
    {0x23, Keys("Maximum_Recoveries_Lower_Target_Position_Limit_Exceeded"), {36, 36, 36, 33, 33, 33, 33}},
    {0x25, Keys("Maximum_Recoveries_Load_Preset_Position"), {37, 37, 37, 0, 0, 0, 0}},
    {0x26, Keys("Maximum_Recoveries_Load_Preset_Auxiliary_Command"), {38, 38, 38, 0, 0, 0, 0}},
    {0x27, Keys("Maximum_Recoveries_PVT_Buffer_Full"), {39, 39, 39, 34, 34, 34, 34}},
    {0x28, Keys("Maximum_Recoveries_PVT_Buffer_Empty"), {40, 40, 40, 35, 35, 35, 35}},
    {0x29, Keys("Maximum_Recoveries_PVT_Buffer_Threshold"), {41, 41, 41, 36, 36, 36, 36}},
    {0x2A, Keys("Maximum_Recoveries_PVT_Buffer_Failure"), {42, 42, 42, 37, 37, 37, 37}},
    {0x2B, Keys("Maximum_Recoveries_PVT_Buffer_Empty_Stop"), {43, 43, 43, 38, 38, 38, 38}},
    {0x2C, Keys("Maximum_Recoveries_PVT_Sequence_Number"), {0, 44, 44, 39, 39, 39, 39}},
    {0x2D, Keys("Maximum_Recoveries_Comm_Channel"), {0, 45, 45, 40, 40, 40, 40}},
    {0x2E, Keys("Maximum_Recoveries_Homing_Complete"), {0, 46, 46, 0, 0, 0, 0}},
    {0x2F, Keys("Maximum_Recoveries_External_Quick_Stop"), {0, 0, 47, 41, 41, 41, 41}},
    {0x30, Keys("Maximum_Recoveries_User_Disable"), {0, 0, 0, 0, 11, 11, 11}},
    {0x31, Keys("Maximum_Recoveries_User_Aux_Disable"), {0, 0, 0, 0, 19, 19, 19}},
    {0x32, Keys("Maximum_Recoveries_Pwm_And_Direction_Broken_Wire"), {0, 0, 0, 0, 0, 42, 42}},
    {0x33, Keys("Maximum_Recoveries_Motion_Engine_Fault"), {0, 0, 0, 0, 0, 0, 43}},
};

// The largest value that 16 bits hold. It applies to all layouts here, while the recovery times
// have a lower limit from level 50 on.
constexpr uint32_t kMaximum = 65535;
// Column 0 has 43 values. They are not in index order: sub-index 8 is index 0x15, 9 is 0x13 and 10
// is 0x07.
constexpr auto kLayout1 = event_rows::EventLayout<kRows, 0>(kFirstId, kObject, kMaximum);
// Adds indices 0x2C to 0x2E at sub-indices 44 to 46; the first 43 stay where they are.
constexpr auto kLayout4 = event_rows::EventLayout<kRows, 1>(kFirstId, kObject, kMaximum);
constexpr auto kLayout6 = event_rows::EventLayout<kRows, 2>(kFirstId, kObject, kMaximum);
// Six events drop out and the rest move up, which takes the message from 47 values to 41. Index
// 0x12 moves from sub-index 21 to 19 because 0x10 and 0x11 before it are gone, and 0x2F moves from
// 47 to 41.
constexpr auto kLayout12 = event_rows::EventLayout<kRows, 3>(kFirstId, kObject, kMaximum);
// Still 41 values, but two places change hands: sub-index 11 goes from index 0x08 to 0x30, and 19
// from 0x12 to 0x31. The values at the old indices are not part of this message.
constexpr auto kLayout22 = event_rows::EventLayout<kRows, 4>(kFirstId, kObject, kMaximum);
constexpr auto kLayout25 = event_rows::EventLayout<kRows, 5>(kFirstId, kObject, kMaximum);
// Index 0x33 follows at sub-index 43, after 0x32, which has had 42 since level 25. Nothing else
// moves.
constexpr auto kLayout54 = event_rows::EventLayout<kRows, 6>(kFirstId, kObject, kMaximum);

// The number in a layout's name is the level where it first applies, and level 24 reuses
// kLayout12. A change to column 3 of kRows therefore affects levels 12 to 21 and level 24 alike. A
// new layout needs a column in each row, a larger Row count and an entry here in ascending order.
constexpr LayoutLevel kLevels[] = {
    {1, kLayout1},   {4, kLayout4},   {6, kLayout6},   {12, kLayout12},
    {22, kLayout22}, {24, kLayout12}, {25, kLayout25}, {54, kLayout54},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace fault_retry_param_data
}  // namespace

// The tables are compile-time constants, so they are ready even for an object built during static
// initialization, and all objects of this class are built from the same ones.
CFaultRetryParamData::CFaultRetryParamData() : CParameterData(fault_retry_param_data::kTables) {}
