#include "server/blocks/CurrentLoopControlData.h"

#include <algorithm>
#include <iterator>

#include "server/params/ParameterTables.h"

namespace {

using B = CCurrentLoopControlData;

constexpr MemberDecl kMembers[] = {
    {0x30003, wire::kS16, wire::kDouble, Member<&B::fluxGainA>},
    {0x30004, wire::kS16, wire::kDouble, Member<&B::fluxGainB>},
    {0x30006, wire::kS16, wire::kDouble, Member<&B::peakCurrentLimit>},
    {0x30007, wire::kS32, wire::kS32, Member<&B::peakCurrentHoldTime>},
    {0x30008, wire::kS16, wire::kDouble, Member<&B::continuousCurrentLimit>},
    {0x30009, wire::kS32, wire::kS32, Member<&B::peakToContinuousTransitionTime>},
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
    {0x3002A, wire::kS16, wire::kS16, Member<&B::ratedLineFrequencyVariable>},
    {0x3002C, wire::kU16, wire::kU16, Member<&B::synchronizationMode>},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
});

// Counts per electrical cycle and synchronization mode by feedback type.
struct FeedbackDefaults {
    int32_t countsPerElectricalCycle;
    uint32_t synchronizationMode;
    bool hallSensor;
};
constexpr FeedbackDefaults kFeedbackDefaults[] = {
    {2000, 5, true},     {8192, 3, false},   {0x20000, 8, false}, {0x20000, 5, true},
    {8192, 3, false},    {8192, 3, false},   {0x8000, 8, false},  {0x8000, 8, false},
};
constexpr uint32_t kHallSensorAngles[8] = {0, 10920, 54600, 0, 32760, 21840, 43680, 0};

}  // namespace

CCurrentLoopControlData::CCurrentLoopControlData() : CParameterData(kTables) {}

void CCurrentLoopControlData::ApplyFeedbackDefaults(uint32_t feedbackType)
{
    nullTorqueHallSynchronizationAngle1 = 0;
    nullTorqueHallSynchronizationAngle2 = 0;
    validHallStateMask = 255;
    std::fill(std::begin(hallAngles), std::end(hallAngles), 0u);
    if (feedbackType >= std::size(kFeedbackDefaults))
        return;
    const FeedbackDefaults& d = kFeedbackDefaults[feedbackType];
    encoderCountsPerElectricalCycle = d.countsPerElectricalCycle;
    synchronizationMode = d.synchronizationMode;
    if (d.hallSensor) {
        validHallStateMask = 126;
        nullTorqueHallSynchronizationAngle1 = 43690;
        nullTorqueHallSynchronizationAngle2 = 10922;
        std::copy(std::begin(kHallSensorAngles), std::end(kHallSensorAngles), std::begin(hallAngles));
    }
}
