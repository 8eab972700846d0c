/*
 * Maps the commutation settings of levels 1 and 2 to ids, wire types, project keys and limits, and
 * leaves the block without fields from level 3. The member table ties ids to storage whatever the
 * level, while the level table chooses which ids have a layout row. The commutation user view
 * depends on that choice: it works with the separate mode values only while the mode has a row
 * here.
 */
#include "server/blocks/CommutationParameters.h"

#include "server/params/ParameterTables.h"

namespace {
namespace commutation_parameters {

using B = CCommutationParameters;

// Ids 0xB0019 to 0xB001C have a member row but no row in either layout, so they are reachable by
// id only. The packed words and the option flag are absent here, which leaves the class members as
// the way to them. Hall angle ids count from element 0: 0xB0018 is 0x18 - 0x11 = 7, so
// hallAngles[7].
constexpr MemberDecl kMembers[] = {
    {0xB0000, wire::kU16, wire::kU16, Member<&B::commutationMode>},
    {0xB0001, wire::kU16, wire::kU16, Member<&B::auxiliaryCommutationMode>},
    {0xB0002, wire::kS16, wire::kS16, Member<&B::commutationFeedbackPolarity>},
    {0xB0003, wire::kU16, wire::kU16, Member<&B::synchronizationMode>},
    {0xB0004, wire::kU16, wire::kU16, Member<&B::phaseSyncFaultRecoveryMode>},
    {0xB0005, wire::kU16, wire::kU16, Member<&B::rotationDirection>},
    {0xB0006, wire::kS32, wire::kS32, Member<&B::encoderCountsPerElectricalCycle>},
    {0xB0007, wire::kU16, wire::kU16, Member<&B::nullTorqueHallSynchronizationAngle1>},
    {0xB0008, wire::kU16, wire::kU16, Member<&B::nullTorqueHallSynchronizationAngle2>},
    {0xB0009, wire::kU16, wire::kU16, Member<&B::nullTorqueIndexSynchronizationAngle1>},
    {0xB000A, wire::kU16, wire::kU16, Member<&B::nullTorqueIndexSynchronizationAngle2>},
    {0xB000B, wire::kU16, wire::kU16, Member<&B::nullTorqueAngleAtEncoderZero>},
    {0xB000C, wire::kU16, wire::kU16, Member<&B::maxSynchronizationPhaseAngleError>},
    {0xB000D, wire::kU16, wire::kU16, Member<&B::maxSynchronizationPhaseAngleAdjustment>},
    {0xB000E, wire::kS16, wire::kS16, Member<&B::encoderCountsAdjustAmount>},
    {0xB000F, wire::kU16, wire::kU16, Member<&B::electricalCycleAdjustCount>},
    {0xB0010, wire::kU16, wire::kU16, Member<&B::validHallStateMask>},
    {0xB0011, wire::kU16, wire::kU16, MemberAt<&B::hallAngles>(0)},
    {0xB0012, wire::kU16, wire::kU16, MemberAt<&B::hallAngles>(1)},
    {0xB0013, wire::kU16, wire::kU16, MemberAt<&B::hallAngles>(2)},
    {0xB0014, wire::kU16, wire::kU16, MemberAt<&B::hallAngles>(3)},
    {0xB0015, wire::kU16, wire::kU16, MemberAt<&B::hallAngles>(4)},
    {0xB0016, wire::kU16, wire::kU16, MemberAt<&B::hallAngles>(5)},
    {0xB0017, wire::kU16, wire::kU16, MemberAt<&B::hallAngles>(6)},
    {0xB0018, wire::kU16, wire::kU16, MemberAt<&B::hallAngles>(7)},
    {0xB0019, wire::kU16, wire::kU16, Member<&B::currentLoopMotorType>},
    {0xB001A, wire::kU16, wire::kU16, Member<&B::furtherValue>},
    {0xB001B, wire::kU16, wire::kU16, Member<&B::currentLoopEncoderDirection>},
    {0xB001C, wire::kU16, wire::kU16, Member<&B::currentLoopSynchronizationMode>},
};

// 255 and the byte values with exactly two bits clear, in stored order.
constexpr ValueCell kHallStateMasks[] = {255, 252, 250, 246, 238, 222, 190, 126, 249, 245, 237, 221, 189, 125, 243,
                                         235, 219, 187, 123, 231, 215, 183, 119, 207, 175, 111, 159, 95,  63};

// A row without an id: MakeLayout combines it with the rows it is given, so object, access and
// section are written once for 25 fields.
constexpr LayoutRow kCommon = Row().Object(0x2035, 0x35).Access(3).Section("Commutation Section");

// The limit 65535 is the full unsigned 16-bit range and 2147483647 the largest signed 32-bit
// count, whereas the modes stop at their last accepted value. The hall state mask takes a list
// because its accepted values have gaps: 252 and 250 are in it, but 251, with a single bit clear,
// is not. The hall key names count from 1, so Hall_Angle1 belongs to hallAngles[0].
constexpr auto kLevel1 =
    MakeLayout(kCommon, {
                            Row(0xB0000).Keys("Commutation_Mode").Range(0, 7),
                            Row(0xB0001).Keys("Auxiliary_Commutation_Mode").Range(0, 5),
                            Row(0xB0002).Keys("Commutation_Feedback_Polarity").Range(0, 1),
                            Row(0xB0003).Keys("Synchronization_Mode").Range(0, 2),
                            Row(0xB0004).Keys("Phase_Sync_Fault_Recovery_Mode").Range(0, 1),
                            Row(0xB0005).Keys("Rotation_Direction").Range(0, 1),
                            Row(0xB0006).Keys("Encoder_Counts/Cycles_Per_Electrical_Cycle").Range(0, 2147483647),
                            Row(0xB0007).Keys("Null_Torque_Hall_Synchronization_Angle1").Range(0, 65535),
                            Row(0xB0008).Keys("Null_Torque_Hall_Synchronization_Angle2").Range(0, 65535),
                            Row(0xB0009).Keys("Null_Torque_Index_Synchronization_Angle1").Range(0, 65535),
                            Row(0xB000A).Keys("Null_Torque_Index_Synchronization_Angle2").Range(0, 65535),
                            Row(0xB000B).Keys("Null_Torque_Angle_At_Encoder_Zero_Position").Range(0, 65535),
                            Row(0xB000C).Keys("Max_Synchronization_Phase_Angle_Error").Range(0, 65535),
                            Row(0xB000D).Keys("Max_Synchronization_Phase_Angle_Adjustment").Range(0, 65535),
                            Row(0xB000E).Keys("Encoder_Counts/Cycles_Adjust_Amount").Range(0, 65535),
                            Row(0xB000F).Keys("Electrical_Cycle_Adjust_Count").Range(0, 65535),
                            Row(0xB0010).Keys("Valid_Hall_State_Mask").Accept(kHallStateMasks),
                            Row(0xB0011).Keys("Hall_Angle1").Range(0, 65535),
                            Row(0xB0012).Keys("Hall_Angle2").Range(0, 65535),
                            Row(0xB0013).Keys("Hall_Angle3").Range(0, 65535),
                            Row(0xB0014).Keys("Hall_Angle4").Range(0, 65535),
                            Row(0xB0015).Keys("Hall_Angle5").Range(0, 65535),
                            Row(0xB0016).Keys("Hall_Angle6").Range(0, 65535),
                            Row(0xB0017).Keys("Hall_Angle7").Range(0, 65535),
                            Row(0xB0018).Keys("Hall_Angle8").Range(0, 65535),
                        });

// From level 3 the block has no field: an empty layout.
constexpr std::array<LayoutEntry, 0> kLevel3{};

// Level 2 still uses the first entry. The second is needed although its layout is empty: without
// it the level 1 rows would stay in force at later levels, and the user view would go on using the
// separate mode values instead of turning to the packed words.
constexpr LayoutLevel kLevels[] = {{1, kLevel1}, {3, kLevel3}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace commutation_parameters
}  // namespace

// The tables are constexpr, so they are ready before a block is constructed, even one with static
// storage duration.
CCommutationParameters::CCommutationParameters() : CParameterData(commutation_parameters::kTables) {}
