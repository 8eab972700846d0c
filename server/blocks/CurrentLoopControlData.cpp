/*
 * Describes the current loop settings as compile-time tables and fills in feedback-dependent
 * commutation values. One table ties each parameter id to a member; small groups of rows give
 * keys, scales and limits and are joined into one layout per firmware level. The constructor hands
 * the finished tables to the base class. ResetValues and ApplyFeedbackDefaults then work directly
 * on the members, without going through the ids. Row order matters throughout, because a field's
 * position in its layout is its sub-index.
 */
#include "server/blocks/CurrentLoopControlData.h"

#include <algorithm>
#include <iterator>

#include "server/params/ParameterTables.h"

namespace {
namespace current_loop_control_data {

using B = CCurrentLoopControlData;

// The first type is the raw form and the second the form held in the member, so fractional
// settings travel as scaled integers and are kept as double. Ids 0x30013 and 0x3002C share
// synchronizationMode, so a new id does not need a new member. 0x30003 and 0x30004 are declared
// here but appear in no layout.
constexpr MemberDecl kMembers[] = {
    {0x30000, wire::kS16, wire::kDouble, Member<&B::torqueLoopProportionalGain>},
    {0x30001, wire::kS16, wire::kDouble, Member<&B::torqueLoopIntegralGain>},
    {0x30002, wire::kS16, wire::kDouble, Member<&B::torqueTargetOffset>},
    {0x30003, wire::kS16, wire::kDouble, Member<&B::fluxGainA>},
    {0x30004, wire::kS16, wire::kDouble, Member<&B::fluxGainB>},
    {0x30005, wire::kS16, wire::kDouble, Member<&B::fluxTargetOffset>},
    {0x30006, wire::kS16, wire::kDouble, Member<&B::peakCurrentLimit>},
    {0x30007, wire::kU16, wire::kU16, Member<&B::peakCurrentHoldTime>},
    {0x30008, wire::kS16, wire::kDouble, Member<&B::continuousCurrentLimit>},
    {0x30009, wire::kU16, wire::kU16, Member<&B::peakToContinuousTransitionTime>},
    {0x3000A, wire::kU16, wire::kU16, Member<&B::motorPolePairs>},
    {0x3000B, wire::kS16, wire::kDouble, Member<&B::ratedLineCurrent>},
    {0x3000C, wire::kS16, wire::kDouble, Member<&B::noLoadMagnetizationCurrent>},
    {0x3000D, wire::kU16, wire::kU16, Member<&B::ratedLineFrequency>},
    {0x3000E, wire::kU16, wire::kU16, Member<&B::ratedRotorBaseSpeed>},
    {0x3000F, wire::kU16, wire::kU16, Member<&B::fieldWeakeningThresholdSpeed>},
    {B::kMotorTypeId, wire::kU16, wire::kU16, Member<&B::motorType>},
    {0x30011, wire::kU16, wire::kU16, Member<&B::auxiliaryCommutationMode>},
    {0x30012, wire::kU16, wire::kU16, Member<&B::encoderDirection>},
    {0x30013, wire::kU16, wire::kU16, Member<&B::synchronizationMode>},
    {0x30014, wire::kS32, wire::kS32, Member<&B::encoderCountsPerElectricalCycle>},
    {0x30015, wire::kU16, wire::kU16, Member<&B::nullTorqueHallSynchronizationAngle1>},
    {0x30016, wire::kU16, wire::kU16, Member<&B::nullTorqueHallSynchronizationAngle2>},
    {0x30017, wire::kU16, wire::kU16, Member<&B::nullTorqueIndexSynchronizationAngle1>},
    {0x30018, wire::kU16, wire::kU16, Member<&B::nullTorqueIndexSynchronizationAngle2>},
    {0x30019, wire::kU16, wire::kU16, Member<&B::nullTorqueAngleAtEncoderZero>},
    {0x3001A, wire::kU16, wire::kU16, Member<&B::maxSynchronizationPhaseAngleError>},
    {0x3001B, wire::kU16, wire::kU16, Member<&B::maxSynchronizationPhaseAngleAdjustment>},
    {0x3001C, wire::kU16, wire::kU16, Member<&B::electricalCycleAdjustCount>},
    {0x3001D, wire::kS16, wire::kS16, Member<&B::encoderCountsAdjustAmount>},
    {0x3001E, wire::kU16, wire::kU16, Member<&B::validHallStateMask>},
    {0x3001F, wire::kU16, wire::kU16, MemberAt<&B::hallAngles>(0)},
    {0x30020, wire::kU16, wire::kU16, MemberAt<&B::hallAngles>(1)},
    {0x30021, wire::kU16, wire::kU16, MemberAt<&B::hallAngles>(2)},
    {0x30022, wire::kU16, wire::kU16, MemberAt<&B::hallAngles>(3)},
    {0x30023, wire::kU16, wire::kU16, MemberAt<&B::hallAngles>(4)},
    {0x30024, wire::kU16, wire::kU16, MemberAt<&B::hallAngles>(5)},
    {0x30025, wire::kU16, wire::kU16, MemberAt<&B::hallAngles>(6)},
    {0x30026, wire::kU16, wire::kU16, MemberAt<&B::hallAngles>(7)},
    {0x30027, wire::kS32, wire::kDouble, Member<&B::fluxRefProportionalGain>},
    {0x30028, wire::kS32, wire::kDouble, Member<&B::fluxRefIntegralGain>},
    {0x30029, wire::kU16, wire::kU16, Member<&B::phaseDetectControl>},
    {0x3002A, wire::kS16, wire::kS16, Member<&B::ratedLineFrequencyVariable>},
    {0x3002B, wire::kS16, wire::kS16, Member<&B::phaseOffset>},
    {0x3002C, wire::kU16, wire::kU16, Member<&B::synchronizationMode>},
    {0x3002D, wire::kU16, wire::kU16, Member<&B::currentLimitingControl>},
    {0x3002E, wire::kS32, wire::kDouble, Member<&B::torqueAtCommandWindow>},
};

// The upper bounds of the gains and offsets are the largest raw value of
// their field times their scale.
constexpr double kGainMaximum = 32767 * PowerOfTwo(-9);
// 32767 / 16384, just under 2.
constexpr double kOffsetMaximum = 32767 * PowerOfTwo(-14);
// The flux gains are 32-bit on the wire, hence the larger raw value: 2147483647 / 65536 is just
// under 32768.
constexpr double kFluxProportionalMaximum = 2147483647 * PowerOfTwo(-16);
// 2147483647 / 4194304, just under 512.
constexpr double kFluxIntegralMaximum = 2147483647 * PowerOfTwo(-22);
// Currents are checked in amperes against 0 to 32767 counts of the drive's
// current unit.
constexpr double kCurrentMaximum = 32767.0;

constexpr ValueCell kRatedLineFrequencies[] = {0, 1};
// 7 and 11 are not accepted, which is why this is a list and not a range.
constexpr ValueCell kMotorTypes[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 12, 13, 14};
constexpr ValueCell kAuxiliaryCommutationModes[] = {0, 1, 2, 3, 4, 5};
constexpr ValueCell kEncoderDirections[] = {0, 1, 2, 3};
// 255, then the byte values with exactly two bits clear, in stored order.
constexpr ValueCell kHallStateMasks[] = {255, 63,  95,  111, 119, 123, 125, 126, 159, 175, 183, 187, 189, 190, 207,
                                         215, 219, 221, 222, 231, 235, 237, 238, 243, 245, 246, 249, 250, 252};

// The synchronization modes each generation of firmware knows.
constexpr ValueCell kSynchronizationModes3[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
// Keeps the nine older modes and adds 16 to 23, 34 and 48 to 55.
constexpr ValueCell kSynchronizationModes9[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  16, 17, 18, 19,
                                                20, 21, 22, 23, 34, 48, 49, 50, 51, 52, 53, 54, 55};
// Adds 64 and 65 to the previous list.
constexpr ValueCell kSynchronizationModes27[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  16, 17, 18, 19, 20,
                                                 21, 22, 23, 34, 48, 49, 50, 51, 52, 53, 54, 55, 64, 65};
// Adds 35 to 39 to the previous list.
constexpr ValueCell kSynchronizationModes28[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  16, 17, 18, 19, 20, 21, 22, 23,
                                                 34, 35, 36, 37, 38, 39, 48, 49, 50, 51, 52, 53, 54, 55, 64, 65};

// Passed to MakeLayout with every row list below, so a change here reaches all firmware levels.
constexpr LayoutRow kCommon = Row().Object(0x2034, 0x34).Access(3).Section("Current Section");

// Builds a row that spans the full unsigned 16-bit range. The alias is a second key for the same
// field; without one, the single-key form is used so that no null pointer is passed on.
constexpr LayoutRow Word(uint32_t id, const char* key, const char* alias = nullptr)
{
    const LayoutRow row = Row(id).Range(0, 65535);
    return alias != nullptr ? row.Keys(key, alias) : row.Keys(key);
}
// The minimum is a parameter because some currents must not be zero. The maximum is a plain
// 32767.0 and, unlike the gain limits, is not multiplied by the scale.
constexpr LayoutRow Current(uint32_t id, const char* key, double minimum = 0.0)
{
    return Row(id).Keys(key).Scale(PowerOfTwo(-14)).Unit(0).Range(minimum, kCurrentMaximum);
}
// Both ids of the synchronization mode get the same keys, so the key stays the same when the id
// changes between firmware levels. The span only refers to the list, which therefore has to be one
// of the static arrays above.
constexpr LayoutRow Synchronization(uint32_t id, std::span<const ValueCell> modes)
{
    return Row(id).Keys("Synchronization_Mode", "S_Mode").Accept(modes);
}

// Sub-indexes 1 to 3 at every level. With a scale of 2^-9, a gain of 1.0 is raw 512.
constexpr LayoutRow kTorqueLoop[] = {
    Row(0x30000).Keys("Torque_Loop_Proportional_Gain").Scale(PowerOfTwo(-9)).Range(0.0, kGainMaximum),
    Row(0x30001).Keys("Torque_Loop_Integral_Gain").Scale(PowerOfTwo(-9)).Range(0.0, kGainMaximum),
    Row(0x30002).Keys("Torque_Target_Offset").Scale(PowerOfTwo(-14)).Range(0.0, kOffsetMaximum),
};

// Used by level 1 alone, where it takes sub-index 4 and pushes the current limits to 5 to 8.
constexpr LayoutRow kFluxTargetOffset[] = {
    Row(0x30005).Keys("Flux_Target_offset").Scale(PowerOfTwo(-14)).Range(0.0, kOffsetMaximum),
};

// Sub-indexes 4 to 7 from level 3 on.
constexpr LayoutRow kCurrentLimits[] = {
    Current(0x30006, "Peak_Current_Limit"),
    Row(0x30007).Keys("Peak_Current_Hold_Time").Range(0, 65535),
    Current(0x30008, "Continuous_Current_Limit"),
    Row(0x30009).Keys("Peak_to_Continuous_Current_Tansition_Time").Unit(0).Range(0, 65535),
};

// These ids are higher than those of the rows that follow them in a layout: position, not id,
// gives sub-indexes 8 and 9. A proportional gain of 1.0 is raw 65536, an integral gain of 1.0 raw
// 4194304.
constexpr LayoutRow kFluxGains[] = {
    Row(0x30027).Keys("Flux_Ref_Proportional_Gain").Scale(PowerOfTwo(-16)).Range(0.0, kFluxProportionalMaximum),
    Row(0x30028).Keys("Flux_Ref_Integral_Gain").Scale(PowerOfTwo(-22)).Range(0.0, kFluxIntegralMaximum),
};

// Present at levels 3 to 27 as sub-index 10. From level 28 it is left out, and the fields after it
// move down by one: Rated_Line_Current goes from 11 to 10.
constexpr LayoutRow kPolePairs[] = {Row(0x3000A).Keys("Motor_Pole_Pairs").Range(1, 65535)};

// The rated current must be at least 2^-14, one raw count, so zero is refused; the magnetization
// current may be zero.
constexpr LayoutRow kMagnetization[] = {
    Current(0x3000B, "Rated_Line_Current", PowerOfTwo(-14)),
    Current(0x3000C, "NoLoad_Magnetization_Current"),
};

// Levels 3 to 14 choose the line frequency by a code, 0 or 1.
constexpr LayoutRow kLineFrequencySelector[] = {
    Row(0x3000D).Keys("Rated_Line_Frequency").Accept(kRatedLineFrequencies),
};
// From level 25 a number takes the selector's place in the layout, so later sub-indexes do not
// shift. It fills a different member, and nothing here carries a value from one to the other.
constexpr LayoutRow kLineFrequencyNumber[] = {
    Row(0x3002A).Keys("Rated_Line_Frequency_Variable").Range(1, 32767),
};

// Both speeds start at 1, so zero is refused.
constexpr LayoutRow kMotor[] = {
    Row(0x3000E).Keys("Rated_Rotor_Base_Speed").Range(1, 65535),
    Row(0x3000F).Keys("Field_Weakening_Threshold_Speed", "F_W_Threshold_Speed").Range(1, 65535),
    Row(0x30010).Keys("Motor_Type").Accept(kMotorTypes),
    Row(0x30011).Keys("Auxiliary_Commutation_Mode").Accept(kAuxiliaryCommutationModes),
    Row(0x30012).Keys("Encoder_Direction").Accept(kEncoderDirections),
};

// Levels up to 25 use id 0x30013 and levels from 27 use 0x3002C. A layout holds just one of them,
// since both write the same member.
constexpr LayoutRow kSynchronization3[] = {Synchronization(0x30013, kSynchronizationModes3)};
constexpr LayoutRow kSynchronization9[] = {Synchronization(0x30013, kSynchronizationModes9)};
constexpr LayoutRow kSynchronization27[] = {Synchronization(0x3002C, kSynchronizationModes27)};
constexpr LayoutRow kSynchronization28[] = {Synchronization(0x3002C, kSynchronizationModes28)};

// The counts are a signed 32-bit member, and the range keeps negative values out. Hall angle keys
// count from 1 but the array from 0: Hall_Angle1 is 0x3001F and hallAngles[0], Hall_Angle8 is
// 0x30026 and hallAngles[7].
constexpr LayoutRow kCommutation[] = {
    Row(0x30014).Keys("Encoder_Counts/Cycles_Per_Electrical_Cycle", "E_Counts/E_Cycle").Range(0, 2147483647),
    Word(0x30015, "Null_Torque_Hall_Synchronization_Angle1", "H_S_Angle1"),
    Word(0x30016, "Null_Torque_Hall_Synchronization_Angle2", "H_S_Angle2"),
    Word(0x30017, "Null_Torque_Index_Synchronization_Angle1", "Index_S_Angle1"),
    Word(0x30018, "Null_Torque_Index_Synchronization_Angle2", "Index_S_Angle2"),
    Word(0x30019, "Null_Torque_Angle_At_Encoder_Zero_Position", "N_T_A_At_E_Z_P"),
    Word(0x3001A, "Max_Synchronization_Phase_Angle_Error", "Max_S_P_A_Error"),
    Word(0x3001B, "Max_Synchronization_Phase_Angle_Adjustment", "Max_S_P_A_Adj"),
    Word(0x3001C, "Electrical_Cycle_Adjust_Count", "E_Cycle_Adj_Count"),
    Word(0x3001D, "Encoder_Counts/Cycles_Adjust_Amount", "E_Counts/Cycles_Adj"),
    Row(0x3001E).Keys("Valid_Hall_State_Mask", "V_H_S_Mask").Accept(kHallStateMasks),
    Word(0x3001F, "Hall_Angle1", "H_Angle1"),
    Word(0x30020, "Hall_Angle2", "H_Angle2"),
    Word(0x30021, "Hall_Angle3", "H_Angle3"),
    Word(0x30022, "Hall_Angle4", "H_Angle4"),
    Word(0x30023, "Hall_Angle5", "H_Angle5"),
    Word(0x30024, "Hall_Angle6", "H_Angle6"),
    Word(0x30025, "Hall_Angle7", "H_Angle7"),
    Word(0x30026, "Hall_Angle8", "H_Angle8"),
};

constexpr LayoutRow kPhaseDetect[] = {Row(0x30029).Keys("Phase_Detect_Control").Range(0, 3)};
// The range is symmetric, so the 16-bit value -32768 is refused.
constexpr LayoutRow kPhaseOffset[] = {Row(0x3002B).Keys("Phase_Offset").Range(-32767, 32767)};
constexpr LayoutRow kCurrentLimiting[] = {Row(0x3002D).Keys("Current_Limiting_Control").Range(0, 2)};
// The maximum still fits the signed 32-bit raw value: 32767 * 65536 = 2147418112. The initial
// 100.0 is raw 6553600.
constexpr LayoutRow kTorqueWindow[] = {
    Row(0x3002E).Keys("Torque_At_Command_Window").Scale(PowerOfTwo(-16)).Unit(0).Range(0.0, kCurrentMaximum),
};

// Each layout lists its fields in sub-index order, from 1.
constexpr auto kLevel1 = MakeLayout(kCommon, JoinRows(kTorqueLoop, kFluxTargetOffset, kCurrentLimits));
// Drops the flux target offset of level 1 and brings in the flux gains, motor and commutation
// rows, 38 fields in all.
constexpr auto kLevel3 =
    MakeLayout(kCommon, JoinRows(kTorqueLoop, kCurrentLimits, kFluxGains, kPolePairs, kMagnetization,
                                 kLineFrequencySelector, kMotor, kSynchronization3, kCommutation));
constexpr auto kLevel9 =
    MakeLayout(kCommon, JoinRows(kTorqueLoop, kCurrentLimits, kFluxGains, kPolePairs, kMagnetization,
                                 kLineFrequencySelector, kMotor, kSynchronization9, kCommutation));
// New rows are appended at the end from here on, so existing sub-indexes stay put; phase detect
// becomes 39.
constexpr auto kLevel14 =
    MakeLayout(kCommon, JoinRows(kTorqueLoop, kCurrentLimits, kFluxGains, kPolePairs, kMagnetization,
                                 kLineFrequencySelector, kMotor, kSynchronization9, kCommutation, kPhaseDetect));
// Swaps the frequency selector for the number and appends the phase offset.
constexpr auto kLevel25 = MakeLayout(kCommon, JoinRows(kTorqueLoop, kCurrentLimits, kFluxGains, kPolePairs,
                                                       kMagnetization, kLineFrequencyNumber, kMotor, kSynchronization9,
                                                       kCommutation, kPhaseDetect, kPhaseOffset));
// Differs from level 25 in the synchronization row alone: new id, longer list.
constexpr auto kLevel27 = MakeLayout(kCommon, JoinRows(kTorqueLoop, kCurrentLimits, kFluxGains, kPolePairs,
                                                       kMagnetization, kLineFrequencyNumber, kMotor, kSynchronization27,
                                                       kCommutation, kPhaseDetect, kPhaseOffset));
// Without the pole pairs, phase detect is now 38 and phase offset 39.
constexpr auto kLevel28 =
    MakeLayout(kCommon, JoinRows(kTorqueLoop, kCurrentLimits, kFluxGains, kMagnetization, kLineFrequencyNumber, kMotor,
                                 kSynchronization28, kCommutation, kPhaseDetect, kPhaseOffset));
constexpr auto kLevel31 =
    MakeLayout(kCommon, JoinRows(kTorqueLoop, kCurrentLimits, kFluxGains, kMagnetization, kLineFrequencyNumber, kMotor,
                                 kSynchronization28, kCommutation, kPhaseDetect, kPhaseOffset, kCurrentLimiting));
constexpr auto kLevel50 = MakeLayout(kCommon, JoinRows(kTorqueLoop, kCurrentLimits, kFluxGains, kMagnetization,
                                                       kLineFrequencyNumber, kMotor, kSynchronization28, kCommutation,
                                                       kPhaseDetect, kPhaseOffset, kCurrentLimiting, kTorqueWindow));

// Each number is the first firmware level that uses the layout, which holds until the next entry:
// level 20 gets kLevel14. Keep the entries in ascending order.
constexpr LayoutLevel kLevels[] = {
    {1, kLevel1},   {3, kLevel3},   {9, kLevel9},   {14, kLevel14}, {25, kLevel25},
    {27, kLevel27}, {28, kLevel28}, {31, kLevel31}, {50, kLevel50},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

// Counts per electrical cycle and synchronization mode by feedback type.
struct FeedbackDefaults {
    int32_t countsPerElectricalCycle;
    // The modes used below, 3, 5 and 8, are in all four accepted lists, so these defaults are
    // valid at any level that has the field.
    uint32_t synchronizationMode;
    bool hallSensor;
};
// Indexed by the feedback type code, so the order of the entries is part of their meaning.
constexpr FeedbackDefaults kFeedbackDefaults[] = {
    {2000, 5, true},  {8192, 3, false}, {0x20000, 8, false}, {0x20000, 5, true},
    {8192, 3, false}, {8192, 3, false}, {0x8000, 8, false},  {0x8000, 8, false},
};
// Copied to hallAngles entry by entry. Entries 1 to 6 hold six evenly spaced angles, 0 to 54600 in
// steps of 10920; the 0 of entry 3 is one of them. Entries 0 and 7 match the two bits that the
// mask 126 clears.
constexpr uint32_t kHallSensorAngles[8] = {0, 10920, 54600, 0, 32760, 21840, 43680, 0};

}  // namespace current_loop_control_data
}  // namespace

// The base class is built before the members get their initial values, so it receives only the
// static tables here.
CCurrentLoopControlData::CCurrentLoopControlData() : CParameterData(current_loop_control_data::kTables) {}

void CCurrentLoopControlData::ResetValues(uint32_t projectVersion)
{
    // Overwrites whatever the member held with the same value it has initially. Other versions
    // leave the block unchanged.
    if (projectVersion == 0)
        torqueAtCommandWindow = 100.0;
}

// Clears first and fills in afterwards, so hall settings of an earlier type never survive a
// change. Type 0 ends with 2000 counts, mode 5, mask 126 and the sensor angles; type 1 with 8192
// counts, mode 3, mask 255 and all angles zero.
void CCurrentLoopControlData::ApplyFeedbackDefaults(uint32_t feedbackType)
{
    nullTorqueHallSynchronizationAngle1 = 0;
    nullTorqueHallSynchronizationAngle2 = 0;
    validHallStateMask = 255;
    // Zero, not the 16380 that a new block starts with.
    std::fill(std::begin(hallAngles), std::end(hallAngles), 0u);
    // An unknown code, 8 or above, stops here: the hall values are already reset, while the counts
    // and the synchronization mode keep their previous values. The check also guards the table
    // access below.
    if (feedbackType >= std::size(current_loop_control_data::kFeedbackDefaults))
        return;
    const current_loop_control_data::FeedbackDefaults& d = current_loop_control_data::kFeedbackDefaults[feedbackType];
    encoderCountsPerElectricalCycle = d.countsPerElectricalCycle;
    synchronizationMode = d.synchronizationMode;
    // Has to come after the reset above, which would otherwise wipe these values.
    if (d.hallSensor) {
        validHallStateMask = 126;
        nullTorqueHallSynchronizationAngle1 = 43690;
        nullTorqueHallSynchronizationAngle2 = 10922;
        // Both arrays have eight entries; a longer source would write past hallAngles.
        std::copy(std::begin(current_loop_control_data::kHallSensorAngles),
                  std::end(current_loop_control_data::kHallSensorAngles), std::begin(hallAngles));
    }
}
