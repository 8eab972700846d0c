#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "server/params/ParameterData.h"

// The second motor set the drive keeps in non-volatile memory (structure
// index 0x2D, "Motor Parameters Section"): the unit texts of the motor
// constants, the feedback device and commutation type, the synchronization
// counts and phase-angle errors, the signal selections of the halls,
// encoders, index and motor phases, and from level 21 of the auxiliary
// encoder. One of the six stored sets: it has factory values (SetDefaults),
// and from level 7 its image ends in the block checksum (0x2D0076). The
// store's unit scaling keeps references to the maximum speed units and the
// commutation type.
class CStoredMotorData2 : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x402D0000;
    static constexpr uint32_t kCrcId = 0x2D0076;

    CStoredMotorData2();

    // Factory values of every member; the accepted characters stay.
    void SetDefaults(uint32_t a, uint32_t b, uint32_t c) override;

    // The maximum speed units after a check of their bytes: a byte of 0x80
    // or above that is none of the accepted characters means the drive's
    // memory was read wrongly, and the text becomes "Bad EE prom read".
    std::string GetMaximumSpeedUnits();

    // Motor_Feedback_Device from the control board's feedback type: 3 for
    // types 0 and 3, 4 for 1, 4 and 5, 1 for 6; any other type keeps bits 0
    // and 2 of the value.
    void SetFeedbackDeviceFromType(uint32_t feedbackType);

    uint32_t GetCrcValue() const { return crcValue; }

    std::string motorTorqueConstantUnits;        // 0x2D0000, Motor_Torque_Constant_Units
    std::string motorPolePitchUnits;             // 0x2D0001, Motor_Pole_Pitch_Units
    std::string motorMaximumSpeedUnits = "RPM";  // 0x2D0002, Motor_Maximum_Speed_Units
    uint32_t motorFeedbackDevice = 0;            // 0x2D0003, Motor_Feedback_Device
    uint32_t motorCommutationType = 1;           // 0x2D0004, Motor_Commutation_Type
    // Synchronization angles found for the hall sensors and the encoder
    // index, each turning direction; negative: not synchronized.
    int32_t hallsClockwiseSynchronizationCount = 0;           // 0x2D0005
    int32_t hallCounterClockwiseSynchronizationCount = 0;     // 0x2D0006
    int32_t encoderClockwiseSynchronizationCount = 0;         // 0x2D0007
    int32_t encoderCounterClockwiseSynchronizationCount = 0;  // 0x2D0008
    // Hall and encoder synchronization phase-angle errors, each followed by
    // its adjustment.
    uint32_t phaseAngleErrors[4] = {3640, 1820, 3640, 1820};  // 0x2D0009 .. 0x2D000C
    // Signal selection codes 0-22: halls one to three (plus and minus,
    // selections one to four), encoders one and two, encoder index, motor
    // phases A, B and C.
    uint32_t signalSelections[60] = {};      // 0x2D000D .. 0x2D0048
    uint32_t motorNumberOfIndices = 1;       // 0x2D0049, Motor_number_of_Indices
    float motorMaximumTemperature = 100.0f;  // 0x2D004A, Motor_Maximum_temperature
    uint32_t auxEncoderSelections[24] = {};  // 0x2D004B .. 0x2D0062
    std::string texts[7];                    // 0x2D0063 .. 0x2D0069, no key
    uint32_t words[12] = {};                 // 0x2D006A .. 0x2D0075, no key
    uint32_t crcValue = 0;                   // 0x2D0076, Stored_Motor_2_Parameters_Data_Crc_Value
    uint32_t resolverCyclesPerRev = 1;       // 0x2D0077, Resolver_Cycles_Per_Rev
    uint32_t resolverMultiSpeed = 0;         // 0x2D0078, Resolver_Multi_Speed
    uint32_t versionId = 0;                  // 0x2D0079, Stored_Motor_2_Parameters_Version_Id

    // The bytes of 0x80 and above a maximum speed unit text may hold:
    // middle dot, superscript two and three, degree sign.
    std::array<uint8_t, 4> acceptedCharacters = {};
};
