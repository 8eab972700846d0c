#pragma once

#include <cstdint>
#include <string>

#include "server/params/ParameterData.h"

// The encoder settings the drive keeps in non-volatile memory (structure
// index 0x18, "Commutation Section"), one of the six stored sets: it has
// factory values (SetDefaults) and from feature level 7 its image ends in
// the block checksum (0x180015). The resolution travels as the integer
// Encoder_Resolution up to level 30 and as the float Encoder_Res_F from
// level 51; the store's unit scaling keeps references to both.
class CEncoderData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40180000;
    static constexpr uint32_t kResolutionId = 0x180000;
    static constexpr uint32_t kResolutionFloatId = 0x180016;

    CEncoderData();

    void SetDefaults(uint32_t a, uint32_t b, uint32_t c) override;

    uint32_t GetCrcValue() const { return crcValue; }

    // Loop feedback taken from an analog input (selection codes 20 to 23):
    // both analog scalings become 0.0; a position source of 20 to 23 gets
    // geometry `linear` and unit 2 (linear) or 13, a velocity source of 20
    // to 23 geometry `linear` and unit 34 (linear) or 24.
    void UpdateFeedbackSelection(uint32_t linear, uint32_t positionSource, uint32_t velocitySource);
    // Encoder_Res_F of the control board's feedback type: 4000 for type 0,
    // 4096 for 2 and 3, 65536 for 6 and 7; other types keep it.
    void SetResolutionFromFeedbackType(uint32_t feedbackType);

    std::string texts[7];                         // 0x180002 .. 0x180008
    int32_t encoderResolution = 5000;             // 0x180000, Encoder_Resolution
    int32_t encoderIndexOffset = 0;               // 0x180001
    int32_t words09To14[12] = {};                 // 0x180009 .. 0x180014
    int32_t word1F = 0;                           // 0x18001F
    int32_t word20 = 0;                           // 0x180020
    int32_t word21 = 0;                           // 0x180021
    uint32_t crcValue = 0;                        // 0x180015, Encoder_Data_Crc_Value
    uint32_t analogFeedbackPositionCoord = 0;     // 0x180019
    uint32_t analogFeedbackVelocityCoord = 0;     // 0x18001A
    uint32_t analogFeedbackPositionGeometry = 0;  // 0x18001B
    uint32_t analogFeedbackVelocityGeometry = 0;  // 0x18001C
    uint32_t analogFeedbackPositionUnitId = 0;    // 0x18001D
    uint32_t analogFeedbackVelocityUnitId = 0;    // 0x18001E
    uint32_t encoderMultiTurnCount = 0;           // 0x180022
    uint32_t versionId = 0;                       // 0x180023, Encoder_Version_Id
    float encoderResF = 5000.0f;                  // 0x180016, Encoder_Res_F
    float analogFeedbackPositionScaling = 0.0f;   // 0x180017
    float analogFeedbackVelocityScaling = 0.0f;   // 0x180018
};
