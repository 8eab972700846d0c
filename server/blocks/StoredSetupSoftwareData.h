#pragma once

#include <cstdint>
#include <string>

#include "server/params/ParameterData.h"

// The settings of the set-up software the drive keeps in non-volatile
// memory (structure index 0x24, object 0x20E1, "Software Parameters
// Section"), one of the six stored sets: it has factory values (SetDefaults)
// and from feature level 7 its image ends in the block checksum (0x240011).
// It has no version word.
//
// The gain-configuration word is one bit-field member under four ids, one
// field from level 50: 0x24002B, 0x24002C and 0x24002D are its bits 0, 1
// and 2 (bit 2 the brake control switch), 0x24002E the whole word. Below
// level 50 no layout holds them, and a get or set of one of them by id
// answers 1 and changes nothing.
class CStoredSetupSoftwareData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40240000;
    static constexpr uint32_t kCrcId = 0x240011;

    CStoredSetupSoftwareData();

    // Factory values; the ten words 0x240014 to 0x24001D and
    // Digital_Absolute_Encoder_Manufacturer keep what they hold.
    void SetDefaults(uint32_t a, uint32_t b, uint32_t c) override;

    // A copy of the auxiliary encoder's label.
    std::string GetAuxEncoderLabel() const { return auxEncoderLabel; }
    uint32_t GetCrcValue() const { return crcValue; }

    float nominalBusVoltage = 350.5f;    // 0x240000, nominal_bus_voltage
    float spareFloat = 1.0f;             // 0x240001, no key
    uint32_t configuratorValue = 1;      // 0x240002, configurator_value
    uint32_t motorCommutationValue = 0;  // 0x240003, Motor_Commutation_Value
    uint32_t analogOutputSignal = 1;     // 0x240004, Analog_Output_Signal
    uint32_t feedbackAvailability = 0;   // 0x240005, Feedback_Availability
    uint32_t enableExternalBrake = 0;    // 0x240006, Enable_External_Brake
    std::string spareTexts[6];           // 0x240007 .. 0x24000C, no key
    uint32_t spareWords[4] = {};         // 0x24000D .. 0x240010, no key
    uint32_t crcValue = 0;               // 0x240011, Stored_Setup_Software_Data_Crc_Value
    uint32_t captureSignals = 1;         // 0x240012, Caputre_Signals
    uint32_t captureSignals2 = 2;        // 0x240013, Caputre_Signals_2
    // 0x240014 .. 0x24001D, no key: what the drive or a project gives them;
    // the factory values leave them alone.
    uint32_t driveWords[10] = {};
    uint32_t captureOneSetResetSource = 0xFFFF;    // 0x24001E, Caputre_One_Set_Reset_Source
    uint32_t captureTwoSetResetSource = 0xFFFF;    // 0x24001F, Caputre_Two_Set_Reset_Source
    uint32_t captureThreeSetResetSource = 0xFFFF;  // 0x240020, Caputre_Three_Set_Reset_Source
    float customHallsDeviation = 5.0f;             // 0x240021, Custom_Halls_Deviation
    uint32_t auxEncoderPresent = 0;                // 0x240022, AuxEncoderPresent
    uint32_t auxEncoderType = 0;                   // 0x240023, AuxEncoderType
    double auxEncoderLineCount = 2000.0;           // 0x240024, AuxEncoderLineCount
    std::string auxEncoderLabel = "Lines / Rev";   // 0x240025, AuxEncoderLabel
    uint32_t auxEncoderPolarity = 0;               // 0x240026, AuxEncoderPolarity
    uint32_t auxIndexPresent = 0;                  // 0x240027, AuxIndexPresent
    uint32_t auxIndexCount = 1;                    // 0x240028, AuxIndexCount
    uint32_t orvaneOption = 0;                     // 0x240029, Orvane_Option
    uint32_t emulatedEncoderIndexPeriodUser = 0;   // 0x24002A, Emulated_Encoder_Index_Period_User
    // Gain_Config_Switch_State_Word: 0x24002B to 0x24002D its bits 0 to 2,
    // 0x24002E the whole word; bit 2 is the brake control switch.
    uint32_t gainConfigSwitchStateWord = 0;
    std::string digitalAbsoluteEncoderManufacturer;  // 0x24002F, Digital_Absolute_Encoder_Manufacturer
    uint32_t selectedNetworkProtocol = 0;            // 0x240030, Selected_Network_Protocol
};
