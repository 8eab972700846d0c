/*
 * Maps the action chosen for each drive event onto the sub-index and the set of accepted codes
 * that a feature level gives it. The member table covers the action slots except for one gap; each
 * row then pairs a sub-index with a code list per layout, and EventLayout turns the columns into
 * wire rows while compiling. The constructor passes the tables to the base class. Apart from that,
 * one query scans the stored actions for the codes 8 to 11.
 */
#include "server/blocks/FaultHandlerParamData.h"

#include <array>
#include <utility>

#include "server/blocks/EventHandlingRows.h"
#include "server/params/ParameterTables.h"

namespace {
namespace fault_handler_param_data {

using B = CFaultHandlerParamData;
using event_rows::Keys;

constexpr uint32_t kFirstId = 0x280000;
constexpr uint32_t kObject = 0x2065;

// Index 0x0C is skipped: the member list runs 0x00..0x0B, then 0x0D..0x39.
constexpr uint32_t IndexOf(std::size_t position)
{
    // Positions run without a gap while indices skip 0x0C: position 0x0B gives 0x0B, 0x0C gives
    // 0x0D, and the last one, 0x38, gives 0x39.
    return position < 0x0C ? position : position + 1;
}

template <std::size_t... I>
consteval std::array<MemberDecl, sizeof...(I)> ActionMembers(std::index_sequence<I...>)
{
    // The same IndexOf result goes into the code and the array slot, so actions[n] holds code
    // 0x280000 + n behind the gap as well.
    return {MemberDecl{kFirstId + IndexOf(I), wire::kU16, wire::kU16, MemberAt<&B::actions>(IndexOf(I))}...};
}

// One less than the slot count, as slot 0x0C has no code.
constexpr auto kMembers = ActionMembers(std::make_index_sequence<B::kIndexCount - 1>());

// The action codes each event accepts. A value outside the list is written
// to a project as the list's first code, so every list keeps its order.
constexpr ValueCell kA[] = {0, 1, 2, 3, 4, 8, 9};
// The general lists grow with the level: level 4 brings 5, 6 and 7, level 6 brings 10 and level 22
// brings 11. Level 24 uses the column of level 12 and so has no 11. The cells below hold only a
// span of these arrays, which therefore have to outlive them.
constexpr ValueCell kB[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr ValueCell kC[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr ValueCell kD[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// Leaves no choice: another value is written to a project as 0.
constexpr ValueCell kNone[] = {0};
constexpr ValueCell kStops[] = {0, 5, 6, 7};
constexpr ValueCell kLoggedTo10[] = {0, 1, 4, 5, 6, 7, 8, 9, 10};
constexpr ValueCell kLoggedTo11[] = {0, 1, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr ValueCell kInhibits[] = {1, 8, 10};
// 2 stands first and is the fallback, so a stored 7 is written as 2. 0 is not accepted for the
// limit events.
constexpr ValueCell kPositive[] = {2, 5};
constexpr ValueCell kNegative[] = {3, 6};
// The three kQuiet lists are the general ones without 2, 3, 5, 6 and 7.
constexpr ValueCell kQuietTo9[] = {0, 1, 4, 8, 9};
constexpr ValueCell kQuietTo10[] = {0, 1, 4, 8, 9, 10};
constexpr ValueCell kQuietTo11[] = {0, 1, 4, 8, 9, 10, 11};
// The three kStop lists are the kQuiet ones without 0, so their fallback is 1 instead of 0.
constexpr ValueCell kStopTo9[] = {1, 4, 8, 9};
constexpr ValueCell kStopTo10[] = {1, 4, 8, 9, 10};
constexpr ValueCell kStopTo11[] = {1, 4, 8, 9, 10, 11};
constexpr ValueCell kDriveFault[] = {1, 10};
// 4 and 11 are appended behind the codes of kDriveFault, which keeps 1 as the fallback. Only the
// first place matters for that.
constexpr ValueCell kDriveFaultOrBrake[] = {1, 10, 4, 11};
constexpr ValueCell kDynamicBrakes[] = {4, 9};
// 12 and 15 are in no other list and apply at levels 6 and 11 only. A 10 stored for this event is
// written there as 12.
constexpr ValueCell kPhaseDetect6[] = {12, 15};
// The same codes as kDriveFault in the other order, so the two lists cannot be merged: a value
// outside falls back to 10 here and to 1 there. A 12 left over from level 11 is written as 10.
// kPhaseDetect22 relates to kDriveFaultOrBrake in the same way.
constexpr ValueCell kPhaseDetect12[] = {10, 1};
constexpr ValueCell kPhaseDetect22[] = {10, 1, 4, 11};
// The codes of kInhibits, then those of kDynamicBrakes, then 11. Sorting would not change the
// fallback 1, but moving another code to the front would.
constexpr ValueCell kDisables[] = {1, 8, 10, 4, 9, 11};

using C = event_rows::Cell;

// Sub-index and accepted codes per layout: levels 1, 4, 6, 11, 12 (and 24),
// 22, 25. Indices 0x0B and 0x0D to 0x0F have no row at any level.
constexpr event_rows::Row<7> kRows[] = {
    {0x00,
     Keys("Event_Action_Motor_Over_Temperature"),
     {C{5, kA}, C{5, kB}, C{5, kC}, C{5, kC}, C{5, kC}, C{5, kD}, C{5, kD}}},
    {0x01,
     Keys("Event_Action_Log_Entry_Missed"),
     {C{7, kNone}, C{7, kStops}, C{7, kNone}, C{7, kNone}, C{7, kNone}, C{7, kLoggedTo11}, C{7, kLoggedTo11}}},
    {0x02,
     Keys("Event_Action_Commanded_Inhibit"),
     {C{}, C{}, C{43, kInhibits}, C{43, kInhibits}, C{43, kInhibits}, C{}, C{}}},
    {0x03,
     Keys("Event_Action_User_Inhibit"),
     {C{}, C{}, C{44, kInhibits}, C{44, kInhibits}, C{44, kInhibits}, C{}, C{}}},
    {0x04,
     Keys("Event_Action_Positive_Limit"),
     {C{}, C{34, kPositive}, C{34, kPositive}, C{34, kPositive}, C{34, kPositive}, C{34, kPositive}, C{34, kPositive}}},
    {0x05,
     Keys("Event_Action_Negative_Limit"),
     {C{}, C{35, kNegative}, C{35, kNegative}, C{35, kNegative}, C{35, kNegative}, C{35, kNegative}, C{35, kNegative}}},
    {0x06,
     Keys("Event_Action_Current_Limiting_Active"),
     {C{8, kA}, C{8, kB}, C{8, kC}, C{8, kC}, C{8, kC}, C{8, kD}, C{8, kD}}},
    {0x07,
     Keys("Event_Action_Continuous_Current_Limiting_Active"),
     {C{9, kA}, C{9, kB}, C{9, kC}, C{9, kC}, C{9, kC}, C{9, kD}, C{9, kD}}},
    {0x08,
     Keys("Event_Action_Current_Loop_Saturated"),
     {C{10, kA}, C{10, kB}, C{10, kC}, C{10, kC}, C{10, kC}, C{10, kD}, C{10, kD}}},
    {0x09,
     Keys("Event_Action_User_Under_Voltage"),
     {C{11, kA}, C{11, kB}, C{11, kC}, C{11, kC}, C{11, kC}, C{11, kD}, C{11, kD}}},
    {0x0A,
     Keys("Event_Action_User_Over_Voltage"),
     {C{12, kA}, C{12, kB}, C{12, kC}, C{12, kC}, C{12, kC}, C{12, kD}, C{12, kD}}},
    {0x10,
     Keys("Event_Action_Feedback_Sensor_Error"),
     {C{6, kA}, C{6, kB}, C{6, kLoggedTo10}, C{6, kLoggedTo10}, C{6, kLoggedTo10}, C{6, kLoggedTo11},
      C{6, kLoggedTo11}}},
    {0x11,
     Keys("Event_Action_Shunt_regulator_Active"),
     {C{13, kQuietTo9}, C{13, kQuietTo9}, C{13, kQuietTo10}, C{13, kQuietTo10}, C{13, kQuietTo10}, C{13, kQuietTo11},
      C{13, kQuietTo11}}},
    {0x12,
     Keys("Event_Action_Zero_Speed"),
     {C{17, kA}, C{17, kB}, C{17, kNone}, C{17, kNone}, C{17, kNone}, C{17, kNone}, C{17, kNone}}},
    {0x13,
     Keys("Event_Action_At_Command"),
     {C{16, kA}, C{16, kB}, C{16, kC}, C{16, kC}, C{16, kC}, C{16, kD}, C{16, kD}}},
    {0x14,
     Keys("Event_Action_Velocity_Following_Error_Limit_Exceeded"),
     {C{18, kA}, C{18, kB}, C{18, kC}, C{18, kC}, C{18, kC}, C{18, kD}, C{18, kD}}},
    {0x15,
     Keys("Event_Action_Positive_Target_Velocity_Limit_Exceeded"),
     {C{19, kA}, C{19, kB}, C{19, kC}, C{19, kC}, C{19, kC}, C{19, kD}, C{19, kD}}},
    {0x16,
     Keys("Event_Action_Negative_Target_Velocity_Limit_Exceeded"),
     {C{20, kA}, C{20, kB}, C{20, kC}, C{20, kC}, C{20, kC}, C{20, kD}, C{20, kD}}},
    {0x17,
     Keys("Event_Action_Commutation_Sync_Fault"),
     {C{4, kQuietTo9}, C{4, kQuietTo9}, C{4, kQuietTo10}, C{4, kQuietTo10}, C{4, kQuietTo10}, C{4, kQuietTo11},
      C{4, kQuietTo11}}},
    {0x18,
     Keys("Event_Action_Parameter_Restore_Error"),
     {C{1, kStopTo9}, C{1, kStopTo9}, C{1, kStopTo10}, C{1, kStopTo10}, C{1, kStopTo10}, C{1, kStopTo11},
      C{1, kStopTo11}}},
    {0x19,
     Keys("Event_Action_Parameter_Save_Error"),
     {C{2, kStopTo9}, C{2, kStopTo9}, C{2, kStopTo10}, C{2, kStopTo10}, C{2, kStopTo10}, C{2, kStopTo11},
      C{2, kStopTo11}}},
    {0x1A,
     Keys("Event_Action_Commutation_State_Error"),
     {C{3, kStopTo9}, C{3, kStopTo9}, C{3, kStopTo10}, C{3, kStopTo10}, C{3, kStopTo10}, C{3, kStopTo11},
      C{3, kStopTo11}}},
    {0x1B,
     Keys("Event_Action_Motor_Over_Speed"),
     {C{15, kA}, C{15, kB}, C{15, kC}, C{15, kC}, C{15, kC}, C{15, kD}, C{15, kD}}},
    {0x1C,
     Keys("Event_Action_Command_Profiler_Active"),
     {C{14, kA}, C{14, kB}, C{14, kNone}, C{14, kNone}, C{14, kNone}, C{14, kNone}, C{14, kNone}}},
    {0x1D,
     Keys("Event_Action_Upper_Measured_Position_Limit_Exceeded"),
     {C{21, kA}, C{21, kB}, C{21, kC}, C{21, kC}, C{21, kC}, C{21, kD}, C{21, kD}}},
    {0x1E,
     Keys("Event_Action_Lower_Measured_Position_Limit_Exceeded"),
     {C{22, kA}, C{22, kB}, C{22, kC}, C{22, kC}, C{22, kC}, C{22, kD}, C{22, kD}}},
    {0x1F,
     Keys("Event_Action_At_Home_Position"),
     {C{23, kA}, C{23, kB}, C{23, kNone}, C{23, kNone}, C{23, kNone}, C{23, kNone}, C{23, kNone}}},
    {0x20,
     Keys("Event_Action_Position_Following_Error_Limit_Exceeded"),
     {C{24, kA}, C{24, kB}, C{24, kC}, C{24, kC}, C{24, kC}, C{24, kD}, C{24, kD}}},
    {0x21,
     Keys("Event_Action_Upper_Target_Position_Limit_Exceeded"),
     {C{25, kA}, C{25, kB}, C{25, kC}, C{25, kC}, C{25, kC}, C{25, kD}, C{25, kD}}},
    {0x22,
     Keys("Event_Action_Lower_Target_Position_Limit_Exceeded"),
     {C{26, kA}, C{26, kB}, C{26, kC}, C{26, kC}, C{26, kC}, C{26, kD}, C{26, kD}}},
    {0x23,
     Keys("Event_Action_PVT_Buffer_Full"),
     {C{27, kA}, C{27, kB}, C{27, kC}, C{27, kC}, C{27, kC}, C{27, kD}, C{27, kD}}},
    {0x24,
     Keys("Event_Action_PVT_Buffer_Empty"),
     {C{28, kA}, C{28, kB}, C{28, kC}, C{28, kC}, C{28, kC}, C{28, kD}, C{28, kD}}},
    {0x25,
     Keys("Event_Action_PVT_Buffer_Threshold"),
     {C{29, kA}, C{29, kB}, C{29, kC}, C{29, kC}, C{29, kC}, C{29, kD}, C{29, kD}}},
    {0x26,
     Keys("Event_Action_PVT_Buffer_Failure"),
     {C{30, kA}, C{30, kB}, C{30, kC}, C{30, kC}, C{30, kC}, C{30, kD}, C{30, kD}}},
    {0x27,
     Keys("Event_Action_PVT_Buffer_Empty_Stop"),
     {C{31, kA}, C{31, kB}, C{31, kC}, C{31, kC}, C{31, kC}, C{31, kD}, C{31, kD}}},
    {0x28,
     Keys("Event_Action_PVT_Sequence_Number"),
     {C{}, C{32, kB}, C{32, kC}, C{32, kC}, C{32, kC}, C{32, kD}, C{32, kD}}},
    {0x29, Keys("Event_Action_Comm_Channel"), {C{}, C{33, kB}, C{33, kC}, C{33, kC}, C{33, kC}, C{33, kD}, C{33, kD}}},
    {0x2A,
     Keys("Event_Action_Drive_Reset"),
     {C{}, C{}, C{36, kDriveFault}, C{36, kDriveFault}, C{36, kDriveFault}, C{36, kDriveFault}, C{36, kDriveFault}}},
    {0x2B,
     Keys("Event_Action_Internal_Error"),
     {C{}, C{}, C{37, kDriveFault}, C{37, kDriveFault}, C{37, kDriveFault}, C{37, kDriveFault}, C{37, kDriveFault}}},
    {0x2C,
     Keys("Event_Action_Short_Circuit"),
     {C{}, C{}, C{38, kDriveFault}, C{38, kDriveFault}, C{38, kDriveFault}, C{38, kDriveFault}, C{38, kDriveFault}}},
    {0x2D,
     Keys("Event_Action_Over_Current"),
     {C{}, C{}, C{39, kDriveFault}, C{39, kDriveFault}, C{39, kDriveFault}, C{39, kDriveFault}, C{39, kDriveFault}}},
    {0x2E,
     Keys("Event_Action_Drive_Under_Voltage"),
     {C{}, C{}, C{40, kDriveFault}, C{40, kDriveFault}, C{40, kDriveFault}, C{40, kDriveFaultOrBrake},
      C{40, kDriveFaultOrBrake}}},
    {0x2F,
     Keys("Event_Action_Drive_Over_Voltage"),
     {C{}, C{}, C{41, kDriveFault}, C{41, kDriveFault}, C{41, kDriveFault}, C{41, kDriveFault}, C{41, kDriveFault}}},
    {0x30,
     Keys("Event_Action_Drive_Over_Temp"),
     {C{}, C{}, C{42, kDriveFault}, C{42, kDriveFault}, C{42, kDriveFault}, C{42, kDriveFaultOrBrake},
      C{42, kDriveFaultOrBrake}}},
    {0x31,
     Keys("Event_Action_Commanded_Dynamic_Brake"),
     {C{}, C{}, C{45, kDynamicBrakes}, C{45, kDynamicBrakes}, C{45, kDynamicBrakes}, C{}, C{}}},
    {0x32,
     Keys("Event_Action_User_Dynamic_Brake"),
     {C{}, C{}, C{46, kDynamicBrakes}, C{46, kDynamicBrakes}, C{46, kDynamicBrakes}, C{}, C{}}},
    {0x33,
     Keys("Event_Action_Phase_Detect_Fault"),
     {C{}, C{}, C{47, kPhaseDetect6}, C{47, kPhaseDetect6}, C{47, kPhaseDetect12}, C{46, kPhaseDetect22},
      C{46, kPhaseDetect22}}},
    {0x34,
     Keys("Event_Action_Commanded_Positive_Limit_Fault"),
     {C{}, C{}, C{}, C{48, kPositive}, C{48, kPositive}, C{47, kPositive}, C{47, kPositive}}},
    {0x35,
     Keys("Event_Action_Commanded_Negative_Limit_Fault"),
     {C{}, C{}, C{}, C{49, kNegative}, C{49, kNegative}, C{48, kNegative}, C{48, kNegative}}},
    {0x36, Keys("Event_Action_Commanded_Disable"), {C{}, C{}, C{}, C{}, C{}, C{43, kDisables}, C{43, kDisables}}},
    {0x37, Keys("Event_Action_User_Disable"), {C{}, C{}, C{}, C{}, C{}, C{44, kDisables}, C{44, kDisables}}},
    {0x38, Keys("Event_Action_Aux_User_Disable"), {C{}, C{}, C{}, C{}, C{}, C{45, kDisables}, C{45, kDisables}}},
    {0x39, Keys("Event_Action_Pwm_And_Direction_Broken_Wire"), {C{}, C{}, C{}, C{}, C{}, C{}, C{49, kD}}},
};

// Every row names its accepted codes; the range is not used.
constexpr auto kLayout1 = event_rows::EventLayout<kRows, 0>(kFirstId, kObject, 0);
// The last argument is the range maximum for a cell without a list. With 0 such a cell would admit
// only the value 0, so a new row needs its list spelled out. This level adds sub-indices 32 to 35.
constexpr auto kLayout4 = event_rows::EventLayout<kRows, 1>(kFirstId, kObject, 0);
// Twelve events join as 36 to 47. Zero speed, command profiler and home position lose their choice
// of action and accept only 0 from here on.
constexpr auto kLayout6 = event_rows::EventLayout<kRows, 2>(kFirstId, kObject, 0);
constexpr auto kLayout11 = event_rows::EventLayout<kRows, 3>(kFirstId, kObject, 0);
// Differs from level 11 only in the list of the phase detect fault; the sub-indices are the same.
constexpr auto kLayout12 = event_rows::EventLayout<kRows, 4>(kFirstId, kObject, 0);
// Two inhibit and two brake events make room for three disable events, so the phase detect fault
// moves from 47 to 46 and the commanded limit faults to 47 and 48.
constexpr auto kLayout22 = event_rows::EventLayout<kRows, 5>(kFirstId, kObject, 0);
// The broken-wire event gets 49, which is the commanded negative limit fault at levels 11 and 12.
constexpr auto kLayout25 = event_rows::EventLayout<kRows, 6>(kFirstId, kObject, 0);

// Level 24 returns to the layout of level 12, where 43 to 46 are the inhibit and brake events
// again.
constexpr LayoutLevel kLevels[] = {
    {1, kLayout1},   {4, kLayout4},   {6, kLayout6},   {11, kLayout11},
    {12, kLayout12}, {22, kLayout22}, {24, kLayout12}, {25, kLayout25},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace fault_handler_param_data
}  // namespace

CFaultHandlerParamData::CFaultHandlerParamData() : CParameterData(fault_handler_param_data::kTables) {}

// Looks at the slots in memory whatever the level, and stops at the first match. Codes 12 and 15
// of the phase detect fault do not count: with no other match, 12 in slot 0x33 gives false and 10
// gives true.
bool CFaultHandlerParamData::UsesExtendedEventActions() const
{
    // Runs over slots, not over positions as the member table does, so the gap has to be skipped
    // by hand. Slots 0x0B, 0x0E and 0x0F are examined too, although no layout has a row for them.
    for (uint32_t index = 0; index < kIndexCount; ++index) {
        // 0x0C belongs to no code; 0x0D does not count.
        if (index == 0x0C || index == 0x0D)
            continue;
        // Both ends count. 8 and 9 are already accepted at level 1, 10 from level 6 and 11 from
        // level 22, so a true result does not by itself tell the level.
        if (actions[index] >= 8 && actions[index] <= 11)
            return true;
    }
    return false;
}
