#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The motor's feedback sensor settings (structure index 0x42, "Motor
// Parameters Section"). Only the serial-encoder settings and the phase detection current are
// declared yet,
// without a layout: no id of the block has a drive address.
class CMotorFeedbackParameters : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40420000;

    CMotorFeedbackParameters();

    // The serial-encoder settings of a feedback sensor type: type 1,
    // interpolation 0, resolution 16 and format 16; then type 6 sets type
    // 3 and interpolation 8, type 7 type 4, interpolation 8 and format 254.
    void ApplySerialEncoderDefaults(uint32_t feedbackType);

    double maximumPhaseDetectionCurrent = 0.0;  // 0x420001, Maximum_Phase_Detection_Current
    uint32_t serialEncoderType = 0;        // 0x420006, Serial_Encoder_Type
    uint32_t positionInterpolation = 0;    // 0x420007, Position_Interpolation
    uint32_t serialEncoderResolution = 0;  // 0x420010, Serial_Encoder_Resolution, whole word
    uint32_t serialEncoderFormat = 0;      // 0x420015, Serial_Encoder_Format, whole word
};
