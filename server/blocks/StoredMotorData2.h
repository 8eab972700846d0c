#pragma once

#include <cstdint>
#include <string>

#include "server/params/ParameterData.h"

// The second motor set the drive keeps (structure index 0x2D). The store's
// unit scaling keeps references to the maximum speed units and the
// commutation type.
// One of the six stored sets: it has factory values (SetDefaults). Only the
// values named below are declared yet, without a layout: no id of the block
// has a drive address.
class CStoredMotorData2 : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x402D0000;

    CStoredMotorData2();

    void SetDefaults(uint32_t a, uint32_t b, uint32_t c) override;

    // Motor_Feedback_Device from the control board's feedback type: 3 for
    // types 0 and 3, 4 for 1, 4 and 5, 1 for 6; any other type keeps bits 0
    // and 2 of the value.
    void SetFeedbackDeviceFromType(uint32_t feedbackType);

    std::string motorMaximumSpeedUnits = "RPM";  // 0x2D0002, Motor_Maximum_Speed_Units
    uint32_t motorFeedbackDevice = 0;            // 0x2D0003, Motor_Feedback_Device
    uint32_t motorCommutationType = 1;           // 0x2D0004, Motor_Commutation_Type
    // Synchronization angles found for the hall sensors and the encoder
    // index, each turning direction; negative: not synchronized.
    int32_t hallsClockwiseSynchronizationCount = 0;             // 0x2D0005
    int32_t hallCounterClockwiseSynchronizationCount = 0;       // 0x2D0006
    int32_t encoderClockwiseSynchronizationCount = 0;           // 0x2D0007
    int32_t encoderCounterClockwiseSynchronizationCount = 0;    // 0x2D0008
    float motorMaximumTemperature = 100.0f;      // 0x2D004A, Motor_Maximum_temperature
};
