/*
 * Maps the time-out windows, one array slot per drive event, onto the sub-indices that the feature
 * levels use for them. A row gives an event's key names and one cell per layout; EventLayout picks
 * a column, drops the events whose cell is 0 and produces the wire rows while compiling. An
 * event's code and slot stay fixed across the levels, while its sub-index may move. The level
 * table then assigns the layouts to levels, and the constructor passes the whole set to the base
 * class.
 */
#include "server/blocks/FaultElapsedTimeData.h"

#include "server/blocks/ArrayMembers.h"
#include "server/blocks/EventHandlingRows.h"

namespace {
namespace fault_elapsed_time_data {

using B = CFaultElapsedTimeData;
using event_rows::Keys;

// A row's index is added to this to give its code, so index 0x0B becomes 0x31000B.
constexpr uint32_t kFirstId = 0x310000;
// EventLayout takes the serial index from the low byte, here 0x67.
constexpr uint32_t kObject = 0x2067;

// Makes one member per slot, so kIndexCount has to cover the highest row index: 0x29 slots for
// 0x00 to 0x28.
constexpr auto kMembers = ArrayMembers<&B::windows, B::kIndexCount>(kFirstId, wire::kU16, wire::kU16);

// Sub-index per layout: levels 1, 4, 6, 12 (and 24), 22, 25 (and 50).
constexpr event_rows::Row<6> kRows[] = {
    {0x00, Keys("Time-out_Window_Motor_Over_Temperature"), {1, 1, 1, 1, 1, 1}},
    {0x01, Keys("Time-out_Window_Feedback_Sensor_Error"), {2, 2, 2, 2, 2, 2}},
    {0x02, Keys("Time-out_Window_User_Digital_Input_Inhibit"), {3, 3, 3, 3, 0, 0}},
    {0x03, Keys("Time-out_Window_Positive_Limit", "Time-out_Window_Positive_Torque_Inhibit"), {4, 4, 4, 4, 4, 4}},
    {0x04, Keys("Time-out_Window_Negative_Limit", "Time-out_Window_Negative_Torque_Inhibit"), {5, 5, 5, 5, 5, 5}},
    {0x05, Keys("Time-out_Window_Current_Limiting_Active"), {6, 6, 6, 6, 6, 6}},
    {0x06, Keys("Time-out_Window_Continuous_Current_Limiting_Active"), {7, 7, 7, 7, 7, 7}},
    {0x07, Keys("Time-out_Window_Current_Loop_Saturated"), {8, 8, 8, 8, 8, 8}},
    {0x08, Keys("Time-out_Window_UserUnder_Voltage"), {9, 9, 9, 9, 9, 9}},
    {0x09, Keys("Time-out_Window_User_Over_Voltage"), {10, 10, 10, 10, 10, 10}},
    {0x0A, Keys("Time-out_Window_Nonsinusoidal_Commutation"), {11, 11, 11, 0, 0, 0}},
    {0x0B, Keys("Time-out_Window_User_Digital_Input_Dynamic_Brake"), {13, 13, 13, 11, 0, 0}},
    {0x0C, Keys("Time-out_Window_Phase_Detection"), {12, 12, 12, 0, 0, 0}},
    {0x0D, Keys("Time-out_Window_Shunt_Regulator_Active"), {14, 14, 14, 12, 12, 12}},
    {0x0E, Keys("Time-out_Window_At_Command"), {17, 17, 17, 15, 15, 15}},
    {0x0F, Keys("Time-out_Window_Zero_Speed"), {18, 18, 18, 16, 16, 16}},
    {0x10, Keys("Time-out_Window_Velocity_Error_Limit_Exceeded"), {19, 19, 19, 17, 17, 17}},
    {0x11, Keys("Time-out_Window_Positive_Velocity_Limit_Exceeded"), {20, 20, 20, 18, 18, 18}},
    {0x12, Keys("Time-out_Window_Negative_Velocity_Limit_Exceeded"), {21, 21, 21, 19, 19, 19}},
    {0x13, Keys("Time-out_Window_Motor_Over_Speed"), {16, 16, 16, 14, 14, 14}},
    {0x14, Keys("Time-out_Window_Command_Profiler_Active"), {15, 15, 15, 13, 13, 13}},
    {0x15, Keys("Time-out_Window_Upper_Measured_Position_Limit_Exceeded"), {22, 22, 22, 20, 20, 20}},
    {0x16, Keys("Time-out_Window_Lower_Measured_Position_Limit_Exceeded"), {23, 23, 23, 21, 21, 21}},
    {0x17, Keys("Time-out_Window_At_Home_Position"), {24, 24, 24, 22, 22, 22}},
    {0x18, Keys("Time-out_Window_Position_Following_Error_Limit_Exceeded"), {25, 25, 25, 23, 23, 23}},
    {0x19, Keys("Time-out_Window_Upper_Target_Position_Limit_Exceeded"), {26, 26, 26, 24, 24, 24}},
    {0x1A, Keys("Time-out_Window_Lower_Target_Position_Limit_Exceeded"), {27, 27, 27, 25, 25, 25}},
    {0x1B, Keys("Time-out_Window_Load_Preset_Position"), {28, 28, 28, 0, 0, 0}},
    {0x1C, Keys("Time-out_Window_Load_Preset_Auxiliary_Command"), {29, 29, 29, 0, 0, 0}},
    {0x1D, Keys("Time-out_Window_Homing_Active"), {30, 30, 30, 0, 0, 0}},
    {0x1E, Keys("Time-out_Window_PVT_Buffer_Full"), {31, 31, 31, 26, 26, 26}},
    {0x1F, Keys("Time-out_Window_PVT_Buffer_Empty"), {32, 32, 32, 27, 27, 27}},
    {0x20, Keys("Time-out_Window_PVT_Buffer_Threshold"), {33, 33, 33, 28, 28, 28}},
    {0x21, Keys("Time-out_Window_PVT_Buffer_Failure"), {34, 34, 34, 29, 29, 29}},
    {0x22, Keys("Time-out_Window_PVT_Buffer_Empty_Stop"), {35, 35, 35, 30, 30, 30}},
    {0x23, Keys("Time-out_Window_PVT_Sequence_Number"), {0, 36, 36, 31, 31, 31}},
    {0x24, Keys("Time-out_Window_Comm_Channel"), {0, 37, 37, 32, 32, 32}},
    {0x25, Keys("Time-out_Window_External_Quick_Stop"), {0, 0, 38, 33, 33, 33}},
    {0x26, Keys("Time-out_Window_User_Disable"), {0, 0, 0, 0, 3, 3}},
    {0x27, Keys("Time-out_Window_User_Aux_Disable"), {0, 0, 0, 0, 11, 11}},
    {0x28, Keys("Time-out_Window_Pwm_And_Direction_Broken_Wire"), {0, 0, 0, 0, 0, 34}},
};

// The drive takes windows up to 32767 ms from level 25 on.
constexpr auto kLayout1 = event_rows::EventLayout<kRows, 0>(kFirstId, kObject, 65535);
// Adds the PVT sequence number and the comm channel as 36 and 37 behind an unchanged numbering.
constexpr auto kLayout4 = event_rows::EventLayout<kRows, 1>(kFirstId, kObject, 65535);
constexpr auto kLayout6 = event_rows::EventLayout<kRows, 2>(kFirstId, kObject, 65535);
// Five events drop out and the rest close up, so 38 rows become 33. Sub-index 11 is the digital
// input dynamic brake here, where level 6 has nonsinusoidal commutation.
constexpr auto kLayout12 = event_rows::EventLayout<kRows, 3>(kFirstId, kObject, 65535);
// Events 0x26 and 0x27 take over sub-indices 3 and 11 from 0x02 and 0x0B; the other numbers stay
// as at level 12.
constexpr auto kLayout22 = event_rows::EventLayout<kRows, 4>(kFirstId, kObject, 65535);
// The lower maximum applies to the whole column, not just to the new event 0x28 at sub-index 34.
constexpr auto kLayout25 = event_rows::EventLayout<kRows, 5>(kFirstId, kObject, 32767);

// Level 24 goes back to the layout of level 12, so it needs an entry of its own between 22 and 25.
constexpr LayoutLevel kLevels[] = {
    {1, kLayout1},   {4, kLayout4},   {6, kLayout6},   {12, kLayout12},
    {22, kLayout22}, {24, kLayout12}, {25, kLayout25}, {50, kLayout25},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace fault_elapsed_time_data
}  // namespace

CFaultElapsedTimeData::CFaultElapsedTimeData() : CParameterData(fault_elapsed_time_data::kTables) {}
