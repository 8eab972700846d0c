#pragma once

// The groups under which the mapping pages' trees show the drive objects a
// PDO may carry: each a name and the mapping ids it shows, in order. The
// last group, the network I/O objects, is the one a page deletes when the
// drive offers none of them.

#include <cstdint>
#include <vector>

#include "interfaces/PellixTypes.h"

struct PdoObjectGroup {
    const char* name;
    std::vector<int32_t> ids;
};

// The objects a receive PDO carries: the commands.
inline const std::vector<PdoObjectGroup>& ReceiveObjectGroups()
{
    static const std::vector<PdoObjectGroup> groups = {
        {"Current", {TargetCurrentMappingID, CurrentOffsetMappingID}},
        {"Velocity", {TargetVelocityMappingID, VelocityOffsetMappingID}},
        {"Position", {TargetPositionMappingID}},
        {"Digital I/O", {UserBitsMappingID}},
        {"Drive Operation", {ControlWordMappingID, ModesOfOperationMappingID}},
        {"Extend I/O",
         {NetworkDigitalOutputValue0ID, NetworkDigitalOutputValue1ID, NetworkDigitalOutputValue2ID,
          NetworkDigitalOutputValue3ID, NetworkAnalogOutputValue0ID, NetworkAnalogOutputValue1ID,
          NetworkAnalogOutputValue2ID, NetworkAnalogOutputValue3ID}},
    };
    return groups;
}

// The objects a transmit PDO carries: the drive's values and states.
inline const std::vector<PdoObjectGroup>& TransmitObjectGroups()
{
    static const std::vector<PdoObjectGroup> groups = {
        {"Current", {ActualCurrentMappingID, DemandCurrentMappingID, TorqueSummationInputID, TorqueSummationOffsetID}},
        {"Velocity",
         {ActualVelocityMappingID, VelocityErrorMappingID, VelocityDemandMappingID, VelocitySummationInputID,
          VelocitySummationOffsetID}},
        {"Position",
         {ActualPositionMappingID, PositionErrorMappingID, PositionDemandMappingID, PositionSummationInputID,
          PositionSummationOffsetID, AuxiliaryEncoderCountID}},
        {"Voltage",
         {DCBusVoltageMappingID, AnalogInput1ValueMappingID, AnalogInput2ValueMappingID, AnalogInput3ValueMappingID,
          AnalogInput4ValueMappingID, AnalogInput5ValueMappingID, AnalogOutput1ValueMappingID,
          AnalogOutput2ValueMappingID}},
        {"Temperature", {ExternalThermalSenseValueMappingID, ThermistorResistanceMappingID}},
        {"Digital I/O", {DigitalInputValuesMappingID, UserBitsMappingID}},
        {"Drive Status",
         {StatusWordMappingID, ModesOfOperationDisplayMappingID, DriveBridgeStatusMappingID,
          DriveProtectionStatusMappingID, SystemProtectionStatusMappingID, DriveSystemStatus1MappingID,
          DriveSystemStatus2MappingID, DriveSystemStatus3MappingID, CaptureAMappingID, CaptureBMappingID,
          CaptureCMappingID, DriveBridgeStatusHistoryMappingID, DriveProtectionStatusHistoryMappingID,
          SystemProtectionStatusHistoryMappingID, DriveSystemStatus1HistoryMappingID,
          DriveSystemStatus2HistoryMappingID, DriveSystemStatus3HistoryMappingID}},
        {"Extend I/O",
         {NetworkDigitalInputValue0ID, NetworkDigitalInputValue1ID, NetworkDigitalInputValue2ID,
          NetworkDigitalInputValue3ID, NetworkAdcRawValue0ID, NetworkAdcRawValue1ID, NetworkAdcRawValue2ID,
          NetworkAdcRawValue3ID, NetworkAdcRawValue4ID, NetworkAdcRawValue5ID, NetworkAdcRawValue6ID,
          NetworkAdcRawValue7ID}},
    };
    return groups;
}
