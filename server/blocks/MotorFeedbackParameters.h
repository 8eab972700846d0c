#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The motor's feedback sensor and phase detection settings (structure
// index 0x42, "Motor Parameters Section"). From level 52 the serial-encoder
// resolution and format words also have bit-field ids of their own; only
// the whole words travel and go into project files. Values the firmware
// gives no initial value start at 0.
class CMotorFeedbackParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40420000;

    CMotorFeedbackParameters();

    // The serial-encoder settings of a feedback sensor type: type 1,
    // interpolation 0, resolution 16 and format 16; then type 6 sets type
    // 3 and interpolation 8, type 7 type 4, interpolation 8 and format 254.
    void ApplySerialEncoderDefaults(uint32_t feedbackType);

    uint32_t encoderWiringPolarity = 0;            // 0x420000, Encoder_Wiring_Polarity
    double maximumPhaseDetectionCurrent = 0.0;     // 0x420001, Maximum_Phase_Detection_Current
    uint32_t maximumPhaseDetectionTimeLimit = 0;   // 0x420002
    uint32_t maximumPhaseDetectionBrakeLimit = 0;  // 0x420003
    uint32_t maximumPhaseDetectionMotion = 0;      // 0x420004
    uint32_t resolverResolution = 0;               // 0x420005
    uint32_t serialEncoderType = 0;                // 0x420006, Serial_Encoder_Type
    uint32_t positionInterpolation = 0;            // 0x420007, Position_Interpolation
    uint32_t encoderStepsPerSinePeriod = 0;        // 0x420008
    uint32_t secondaryPositionInterpolation = 0;   // 0x420009
    double torqueConstantOverInertia = 1.53e-05;   // 0x42000A
    uint32_t encoderEmulationDivide = 1;           // 0x42000B, from level 14
    double encoderSinCosErrorWindow = 0.5;         // 0x42000C, level 23 only
    uint32_t encoderEmulationMode = 0;             // 0x42000D, from level 29
    uint32_t emulatedCountsPerEmulatedIndex = 0;   // 0x42000E, from level 29
    int32_t positionOfEmulatedIndex = 0;           // 0x42000F, from level 29
    uint32_t serialEncoderResolution = 0;          // 0x420010 whole word, 0x420011-0x420014 its fields (from 52)
    uint32_t serialEncoderFormat = 0;              // 0x420015 whole word, 0x420016-0x420019 its fields (from 52)
};
