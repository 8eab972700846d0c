/*
 * Maps the response time of each drive event onto the sub-index it has at a given feature level.
 * The rows hold one column per distinct layout, EventLayout turns a column into wire rows while
 * compiling, and the level table assigns the results to levels. A value passes through as one raw
 * word: nothing here separates the switch-off bit from the milliseconds. The codes and array slots
 * stay the same at every level, so only the columns change when events are renumbered.
 */
#include "server/blocks/FaultHandlerDelayParamData.h"

#include "server/blocks/ArrayMembers.h"
#include "server/blocks/EventHandlingRows.h"

namespace {
namespace fault_handler_delay_param_data {

using B = CFaultHandlerDelayParamData;
using event_rows::Keys;

// The row index is added to this, giving 0x35002B for the last event. The indices differ from
// those of the time-out windows: the digital input inhibit is 0x04 here and 0x02 there.
constexpr uint32_t kFirstId = 0x350000;
constexpr uint32_t kObject = 0x2064;

// All 0x2C slots become members, although no single layout uses more than 35 of them.
constexpr auto kMembers = ArrayMembers<&B::delays, B::kIndexCount>(kFirstId, wire::kU16, wire::kU16);

// Sub-index per layout: levels 1, 2, 4, 6, 12 (and 24), 22, 25 (and 50).
constexpr event_rows::Row<7> kRows[] = {
    {0x00, Keys("Response_Time_Motor_Over_Temperature"), {1, 1, 1, 1, 1, 1, 1}},
    {0x01, Keys("Response_Time_Feedback_Sensor_Error"), {2, 2, 2, 2, 2, 2, 2}},
    {0x02, Keys("Response_Time_Log_Entry_Missed"), {3, 3, 3, 3, 3, 3, 3}},
    {0x03, Keys("Response_Time_Commanded_Inhibit"), {4, 0, 0, 0, 0, 0, 0}},
    {0x04, Keys("Response_Time_User_Digital_Input_Inhibit"), {5, 4, 4, 4, 4, 0, 0}},
    {0x05,
     Keys("Response_Time_Positive_Limit", "Response_Time_Positive_Torque_Inhibit",
          "Response_Time_Positive_Torwue_Inhibit"),
     {6, 5, 5, 5, 5, 5, 5}},
    {0x06, Keys("Response_Time_Negative_Limit", "Response_Time_Negative_Torque_Inhibit"), {7, 6, 6, 6, 6, 6, 6}},
    {0x07, Keys("Response_Time_Current_Limiting_Active"), {8, 7, 7, 7, 7, 7, 7}},
    {0x08, Keys("Response_Time_Continuous_Current_Limiting_Active"), {9, 8, 8, 8, 8, 8, 8}},
    {0x09, Keys("Response_Time_Current_Loop_Saturated"), {10, 9, 9, 9, 9, 9, 9}},
    {0x0A, Keys("Response_Time_User_Under_Voltage"), {11, 10, 10, 10, 10, 10, 10}},
    {0x0B, Keys("Response_Time_User_Over_Voltage"), {12, 11, 11, 11, 11, 11, 11}},
    {0x0C, Keys("Response_Time_Nonsinusoidal_Commutation"), {13, 12, 12, 12, 0, 0, 0}},
    {0x0D, Keys("Response_Time_Phase_Detection"), {14, 0, 0, 0, 0, 0, 0}},
    {0x0E, Keys("Response_Time_Commanded_Brake"), {15, 0, 0, 0, 0, 0, 0}},
    {0x0F, Keys("Response_Time_User_Digital_Input_Brake"), {16, 13, 13, 13, 13, 0, 0}},
    {0x10, Keys("Response_Time_Shunt_Regulator_Active"), {17, 14, 14, 14, 14, 14, 14}},
    {0x11, Keys("Response_Time_Zero_Speed"), {20, 17, 17, 17, 17, 17, 17}},
    {0x12, Keys("Response_Time_At_Command"), {19, 16, 16, 16, 16, 16, 16}},
    {0x13, Keys("Response_Time_Velocity_Following_Error_Limit_Exceeded"), {21, 18, 18, 18, 18, 18, 18}},
    {0x14, Keys("Response_Time_Positive_Target_Velocity_limit_Exceeded"), {22, 19, 19, 19, 19, 19, 19}},
    {0x15, Keys("Response_Time_Negative_Target_Velocity_Limit_Exceeded"), {23, 20, 20, 20, 20, 20, 20}},
    {0x16, Keys("Response_Time_Command_Profiler_Active"), {18, 15, 15, 15, 15, 15, 15}},
    {0x17, Keys("Response_Time_At_Home_Position"), {24, 21, 21, 21, 21, 21, 21}},
    {0x18, Keys("Response_Time_Position_following_Error_Limit_Exceeded"), {25, 22, 22, 22, 22, 22, 22}},
    {0x19, Keys("Response_Time_Upper_Target_Position_Limit_Exceeded"), {26, 23, 23, 23, 23, 23, 23}},
    {0x1A, Keys("Response_Time_Lower_Target_Position_Limit_Exceeded"), {27, 24, 24, 24, 24, 24, 24}},
    {0x1B, Keys("Response_Time_Load_Preset_Position"), {28, 25, 25, 25, 0, 0, 0}},
    {0x1C, Keys("Response_Time_Load_Preset_Auxiliary_Command"), {29, 26, 26, 26, 0, 0, 0}},
    {0x1D, Keys("Response_Time_Homing_Active"), {30, 27, 27, 27, 0, 0, 0}},
    {0x1E, Keys("Response_Time_PVT_Buffer_Full"), {31, 28, 28, 28, 27, 27, 27}},
    {0x1F, Keys("Response_Time_PVT_Buffer_Empty"), {32, 29, 29, 29, 28, 28, 28}},
    {0x20, Keys("Response_Time_PVT_Buffer_Threshold"), {33, 30, 30, 30, 29, 29, 29}},
    {0x21, Keys("Response_Time_PVT_Buffer_Failure"), {34, 31, 31, 31, 30, 30, 30}},
    {0x22, Keys("Response_Time_PVT_Buffer_Empty_Stop"), {35, 32, 32, 32, 31, 31, 31}},
    {0x23, Keys("Response_Time_PVT_Sequence_Number"), {0, 0, 33, 33, 32, 32, 32}},
    {0x24, Keys("Response_Time_Comm_Channel"), {0, 0, 34, 34, 33, 33, 33}},
    {0x25, Keys("Response_Time_External_Quick_Stop"), {0, 0, 0, 35, 34, 34, 34}},
    {0x26, Keys("Response_Time_Motor_Over_Speed"), {0, 0, 0, 0, 12, 12, 12}},
    {0x27, Keys("Response_Time_Upper_Measured_Position_Limit_Exceeded"), {0, 0, 0, 0, 25, 25, 25}},
    {0x28, Keys("Response_Time_Lower_Measured_Position_Limit_Exceeded"), {0, 0, 0, 0, 26, 26, 26}},
    {0x29, Keys("Response_Time_User_Disable"), {0, 0, 0, 0, 0, 4, 4}},
    {0x2A, Keys("Response_Time_User_Aux_Disable"), {0, 0, 0, 0, 0, 13, 13}},
    {0x2B, Keys("Response_Time_Pwm_And_Direction_Broken_Wire"), {0, 0, 0, 0, 0, 0, 35}},
};

// The full 16 bits are needed because bit 15 is the switch-off flag: 32868 is 32768 + 100,
// switched off with 100 ms kept. A limit of 32767 would exclude the starting value 32768 that many
// events have.
constexpr uint32_t kMaximum = 65535;
constexpr auto kLayout1 = event_rows::EventLayout<kRows, 0>(kFirstId, kObject, kMaximum);
// Events 0x03, 0x0D and 0x0E leave, which moves up the ones behind them: the digital input inhibit
// goes from 5 to 4 and zero speed from 20 to 17.
constexpr auto kLayout2 = event_rows::EventLayout<kRows, 1>(kFirstId, kObject, kMaximum);
// Adds 0x23 and 0x24 at the end as 33 and 34.
constexpr auto kLayout4 = event_rows::EventLayout<kRows, 2>(kFirstId, kObject, kMaximum);
constexpr auto kLayout6 = event_rows::EventLayout<kRows, 3>(kFirstId, kObject, kMaximum);
// Four events leave and three come in among the old numbers, giving 34 rows. Sub-index 12 is motor
// over speed here, but nonsinusoidal commutation at level 6.
constexpr auto kLayout12 = event_rows::EventLayout<kRows, 4>(kFirstId, kObject, kMaximum);
// Sub-indices 4 and 13 pass to the disable events 0x29 and 0x2A. These have slots of their own, so
// the inhibit and brake times in 0x04 and 0x0F are not overwritten.
constexpr auto kLayout22 = event_rows::EventLayout<kRows, 5>(kFirstId, kObject, kMaximum);
constexpr auto kLayout25 = event_rows::EventLayout<kRows, 6>(kFirstId, kObject, kMaximum);

// Level 24 needs its own entry because it has the events of level 12, not those of level 22.
constexpr LayoutLevel kLevels[] = {
    {1, kLayout1},   {2, kLayout2},   {4, kLayout4},   {6, kLayout6},   {12, kLayout12},
    {22, kLayout22}, {24, kLayout12}, {25, kLayout25}, {50, kLayout25},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace fault_handler_delay_param_data
}  // namespace

CFaultHandlerDelayParamData::CFaultHandlerDelayParamData() : CParameterData(fault_handler_delay_param_data::kTables) {}
