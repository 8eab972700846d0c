#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The current loop control settings (structure index 0x03, "Current
// Section") with the motor and commutation values the current loop needs.
// From firmware level 3 the drive keeps here the commutation settings that
// older firmware kept in the commutation block. The two current limits
// start at the motor's initial ratings (CStoredMotorData), so that a store
// with its initial values passes the project rules.
class CCurrentLoopControlData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40030000;
    static constexpr uint32_t kMotorTypeId = 0x30010;

    CCurrentLoopControlData();

    // A project converted to the first project version gets the
    // torque-at-command window that version brought in.
    void ResetValues(uint32_t projectVersion) override;

    // Resets the commutation values that follow from a feedback type code:
    // the hall synchronization angles, the hall state mask and the hall
    // angles first; then, for codes 0 to 7, the counts per electrical cycle
    // and the synchronization mode, and for codes 0 and 3 the hall settings
    // of a hall sensor with the default angles.
    void ApplyFeedbackDefaults(uint32_t feedbackType);

    double torqueLoopProportionalGain = 1.0;  // 0x30000
    double torqueLoopIntegralGain = 0.05;     // 0x30001
    double torqueTargetOffset = 0.0;          // 0x30002
    double fluxGainA = 1.0;                   // 0x30003, no key
    double fluxGainB = 1.0;                   // 0x30004, no key
    double fluxTargetOffset = 0.0;            // 0x30005, level 1 only
    double peakCurrentLimit = 1.0;            // 0x30006, Peak_Current_Limit
    // Milliseconds; the rules read both times as signed words.
    uint32_t peakCurrentHoldTime = 2000;                     // 0x30007, Peak_Current_Hold_Time
    double continuousCurrentLimit = 1.0;                     // 0x30008, Continuous_Current_Limit
    uint32_t peakToContinuousTransitionTime = 8000;          // 0x30009, Peak_to_Continuous_Current_Tansition_Time
    uint32_t motorPolePairs = 1;                             // 0x3000A, Motor_Pole_Pairs
    double ratedLineCurrent = 0.05;                          // 0x3000B, Rated_Line_Current
    double noLoadMagnetizationCurrent = 0x1p-14;             // 0x3000C, NoLoad_Magnetization_Current
    uint32_t ratedLineFrequency = 0;                         // 0x3000D, Rated_Line_Frequency (0 or 1)
    uint32_t ratedRotorBaseSpeed = 2900;                     // 0x3000E, Rated_Rotor_Base_Speed
    uint32_t fieldWeakeningThresholdSpeed = 1000;            // 0x3000F, Field_Weakening_Threshold_Speed
    uint32_t motorType = 0;                                  // 0x30010, Motor_Type
    uint32_t auxiliaryCommutationMode = 0;                   // 0x30011
    uint32_t encoderDirection = 3;                           // 0x30012
    uint32_t synchronizationMode = 6;                        // 0x30013 and 0x3002C
    int32_t encoderCountsPerElectricalCycle = 1250;          // 0x30014
    uint32_t nullTorqueHallSynchronizationAngle1 = 0;        // 0x30015
    uint32_t nullTorqueHallSynchronizationAngle2 = 0;        // 0x30016
    uint32_t nullTorqueIndexSynchronizationAngle1 = 0;       // 0x30017
    uint32_t nullTorqueIndexSynchronizationAngle2 = 0;       // 0x30018
    uint32_t nullTorqueAngleAtEncoderZero = 0;               // 0x30019
    uint32_t maxSynchronizationPhaseAngleError = 3640;       // 0x3001A
    uint32_t maxSynchronizationPhaseAngleAdjustment = 1820;  // 0x3001B
    uint32_t electricalCycleAdjustCount = 1;                 // 0x3001C
    int32_t encoderCountsAdjustAmount = 0;                   // 0x3001D
    uint32_t validHallStateMask = 255;                       // 0x3001E
    uint32_t hallAngles[8] = {16380, 16380, 16380, 16380, 16380, 16380, 16380, 16380};  // 0x3001F..0x30026
    double fluxRefProportionalGain = 0.05;                                              // 0x30027
    double fluxRefIntegralGain = 1.0;                                                   // 0x30028
    uint32_t phaseDetectControl = 0;                                                    // 0x30029
    int32_t ratedLineFrequencyVariable = 60;                                            // 0x3002A
    int32_t phaseOffset = 0;                                                            // 0x3002B
    uint32_t currentLimitingControl = 0;                                                // 0x3002D
    double torqueAtCommandWindow = 100.0;                                               // 0x3002E
};
