/*
 * Ties each block class the rules work on to its slot number, so that rule groups and corrections
 * get typed pointers without repeating the numbers. An accessor looks its block up afresh on each
 * call and keeps nothing, and the corrections write through the returned pointer straight into the
 * store's block. Callers test the pointer for null first. DriveConfigurationValue goes one step
 * further and reads a value by id, folding its failures into 0.
 */
#pragma once

// The blocks the project rules read, found at their slots of the store
// (null when the slot is empty or holds another class), and the ids the
// rules test for presence or read by id.

#include <cstdint>

#include "server/blocks/AmplifierTemperatureData.h"
#include "server/blocks/AnalogOutputData.h"
#include "server/blocks/CommTwoParameters.h"
#include "server/blocks/CommandProfilerParameters.h"
#include "server/blocks/ControlBoardValues.h"
#include "server/blocks/CurrentLoopControlData.h"
#include "server/blocks/DriveConfigurationData.h"
#include "server/blocks/HomingConfigurationParameters.h"
#include "server/blocks/MotorFeedbackParameters.h"
#include "server/blocks/PositionIndicationData.h"
#include "server/blocks/PowerBoardValues.h"
#include "server/blocks/ScopeData.h"
#include "server/blocks/StoredMotorData.h"
#include "server/blocks/StoredMotorData2.h"
#include "server/blocks/StoredUserUnits.h"
#include "server/blocks/VelocityIndicationData.h"
#include "server/blocks/VoltageProtectionData.h"
#include "server/projectfiles/KdfProjectStore.h"

namespace rule_blocks {

// The upper half of an id is the slot of its block: 0x3000B lies in slot 0x03, which CurrentLoop
// returns, and 0x37001C in slot 0x37, which Profiler returns. The presence tests rely on this to
// find the block.
inline constexpr uint32_t kRatedLineCurrentId = 0x3000B;
inline constexpr uint32_t kDriveTemperatureDisableLevelId = 0x1B0000;
inline constexpr uint32_t kCustomNegativeChangeId = 0x370006;
inline constexpr uint32_t kConfigZeroNegativeChangeId = 0x37001C;
// The temperature correction reads this one through DriveConfigurationValue and leaves the
// external levels alone when it is 0.
inline constexpr uint32_t kMotorTempFeedbackId = 0x2F0001;
inline constexpr uint32_t kVelocityLoopSourceId = 0x2F0002;

inline CPowerBoardValues* Power(IKdfProjectStore& s)
{
    return KdfBlockOf<CPowerBoardValues>(s, 0x19);
}
inline CControlBoardValues* ControlBoard(IKdfProjectStore& s)
{
    return KdfBlockOf<CControlBoardValues>(s, 0x23);
}
inline CCurrentLoopControlData* CurrentLoop(IKdfProjectStore& s)
{
    return KdfBlockOf<CCurrentLoopControlData>(s, 0x03);
}
inline CScopeData* Scope(IKdfProjectStore& s)
{
    return KdfBlockOf<CScopeData>(s, 0x06);
}
inline CAnalogOutputData* AnalogOutput(IKdfProjectStore& s)
{
    return KdfBlockOf<CAnalogOutputData>(s, 0x14);
}
inline CVoltageProtectionData* Voltage(IKdfProjectStore& s)
{
    return KdfBlockOf<CVoltageProtectionData>(s, 0x1A);
}
inline CAmplifierTemperatureData* Temperature(IKdfProjectStore& s)
{
    return KdfBlockOf<CAmplifierTemperatureData>(s, 0x1B);
}
inline CStoredUserUnits* UserUnits(IKdfProjectStore& s)
{
    return KdfBlockOf<CStoredUserUnits>(s, 0x1D);
}
inline CStoredMotorData* Motor(IKdfProjectStore& s)
{
    return KdfBlockOf<CStoredMotorData>(s, 0x1E);
}
// A separate block from Motor, with its own class and slot: the corrections take the current
// ratings from Motor, but the commutation type and the maximum temperature from here.
inline CStoredMotorData2* Motor2(IKdfProjectStore& s)
{
    return KdfBlockOf<CStoredMotorData2>(s, 0x2D);
}
inline CDriveConfigurationData* DriveConfiguration(IKdfProjectStore& s)
{
    return KdfBlockOf<CDriveConfigurationData>(s, 0x2F);
}
inline CVelocityIndicationData* VelocityIndication(IKdfProjectStore& s)
{
    return KdfBlockOf<CVelocityIndicationData>(s, 0x33);
}
inline CCommandProfilerParameters* Profiler(IKdfProjectStore& s)
{
    return KdfBlockOf<CCommandProfilerParameters>(s, 0x37);
}
inline CPositionIndicationData* PositionIndication(IKdfProjectStore& s)
{
    return KdfBlockOf<CPositionIndicationData>(s, 0x3C);
}
inline CHomingConfigurationParameters* Homing(IKdfProjectStore& s)
{
    return KdfBlockOf<CHomingConfigurationParameters>(s, 0x3F);
}
inline CMotorFeedbackParameters* MotorFeedback(IKdfProjectStore& s)
{
    return KdfBlockOf<CMotorFeedbackParameters>(s, 0x42);
}
inline CCommTwoParameters* CommTwo(IKdfProjectStore& s)
{
    return KdfBlockOf<CCommTwoParameters>(s, 0x46);
}

// A source code of the drive configuration block as a signed number; 0
// when the block is missing.
inline int32_t DriveConfigurationValue(IKdfProjectStore& s, uint32_t id)
{
    CDriveConfigurationData* block = DriveConfiguration(s);
    uint32_t value = 0;
    // A missing block, a failed read and a stored 0 look the same to the caller.
    if (block == nullptr || block->GetRawValue(id, value) != kBlockOk)
        return 0;
    // The raw word 0xFFFFFFFF comes back as -1, so callers can compare with negative codes.
    return static_cast<int32_t>(value);
}

}  // namespace rule_blocks
