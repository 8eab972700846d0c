#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The commutation settings of firmware levels 1 and 2 (structure index 0x0B,
// "Commutation Section"). From level 3 the drive keeps them in the current
// loop control block and this block registers an empty layout: its values
// stay and remain reachable by id, but none reaches the drive or a project.
// The packed mode and option words have no id; the commutation user view
// reads and writes them.
class CCommutationParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x400B0000;
    static constexpr uint32_t kCommutationModeId = 0xB0000;
    static constexpr uint32_t kSynchronizationModeId = 0xB0003;

    CCommutationParameters();

    // Starts at 1, the first mode that suits the initial synchronization
    // mode 0, so that a store never read from a drive passes the project
    // rules.
    uint32_t commutationMode = 1;                    // 0xB0000
    uint32_t synchronizationMode = 0;                // 0xB0003
    uint32_t auxiliaryCommutationMode = 0;           // 0xB0001
    uint32_t phaseSyncFaultRecoveryMode = 0;         // 0xB0004
    uint32_t packedCommutationMode = 0;              // no id: mode bits 0-3, synchronization bits 4-7
    uint32_t packedCommutationOptions = 0;           // no id: bit 8 the option flag
    int32_t commutationFeedbackPolarity = 0;         // 0xB0002
    int32_t encoderCountsPerElectricalCycle = 1250;  // 0xB0006
    uint32_t validHallStateMask = 255;               // 0xB0010
    uint32_t hallAngles[8] = {16380, 16380, 16380, 16380, 16380, 16380, 16380, 16380};  // 0xB0011..
    uint32_t maxSynchronizationPhaseAngleError = 3640;                                  // 0xB000C
    uint32_t maxSynchronizationPhaseAngleAdjustment = 1820;                             // 0xB000D
    uint32_t electricalCycleAdjustCount = 1;                                            // 0xB000F
    int32_t encoderCountsAdjustAmount = 0;                                              // 0xB000E
    uint32_t commutationOptionFlag = 0;                                                 // no id
    uint32_t nullTorqueHallSynchronizationAngle1 = 0;                                   // 0xB0007
    uint32_t nullTorqueHallSynchronizationAngle2 = 0;                                   // 0xB0008
    uint32_t nullTorqueIndexSynchronizationAngle1 = 0;                                  // 0xB0009
    uint32_t nullTorqueIndexSynchronizationAngle2 = 0;                                  // 0xB000A
    uint32_t rotationDirection = 1;                                                     // 0xB0005
    uint32_t nullTorqueAngleAtEncoderZero = 0;                                          // 0xB000B
    uint32_t furtherValue = 0;                                                          // 0xB001A
    uint32_t currentLoopEncoderDirection = 3;                                           // 0xB001B
    uint32_t currentLoopMotorType = 0;                                                  // 0xB0019
    uint32_t currentLoopSynchronizationMode = 6;                                        // 0xB001C
};
